// The byte-order helpers: both orders, every width, whichever byte type holds the bytes.
#include "byte_order.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace xbase {
namespace {

// Usable where the formats' constants are worked out.
constexpr uint32_t kHeadOfLe = [] {
    std::array<unsigned char, 6> bytes{};
    Le32::store(bytes, 2, 0x80FF0102);
    return Le16::load(bytes, 4);
}();
static_assert(kHeadOfLe == 0x80FF);

struct Case {
    size_t width;
    uint64_t value;
    std::vector<unsigned char> le;  // the value's bytes, lowest first
};

template <typename Buffer>
void checkCase(const Case& c) {
    using Element = typename Buffer::value_type;
    const size_t at = 3;  // away from the buffer's start: the offset must count
    Buffer be(at + c.width + 2, Element{});
    Buffer le(at + c.width + 2, Element{});
    LittleEndian::store(le, at, c.width, c.value);
    BigEndian::store(be, at, c.width, c.value);
    for (size_t i = 0; i < c.width; ++i) {
        EXPECT_EQ(static_cast<unsigned char>(le[at + i]), c.le[i]) << c.value << " byte " << i;
        EXPECT_EQ(static_cast<unsigned char>(be[at + c.width - 1 - i]), c.le[i]) << c.value;
    }
    // The bytes around stay untouched.
    EXPECT_EQ(static_cast<unsigned char>(le[at - 1]), 0);
    EXPECT_EQ(static_cast<unsigned char>(be[at + c.width]), 0);
    EXPECT_EQ(LittleEndian::load(le, at, c.width), c.value);
    EXPECT_EQ(BigEndian::load(be, at, c.width), c.value);
}

TEST(ByteOrderTest, StoresAndLoadsEveryWidthInBothOrders) {
    // Bytes with the high bit set catch a char that widens with its sign.
    const Case kCases[] = {
        {2, 0x0102, {0x02, 0x01}},
        {2, 0xFF80, {0x80, 0xFF}},
        {3, 0x7F80FE, {0xFE, 0x80, 0x7F}},
        {4, 0x80000001, {0x01, 0x00, 0x00, 0x80}},
        {4, 0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
        {8, 0x8877665544332211, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}},
        {8, 0xFFFFFFFFFFFFFFFE, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : kCases) {
        checkCase<std::vector<unsigned char>>(c);
        checkCase<std::vector<std::byte>>(c);
        checkCase<std::string>(c);
    }
}

TEST(ByteOrderTest, FixedWidthsReadTheirOwnBytesOnly) {
    const std::string bytes("\x80\x01\x02\x03\x04\x05\x06\x07\x08\xFF", 10);
    EXPECT_EQ(Le16::load(bytes, 0), 0x0180);
    EXPECT_EQ(Be16::load(bytes, 0), 0x8001);
    EXPECT_EQ(Le32::load(bytes, 1), 0x04030201u);
    EXPECT_EQ(Be32::load(bytes, 6), 0x060708FFu);
    EXPECT_EQ(Le64::load(bytes, 2), 0xFF08070605040302u);
    EXPECT_EQ(Be64::load(bytes, 0), 0x8001020304050607u);

    std::array<std::byte, 8> out{};
    Be16::store(out, 0, 0xABCD);
    Le16::store(out, 2, 0xABCD);
    Be32::store(out, 4, 0x1234FFFF);
    EXPECT_EQ(Be64::load(out, 0), 0xABCDCDAB1234FFFFu);
    Le64::store(out, 0, 0x0102030405060708);
    EXPECT_EQ(Be64::load(out, 0), 0x0807060504030201u);
    Le32::store(out, 0, 0);
    EXPECT_EQ(Le64::load(out, 0), 0x0102030400000000u);
}

}  // namespace
}  // namespace xbase
