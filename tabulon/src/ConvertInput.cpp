// Conversion with a libxml2 encoding handler into a buffer of twice the input length plus one,
// which holds any text of an 8-bit encoding in UTF-8.
#include "ConvertInput.h"

#include <libxml/encoding.h>

#include <cstdio>
#include <cstring>

std::optional<std::string> ConvertInput(const char* pszText, const char* pszEncoding) {
    xmlCharEncodingHandlerPtr phandler = xmlFindCharEncodingHandler(pszEncoding);
    if (phandler == nullptr) {
        std::printf("ConvertInput: no encoding handler found for '%s'\n", pszEncoding);
        return std::nullopt;
    }
    if (phandler->input == nullptr) {
        // Only iconv-backed handlers lack the direct function; they must be closed again.
        xmlCharEncCloseFunc(phandler);
        std::printf("ConvertInput: no encoding handler found for '%s'\n", pszEncoding);
        return std::nullopt;
    }
    int nInLength = static_cast<int>(std::strlen(pszText));
    int nOutLength = 2 * nInLength + 1;
    std::string strOut;
    try {
        strOut.resize(static_cast<size_t>(nOutLength));
    } catch (const std::bad_alloc&) {
        std::printf("ConvertInput: no mem\n");
        return std::nullopt;
    }
    int nConsumed = nInLength;
    int nResult = phandler->input(reinterpret_cast<unsigned char*>(strOut.data()), &nOutLength,
                                  reinterpret_cast<const unsigned char*>(pszText), &nConsumed);
    if (nResult < 0) {
        std::printf("ConvertInput: conversion wasn't successful.\n");
        return std::nullopt;
    }
    if (nConsumed != nInLength) {
        std::printf("ConvertInput: conversion wasn't successful. converted: %i octets.\n",
                    nConsumed);
        return std::nullopt;
    }
    strOut.resize(static_cast<size_t>(nOutLength));
    return strOut;
}
