// Names marked as UTF-8, checked as the stub decodes and checks them.
#include "tools/zip/unicode_path.h"
#include <zlib.h>
#include "engine/entry_name.h"
#include "engine/utf8_name.h"

bool UnicodePathName(const unsigned char* extra, size_t length, const std::string& headerName, std::string& name) {
    // ChooseEntryName gets the CRC-32 of the header's name bytes, the value a Unicode Path field
    // must carry to be taken.
    const auto crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(headerName.data()), static_cast<uInt>(headerName.size())));
    // Flags passed as 0 leave the UTF-8 flag clear, so only the extra field can change the name.
    const EntryNameChoice choice = ChooseEntryName(headerName.data(), static_cast<unsigned>(headerName.size()), crc, 0,
                                                   extra, static_cast<unsigned>(length));
    if (choice.FromUnicodePath) name.assign(choice.Text, choice.Length);
    return choice.FromUnicodePath;
}

Utf8Name CheckUtf8Name(const std::string& name) {
    // UTF-16 takes no more units than UTF-8 takes bytes.
    std::wstring wide(name.size(), L'\0');
    const int units = DecodeUtf8Name(name.data(), name.size(), &wide[0], wide.size());
    if (units < 0) return Utf8Name::NotUtf8;
    if (units > static_cast<int>(MaxEntryNameLength)) return Utf8Name::TooLong;
    // The order gives one answer per name: bad UTF-8 before length, length before safety, and a
    // name decoding to no units counts as unsafe.
    if (units == 0 || IsUnsafeEntryName(wide.data(), static_cast<size_t>(units))) return Utf8Name::Unsafe;
    return Utf8Name::Fine;
}
