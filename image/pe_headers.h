// The two PE header formats a stub comes in, told apart here for the stub's checks and the builder.
#pragma once
#include <cstdint>

// A program's NT headers: "PE\0\0", the 20-byte file header, then an optional header whose
// size alone differs between the formats. Every field below sits at the same offset in both.
struct PeFormat {
    uint16_t Machine;             // file header's Machine
    uint16_t Magic;               // optional header's Magic
    uint16_t OptionalHeaderSize;  // file header's SizeOfOptionalHeader
    const char* Name;
};

inline constexpr PeFormat PeFormats[] = {
    {0x014C, 0x010B, 224, "32-bit i386 (PE32)"},
    {0x8664, 0x020B, 240, "64-bit x86-64 (PE32+)"},
};

constexpr uint32_t PeFileHeaderEnd = 24;  // where the optional header starts

constexpr uint32_t NtHeadersSize(const PeFormat& format) { return PeFileHeaderEnd + format.OptionalHeaderSize; }

static_assert(NtHeadersSize(PeFormats[0]) == 248, "PE32 NT headers");
static_assert(NtHeadersSize(PeFormats[1]) == 264, "PE32+ NT headers");

// e_lfanew in the DOS header, then offsets from the NT headers' start.
constexpr uint32_t LfanewAt = 0x3C, DosHeaderSize = 64;
constexpr uint32_t MachineAt = 4, SectionCountAt = 6, OptionalSizeAt = 20, MagicAt = 24, InitializedDataAt = 32,
                   EntryPointAt = 40, SectionAlignmentAt = 56, FileAlignmentAt = 60, SizeOfImageAt = 80,
                   SizeOfHeadersAt = 84, CheckSumAt = 88;

// The format with these three fields; null for any other program.
constexpr const PeFormat* FindPeFormat(uint16_t machine, uint16_t magic, uint16_t optionalSize) {
    for (const PeFormat& format : PeFormats)
        if (format.Machine == machine && format.Magic == magic && format.OptionalHeaderSize == optionalSize)
            return &format;
    return nullptr;
}

// The format this code is built as. The stub checks its own file, whose header is of this format.
inline constexpr const PeFormat& BuiltPeFormat = PeFormats[sizeof(void*) == 8 ? 1 : 0];
