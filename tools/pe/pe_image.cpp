// PE header parsing and the extra section header for the appended data.
#include "tools/pe/pe_image.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "image/pe_headers.h"

namespace {

constexpr uint32_t SectionHeaderSize = 40;
// The section flags for initialized, readable data.
constexpr uint32_t InitializedReadableData = 0x40000040;
constexpr uint32_t MinFileAlignment = 0x200, MaxFileAlignment = 0x10000;

// Offsets inside a section header.
constexpr uint32_t VirtualSizeAt = 8, VirtualAddressAt = 12, RawSizeAt = 16, RawPointerAt = 20,
                   CharacteristicsAt = 36;

// The optional header has 16 data directories, and the resource table is the one at index 2.
constexpr uint32_t DataDirectoryCount = 16, ResourceDirectory = 2;

// 0x200 passes; 0x300 fails because 0x300 & 0x2FF is 0x200.
bool IsPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// What the header holds, set against what the builder takes.
std::string FoundFormat(uint16_t machine, uint16_t magic, uint16_t optionalSize) {
    // Every accepted format is named, joined with " or ", so the message shows what was found
    // against each one the builder takes.
    std::string accepted;
    for (const PeFormat& format : PeFormats)
        accepted += std::string(accepted.empty() ? "" : " or ") + format.Name + " with a " +
                    std::to_string(format.OptionalHeaderSize) + "-byte optional header";
    return "machine " + Hex(machine) + ", optional header magic " + Hex(magic) + " and " +
           std::to_string(optionalSize) + " bytes long; the stub must be " + accepted;
}

}  // namespace

std::string ParsePeImage(const Bytes& file, PeLayout& layout) {
    // 64 bytes is the DOS header, which ends with the field that gives the NT headers' offset.
    if (file.size() < 64 || file[0] != 'M' || file[1] != 'Z') return "not a Windows program (no MZ header)";
    layout.NtOffset = GetU32(&file[LfanewAt]);
    // The 64-bit sum cannot wrap, and the check makes sure the signature and the magic field both
    // lie inside the file before they are read.
    if (static_cast<uint64_t>(layout.NtOffset) + MagicAt + 2 > file.size() ||
        std::memcmp(&file[layout.NtOffset], "PE\0\0", 4) != 0)
        return "not a PE program (no PE header)";
    const unsigned char* nt = &file[layout.NtOffset];
    const uint16_t machine = GetU16(nt + MachineAt), magic = GetU16(nt + MagicAt),
                   optionalSize = GetU16(nt + OptionalSizeAt);
    layout.Format = FindPeFormat(machine, magic, optionalSize);
    if (!layout.Format) return "not a stub of a known kind: " + FoundFormat(machine, magic, optionalSize);
    // Only the fields up to the magic were in range so far; the rest are read after this check.
    if (static_cast<uint64_t>(layout.NtOffset) + NtHeadersSize(*layout.Format) > file.size())
        return "the PE headers do not fit in the file";
    layout.SectionCount = GetU16(nt + SectionCountAt);
    layout.EntryPoint = GetU32(nt + EntryPointAt);
    layout.SectionAlignment = GetU32(nt + SectionAlignmentAt);
    layout.FileAlignment = GetU32(nt + FileAlignmentAt);
    // The image is padded to FileAlignment: a huge one would make the builder allocate gigabytes.
    if (!IsPowerOfTwo(layout.FileAlignment) || layout.FileAlignment < MinFileAlignment ||
        layout.FileAlignment > MaxFileAlignment)
        return "file alignment " + Hex(layout.FileAlignment) + " is not a power of two from " + Hex(MinFileAlignment) +
               " to " + Hex(MaxFileAlignment);
    // A section alignment below the file alignment is refused.
    if (!IsPowerOfTwo(layout.SectionAlignment) || layout.SectionAlignment < layout.FileAlignment)
        return "section alignment " + Hex(layout.SectionAlignment) +
               " is not a power of two at least the file alignment " + Hex(layout.FileAlignment);
    layout.SectionTableOffset = layout.NtOffset + NtHeadersSize(*layout.Format);
    // Both formats end their optional header with 16 data directory entries of 8 bytes, after their count.
    const uint32_t directoriesAt = layout.SectionTableOffset - DataDirectoryCount * 8;
    // The 32-bit directory count sits just before the directories. A count of 2 or fewer has no
    // resource entry, so the result is 0; with 16 the entry is at directoriesAt + 16.
    layout.ResourceEntryAt =
        GetU32(&file[directoriesAt - 4]) > ResourceDirectory ? directoriesAt + ResourceDirectory * 8 : 0;
    const uint64_t tableEnd =
        layout.SectionTableOffset + static_cast<uint64_t>(layout.SectionCount) * SectionHeaderSize;
    // The file must hold the table plus one more header, the slot the appended section will fill.
    if (layout.SectionCount == 0 || tableEnd + SectionHeaderSize > file.size())
        return "the section table does not fit in the file";

    // Starting from SizeOfHeaders, firstRaw ends up as the lowest file offset the headers may grow
    // to.
    uint64_t firstRaw = GetU32(nt + SizeOfHeadersAt), rawEnd = 0, virtualEnd = 0;
    for (uint16_t i = 0; i < layout.SectionCount; i++) {
        const unsigned char* section = &file[layout.SectionTableOffset + i * SectionHeaderSize];
        const uint32_t rawSize = GetU32(section + RawSizeAt), rawPointer = GetU32(section + RawPointerAt);
        const uint32_t virtualSize = GetU32(section + VirtualSizeAt);
        // Sections without raw data take no file bytes, so they do not move firstRaw or rawEnd.
        if (rawSize != 0) {
            firstRaw = std::min<uint64_t>(firstRaw, rawPointer);
            rawEnd = std::max<uint64_t>(rawEnd, static_cast<uint64_t>(rawPointer) + rawSize);
        }
        // The loader's own rule: a section without a virtual size spans its raw data.
        virtualEnd = std::max<uint64_t>(virtualEnd, static_cast<uint64_t>(GetU32(section + VirtualAddressAt)) +
                                                        (virtualSize != 0 ? virtualSize : rawSize));
    }
    if (rawEnd > file.size()) return "a section runs past the end of the file (damaged)";
    // The file must end exactly where the last section's raw data does, so the appended data
    // starts right there.
    if (rawEnd < file.size())
        return "there are " + std::to_string(file.size() - rawEnd) +
               " bytes after the last section (a certificate, symbols, or data already appended)";
    if (tableEnd + SectionHeaderSize > firstRaw)
        return "no room for one more section header before the first section";
    // The 40 bytes after the table must all be zero before a header is written there.
    const auto room = file.begin() + static_cast<long>(tableEnd);
    if (std::any_of(room, room + SectionHeaderSize, [](unsigned char b) { return b != 0; }))
        return "the bytes after the section table are in use";
    // The appended section starts at the next section boundary, which must be a 32-bit address.
    if (AlignUp(virtualEnd, layout.SectionAlignment) > 0xFFFFFFFF)
        return "the sections end at " + Hex(virtualEnd) + " in memory, past 32 bits";
    layout.VirtualEnd = static_cast<uint32_t>(virtualEnd);
    return "";
}

uint32_t AppendedSectionRva(const PeLayout& layout) {
    // The same rounding that ParsePeImage checked to fit in 32 bits.
    return static_cast<uint32_t>(AlignUp(layout.VirtualEnd, layout.SectionAlignment));
}

// Finds the section whose bytes in the file cover all of [rva, rva + size). For a section at
// 0x1000 with raw data at 0x400, rva 0x1010 maps to 0x410.
bool FileOffsetOf(const Bytes& file, const PeLayout& layout, uint32_t rva, uint32_t size, uint32_t& offset) {
    for (uint16_t i = 0; i < layout.SectionCount; i++) {
        const unsigned char* section = &file[layout.SectionTableOffset + i * SectionHeaderSize];
        const uint32_t rawSize = GetU32(section + RawSizeAt), virtualSize = GetU32(section + VirtualSizeAt);
        const uint64_t start = GetU32(section + VirtualAddressAt);
        // Bytes past the raw size exist only as zeros in memory, and bytes past the virtual size
        // are not mapped, so only the smaller of the two counts.
        const uint64_t end = start + (virtualSize != 0 ? std::min(rawSize, virtualSize) : rawSize);
        if (rva < start || static_cast<uint64_t>(rva) + size > end) continue;
        offset = static_cast<uint32_t>(GetU32(section + RawPointerAt) + (rva - start));
        return true;
    }
    // False when no single section holds the whole range.
    return false;
}

void AppendSection(Bytes& program, const PeLayout& layout, const char (&name)[9], uint32_t rawOffset, uint32_t rawSize,
                   uint32_t virtualSize) {
    // layout is only read: it still describes the image as it was before this section.
    unsigned char* nt = &program[layout.NtOffset];
    unsigned char* section = &program[layout.SectionTableOffset + layout.SectionCount * SectionHeaderSize];
    const uint32_t virtualAddress = AppendedSectionRva(layout);
    // Section names take exactly 8 bytes; the array's ninth character, its terminator, is not
    // copied.
    std::memcpy(section, name, 8);
    PutU32(section + VirtualSizeAt, virtualSize);
    PutU32(section + VirtualAddressAt, virtualAddress);
    PutU32(section + RawSizeAt, rawSize);
    PutU32(section + RawPointerAt, rawOffset);
    PutU32(section + CharacteristicsAt, InitializedReadableData);

    PutU16(nt + SectionCountAt, static_cast<uint16_t>(layout.SectionCount + 1));
    const uint64_t virtualEnd = static_cast<uint64_t>(virtualAddress) + virtualSize;
    // A section at 0x5000 of 0x1800 bytes with an alignment of 0x1000 makes SizeOfImage 0x7000.
    PutU32(nt + SizeOfImageAt, static_cast<uint32_t>(AlignUp(virtualEnd, layout.SectionAlignment)));
    // The new raw bytes count as initialized data.
    PutU32(nt + InitializedDataAt, GetU32(nt + InitializedDataAt) + rawSize);
    // A file checksum would have to cover ImageCrc, which covers the checksum: 0 claims none.
    PutU32(nt + CheckSumAt, 0);
}
