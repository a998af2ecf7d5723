// Reading and writing the DBF header and field descriptors.
#include "dbf_layout.h"

#include <cstring>
#include <ctime>

#include "byte_order.h"

namespace xbase {

// Only the listed version bytes are accepted, and any other byte gives false.
bool isReadableVersion(uint8_t version) {
    switch (version) {
        case 0x02:
        case 0x03:
        case 0x30:
        case 0x31:
        case 0x32:
        case 0x83:
        case 0x8B:
        case 0xF5:
        case 0xFB:
            return true;
        default:
            return false;
    }
}

// The DBT and FPT versions pair with a memo file, while 0x02, 0x03 and any unlisted byte give
// kNone.
MemoKind memoKindOf(uint8_t version) {
    switch (version) {
        case 0x83:
        case 0x8B:
            return MemoKind::kDbt;
        case 0x30:
        case 0x31:
        case 0x32:
        case 0xF5:
        case 0xFB:
            return MemoKind::kFpt;
        default:
            return MemoKind::kNone;
    }
}

// Inclusive range, so only 0x30, 0x31 and 0x32 qualify.
bool isVfpVersion(uint8_t version) { return version >= 0x30 && version <= 0x32; }

DbfHeader parseFixedHeader(std::span<const std::byte, kDbfHeaderSize> bytes) {
    DbfHeader h;
    h.version = static_cast<uint8_t>(bytes[kDbfOffVersion]);
    for (int i = 0; i < 3; ++i) h.date[i] = static_cast<uint8_t>(bytes[kDbfOffDate + i]);
    h.recordCount = Le32::load(bytes, kDbfOffRecordCount);
    h.headerLength = Le16::load(bytes, kDbfOffHeaderLength);
    h.recordLength = Le16::load(bytes, kDbfOffRecordLength);
    h.flags = static_cast<uint8_t>(bytes[kDbfOffFlags]);
    h.codePage = static_cast<uint8_t>(bytes[kDbfOffCodePage]);
    return h;
}

// Reads 32-byte descriptors until the 0x0D terminator. Gives false for a descriptor running past
// the bytes, an empty name or a zero length, and also when the bytes end with no terminator, empty
// bytes included.
bool parseDescriptors(std::span<const std::byte> bytes, std::vector<FieldDesc>& fields) {
    fields.clear();
    size_t pos = 0;
    while (pos < bytes.size() && bytes[pos] != kDescriptorEnd) {
        if (pos + kDbfDescriptorSize > bytes.size()) return false;
        const std::byte* d = bytes.data() + pos;
        FieldDesc f;
        const char* name = reinterpret_cast<const char*>(d + kFieldOffName);
        f.name.assign(name, strnlen(name, kFieldNameSize));
        f.type = static_cast<char>(d[kFieldOffType]);
        f.length = static_cast<uint8_t>(d[kFieldOffLength]);
        f.decimals = static_cast<uint8_t>(d[kFieldOffDecimals]);
        f.flags = static_cast<uint8_t>(d[kFieldOffFlags]);
        // A C field's decimals byte is read as the high byte of its length. Low byte 0x2C with
        // decimals 1 gives 44 + 256 = 300, and decimals then become 0.
        if (f.type == 'C' && f.decimals != 0) {
            f.length += 256u * f.decimals;  // wide character fields keep the high byte here
            f.decimals = 0;
        }
        // The check runs after the bytes are combined, so a C field of exactly 256 (low 0, high 1)
        // passes.
        if (f.name.empty() || f.length == 0) return false;
        fields.push_back(std::move(f));
        pos += kDbfDescriptorSize;
    }
    return pos < bytes.size();
}

size_t layOutFields(std::vector<FieldDesc>& fields) {
    // Offsets start at 1, past the deletion byte. Lengths 10 and 8 get offsets 1 and 11, and 19
    // comes back as the record length.
    size_t offset = 1;
    for (FieldDesc& f : fields) {
        f.offset = static_cast<uint32_t>(offset);
        offset += f.length;
    }
    return offset;
}

void writeFixedHeader(const DbfHeader& h, std::span<std::byte, kDbfHeaderSize> out) {
    std::memset(out.data(), 0, out.size());
    out[kDbfOffVersion] = static_cast<std::byte>(h.version);
    for (int i = 0; i < 3; ++i) out[kDbfOffDate + i] = static_cast<std::byte>(h.date[i]);
    Le32::store(out, kDbfOffRecordCount, h.recordCount);
    Le16::store(out, kDbfOffHeaderLength, h.headerLength);
    Le16::store(out, kDbfOffRecordLength, h.recordLength);
    out[kDbfOffFlags] = static_cast<std::byte>(h.flags);
    out[kDbfOffCodePage] = static_cast<std::byte>(h.codePage);
}

std::vector<std::byte> serializeHeader(const DbfHeader& h) {
    // Never shorter than what is written below, whatever the header length claims.
    const size_t needed = kDbfHeaderSize + h.fields.size() * kDbfDescriptorSize + 1;
    // Two fields need 32 + 64 + 1 = 97 bytes. A header length of 0 gives 97 bytes, and one of 264
    // gives 264, with the bytes past the terminator left zero.
    std::vector<std::byte> out(std::max<size_t>(h.headerLength, needed), std::byte{0});
    writeFixedHeader(h, std::span<std::byte, kDbfHeaderSize>(out.data(), kDbfHeaderSize));
    size_t pos = kDbfHeaderSize;
    for (const FieldDesc& f : h.fields) {
        std::byte* d = out.data() + pos;
        // Names are cut to 10 characters. The 11th byte stays zero from the buffer's initial fill,
        // which NUL-terminates the name.
        std::memcpy(d + kFieldOffName, f.name.data(), std::min(f.name.size(), kMaxFieldNameLength));
        d[kFieldOffType] = static_cast<std::byte>(f.type);
        Le32::store(out, pos + kFieldOffDisplacement, f.offset);
        d[kFieldOffLength] = static_cast<std::byte>(f.length);
        d[kFieldOffDecimals] = static_cast<std::byte>(f.decimals);
        d[kFieldOffFlags] = static_cast<std::byte>(f.flags);
        pos += kDbfDescriptorSize;
    }
    // pos now points just past the last descriptor.
    out[pos] = kDescriptorEnd;
    return out;
}

void stampToday(DbfHeader& h) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    // gmtime_r is POSIX, and the date it gives is UTC, not local time.
    gmtime_r(&now, &utc);
    h.date[0] = static_cast<uint8_t>(utc.tm_year);  // years since 1900, as dBASE documents it
    // tm_mon counts from 0, so January becomes 1.
    h.date[1] = static_cast<uint8_t>(utc.tm_mon + 1);
    h.date[2] = static_cast<uint8_t>(utc.tm_mday);
}

}  // namespace xbase
