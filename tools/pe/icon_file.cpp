// Icon file reading: the header, the directory and every image, each checked against the file.
#include "tools/pe/icon_file.h"
#include <cstring>

namespace {

// The icon header is 6 bytes and each directory entry 16; an entry's first 12 bytes are copied
// into the icon group.
constexpr uint32_t HeaderSize = 6, DirectoryEntrySize = 16, GroupHeaderPart = 12;
constexpr uint16_t IconType = 1, CursorType = 2;
constexpr uint32_t BitmapInfoHeaderSize = 40;
const unsigned char PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsPng(const unsigned char* data, uint32_t size) {
    return size >= sizeof PngSignature && std::memcmp(data, PngSignature, sizeof PngSignature) == 0;
}

bool IsBitmap(const unsigned char* data, uint32_t size) {
    // A bitmap image opens with a 40-byte info header whose first field holds that same size.
    return size >= BitmapInfoHeaderSize && GetU32(data) == BitmapInfoHeaderSize;
}

}  // namespace

std::string ReadIconFile(const Bytes& file, std::vector<IconImage>& images) {
    // Cleared first, so on failure images holds only the images read before the failing one.
    images.clear();
    if (file.size() < HeaderSize)
        return "not an icon: " + std::to_string(file.size()) + " bytes, shorter than an icon's header";
    const uint16_t reserved = GetU16(&file[0]), type = GetU16(&file[2]), count = GetU16(&file[4]);
    // A cursor file has the same header with type 2, so it gets its own message.
    if (reserved == 0 && type == CursorType) return "not an icon: a cursor";
    if (reserved != 0 || type != IconType) return "not an icon: it does not start with an icon's header";
    if (count == 0) return "not an icon: it holds no images";
    // Computed in 64 bits so a large count cannot overflow: 3 images give a directory ending at 6
    // + 48 = 54.
    const uint64_t directoryEnd = HeaderSize + static_cast<uint64_t>(count) * DirectoryEntrySize;
    if (directoryEnd > file.size())
        return "not an icon: its directory of " + std::to_string(count) + " images runs past the end of the file";
    for (uint16_t i = 0; i < count; i++) {
        const unsigned char* entry = &file[HeaderSize + i * DirectoryEntrySize];
        // Bytes 8 to 11 give the image's size and bytes 12 to 15 its file offset.
        const uint32_t size = GetU32(entry + 8), offset = GetU32(entry + 12);
        const std::string image = "not an icon: image " + std::to_string(i + 1) + " of " + std::to_string(count);
        if (offset < directoryEnd) return image + " starts inside the directory";
        // The 64-bit sum keeps a huge offset plus size from wrapping past this check.
        if (static_cast<uint64_t>(offset) + size > file.size()) return image + " runs past the end of the file";
        const unsigned char* data = &file[offset];
        // An empty image fails both tests, since they need at least 8 or 40 bytes.
        if (!IsPng(data, size) && !IsBitmap(data, size)) return image + " is neither a bitmap nor a PNG";
        images.push_back({Bytes(entry, entry + GroupHeaderPart), Bytes(data, data + size)});
    }
    return "";
}
