// Which process-data object belongs to which cell: found at start by walking the server's objects.
#pragma once

#include <cstdint>
#include <optional>

#include "CanStation.h"
#include "kr/KrDynArray.h"

class CanErrorHandler;

// A cell address as an object's process-value address gives it: an optional leading "F" (the
// object receives the cell's flag word), the stack number, ".", the cell number.
struct CanCellAddress {
    bool bFlag;
    int nStackNo;
    int nCellNo;
};

// Nothing unless the text is exactly that form with stack 1..8 and cell 1..180.
std::optional<CanCellAddress> ParseCanAdr(const char* pszAdr);

// Gives the object to its cell in every station numbered nStationId. pszAdr is the object's
// address text, null when it has none; a missing or invalid address is an internal error.
void AssignCanObject(KrDynArray<CanStation>& rStations, uint16_t usObjNo, int nStationId,
                     const char* pszAdr, CanErrorHandler& rErrorHandler);

// Walks the objects (numbers 1..65535) the attached server holds and assigns every CAN cell
// object (types 20 to 30, no reference objects) of a configured station.
void BuildObjectMap(KrDynArray<CanStation>& rStations, CanErrorHandler& rErrorHandler);

// Prints per station its numbers and per stack and cell the value object.
void PrintObjectMap(const KrDynArray<CanStation>& rStations);
