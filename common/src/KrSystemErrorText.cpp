/*
 * Turns a system error number into the platform's message text, or into a line with the code in
 * hex and decimal when the platform has no text.
 */
#include "kr/KrSystemErrorText.h"

#include "kr/KrFormat.h"
#include "platform/system_error.h"

KrString KrGetSystemErrorText(int nError) {
    if (const std::optional<std::string> text = plat::SystemErrorText(nError)) {
        return KrString(text->c_str());
    }
    return KrFormatString("Error code = 0x%8.8x (%d)", nError, nError);
}
