// Strict UTF-8 and the Unicode Path extra field, for the names of entries marked as UTF-8.
#include "tools/utf8_name.h"
#include <zlib.h>
#include "tools/byte_order.h"

namespace {

constexpr uint16_t UnicodePathExtraId = 0x7075;

}  // namespace

bool IsStrictUtf8(const std::string& name) {
    const auto* p = reinterpret_cast<const unsigned char*>(name.data());
    const unsigned char* const end = p + name.size();
    while (p < end) {
        const unsigned lead = *p++;
        if (lead < 0x80) continue;
        unsigned more, point, least;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1, point = lead & 0x1F, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2, point = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3, point = lead & 0x07, least = 0x10000;
        } else {
            return false;  // a continuation byte first, an overlong two-byte lead, or past U+10FFFF
        }
        if (static_cast<size_t>(end - p) < more) return false;
        for (; more; more--, p++) {
            if ((*p & 0xC0) != 0x80) return false;
            point = point << 6 | (*p & 0x3F);
        }
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    }
    return true;
}

bool UnicodePathName(const unsigned char* extra, size_t length, const std::string& headerName, std::string& name) {
    for (size_t p = 0; p + 4 <= length; p += 4 + GetU16(extra + p + 2)) {
        const size_t size = GetU16(extra + p + 2);
        if (GetU16(extra + p) != UnicodePathExtraId || size < 5 || p + 4 + size > length) continue;
        const unsigned char* field = extra + p + 4;
        const auto crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(headerName.data()), static_cast<uInt>(headerName.size())));
        if (field[0] != 1 || GetU32(field + 1) != crc) return false;
        name.assign(reinterpret_cast<const char*>(field + 5), size - 5);
        return true;
    }
    return false;
}
