// Names marked as UTF-8, checked as the stub decodes and checks them.
#include "tools/unicode_path.h"
#include <zlib.h>
#include "engine/entry_name.h"
#include "engine/utf8_name.h"
#include "tools/byte_order.h"

bool UnicodePathName(const unsigned char* extra, size_t length, const std::string& headerName, std::string& name) {
    for (size_t p = 0; p + 4 <= length; p += 4 + GetU16(extra + p + 2)) {
        const size_t size = GetU16(extra + p + 2);
        if (GetU16(extra + p) != UnicodePathExtraId || size < UnicodePathHeaderSize || p + 4 + size > length) continue;
        const unsigned char* field = extra + p + 4;
        const auto crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(headerName.data()), static_cast<uInt>(headerName.size())));
        if (!UnicodePathMatches(field, crc)) return false;
        name.assign(reinterpret_cast<const char*>(field + UnicodePathHeaderSize), size - UnicodePathHeaderSize);
        return true;
    }
    return false;
}

Utf8Name CheckUtf8Name(const std::string& name) {
    // UTF-16 takes no more units than UTF-8 takes bytes.
    std::wstring wide(name.size(), L'\0');
    const int units = DecodeUtf8Name(name.data(), name.size(), &wide[0], wide.size());
    if (units < 0) return Utf8Name::NotUtf8;
    if (units > static_cast<int>(MaxEntryNameLength)) return Utf8Name::TooLong;
    if (units == 0 || IsUnsafeEntryName(wide.data(), static_cast<size_t>(units))) return Utf8Name::Unsafe;
    return Utf8Name::Fine;
}
