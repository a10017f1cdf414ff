// PE32 header parsing and the extra section header for the appended data.
#include "tools/pe_image.h"
#include <algorithm>
#include <cstring>
#include "image/sfx_config.h"

namespace {

constexpr uint32_t SectionHeaderSize = 40;
constexpr uint16_t MachineI386 = 0x14C;
constexpr uint16_t Pe32Magic = 0x10B;
constexpr uint32_t InitializedReadableData = 0x40000040;

// Offsets from the NT headers' "PE\0\0".
constexpr uint32_t SectionCountAt = 6, OptionalSizeAt = 20, MagicAt = 24, InitializedDataAt = 32,
                   EntryPointAt = 40, SectionAlignmentAt = 56, FileAlignmentAt = 60, SizeOfImageAt = 80,
                   SizeOfHeadersAt = 84, CheckSumAt = 88;
// Offsets inside a section header.
constexpr uint32_t VirtualSizeAt = 8, VirtualAddressAt = 12, RawSizeAt = 16, RawPointerAt = 20,
                   CharacteristicsAt = 36;

bool IsPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

}  // namespace

std::string ParsePeImage(const Bytes& file, PeLayout& layout) {
    // 64 bytes is the DOS header, whose field at 0x3C holds the NT headers' offset.
    if (file.size() < 64 || file[0] != 'M' || file[1] != 'Z') return "not a Windows program (no MZ header)";
    layout.NtOffset = GetU32(&file[0x3C]);
    // The sum is taken in 64 bits so that an offset near 4 GiB cannot wrap around and pass the
    // check.
    if (static_cast<uint64_t>(layout.NtOffset) + NtHeadersSize > file.size() ||
        std::memcmp(&file[layout.NtOffset], "PE\0\0", 4) != 0)
        return "not a PE program (no PE header)";
    const unsigned char* nt = &file[layout.NtOffset];
    // The optional header size must be NtHeadersSize less the 24 bytes of signature and file
    // header, so the section table starts at SectionTableOffset.
    if (GetU16(nt + 4) != MachineI386 || GetU16(nt + MagicAt) != Pe32Magic ||
        GetU16(nt + OptionalSizeAt) != NtHeadersSize - 24)
        return "not a 32-bit i386 PE program with the usual 224-byte optional header";
    layout.SectionCount = GetU16(nt + SectionCountAt);
    layout.EntryPoint = GetU32(nt + EntryPointAt);
    layout.SectionAlignment = GetU32(nt + SectionAlignmentAt);
    layout.FileAlignment = GetU32(nt + FileAlignmentAt);
    if (!IsPowerOfTwo(layout.SectionAlignment) || !IsPowerOfTwo(layout.FileAlignment))
        return "section or file alignment is not a power of two";
    layout.SectionTableOffset = layout.NtOffset + NtHeadersSize;
    const uint64_t tableEnd =
        layout.SectionTableOffset + static_cast<uint64_t>(layout.SectionCount) * SectionHeaderSize;
    // Enough room must remain for the table plus one more 40-byte header, because AppendSection
    // writes the new header right after the last one.
    if (layout.SectionCount == 0 || tableEnd + SectionHeaderSize > file.size())
        return "the section table does not fit in the file";

    // The new header must also end before the earliest raw data. That starts at SizeOfHeaders and
    // is lowered by any section whose raw data begins sooner, while sections with no raw data are
    // left out.
    uint64_t firstRaw = GetU32(nt + SizeOfHeadersAt), rawEnd = 0, virtualEnd = 0;
    for (uint16_t i = 0; i < layout.SectionCount; i++) {
        const unsigned char* section = &file[layout.SectionTableOffset + i * SectionHeaderSize];
        const uint32_t rawSize = GetU32(section + RawSizeAt), rawPointer = GetU32(section + RawPointerAt);
        const uint32_t virtualSize = GetU32(section + VirtualSizeAt);
        if (rawSize != 0) {
            firstRaw = std::min<uint64_t>(firstRaw, rawPointer);
            rawEnd = std::max<uint64_t>(rawEnd, static_cast<uint64_t>(rawPointer) + rawSize);
        }
        // The loader's own rule: a section without a virtual size spans its raw data.
        virtualEnd = std::max<uint64_t>(virtualEnd, static_cast<uint64_t>(GetU32(section + VirtualAddressAt)) +
                                                        (virtualSize != 0 ? virtualSize : rawSize));
    }
    if (rawEnd > file.size()) return "a section runs past the end of the file (damaged)";
    // The raw data must end exactly at the end of the file, because AppendSection treats
    // everything from rawOffset to the end as the new section.
    if (rawEnd < file.size())
        return "there are " + std::to_string(file.size() - rawEnd) +
               " bytes after the last section (a certificate, symbols, or data already appended)";
    if (tableEnd + SectionHeaderSize > firstRaw)
        return "no room for one more section header before the first section";
    const auto room = file.begin() + static_cast<long>(tableEnd);
    // The slot for the new header must be all zero bytes, so the new header overwrites nothing
    // that is in use.
    if (std::any_of(room, room + SectionHeaderSize, [](unsigned char b) { return b != 0; }))
        return "the bytes after the section table are in use";
    layout.VirtualEnd = static_cast<uint32_t>(virtualEnd);
    return "";
}

void AppendSection(Bytes& image, const PeLayout& layout, const char (&name)[9], uint32_t rawOffset,
                   uint32_t virtualSize) {
    unsigned char* nt = &image[layout.NtOffset];
    unsigned char* section = &image[layout.SectionTableOffset + layout.SectionCount * SectionHeaderSize];
    // The section's raw size is everything from rawOffset to the end of image, so the data must
    // already be appended before this call.
    const auto rawSize = static_cast<uint32_t>(image.size() - rawOffset);
    // With VirtualEnd 0x5234 and SectionAlignment 0x1000, the section starts at 0x6000, and
    // SizeOfImage then rounds 0x6000 plus virtualSize up to the next 0x1000.
    const auto virtualAddress = static_cast<uint32_t>(AlignUp(layout.VirtualEnd, layout.SectionAlignment));
    std::memcpy(section, name, 8);
    PutU32(section + VirtualSizeAt, virtualSize);
    PutU32(section + VirtualAddressAt, virtualAddress);
    PutU32(section + RawSizeAt, rawSize);
    PutU32(section + RawPointerAt, rawOffset);
    PutU32(section + CharacteristicsAt, InitializedReadableData);

    // The count is raised from the parsed layout, not from the header, so a second call would
    // write the same slot again.
    PutU16(nt + SectionCountAt, static_cast<uint16_t>(layout.SectionCount + 1));
    const uint64_t virtualEnd = static_cast<uint64_t>(virtualAddress) + virtualSize;
    PutU32(nt + SizeOfImageAt, static_cast<uint32_t>(AlignUp(virtualEnd, layout.SectionAlignment)));
    // The appended raw bytes are added to the header's total of initialized data.
    PutU32(nt + InitializedDataAt, GetU32(nt + InitializedDataAt) + rawSize);
    // A file checksum would have to cover ImageCrc, which covers the checksum: 0 claims none.
    PutU32(nt + CheckSumAt, 0);
}
