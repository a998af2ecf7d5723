// The object numbers that a text mask with "#" lists ("#12,#15;#40").
#pragma once

#include <bitset>
#include <cstdint>
#include <string>

class MaskNumbers {
public:
    // A mask without "#" lists nothing. With "#", its first 511 characters are split at blanks,
    // commas and semicolons, and each piece marks the number its text gives from its second
    // character on (blanks, a sign and digits, as atoi reads them). Numbers outside 0 to 65,535
    // mark nothing.
    explicit MaskNumbers(const std::string& strMask);

    bool HasList() const { return _bHasList; }
    bool Contains(uint16_t usObjNo) const { return _bitsMarked.test(usObjNo); }

private:
    bool _bHasList = false;
    std::bitset<65536> _bitsMarked;
};
