// The stub's PE headers as the builder needs them, and the section header it appends.
#pragma once
#include <string>
#include "image/pe_headers.h"
#include "tools/io/byte_order.h"

struct PeLayout {
    const PeFormat* Format;
    uint32_t NtOffset;            // e_lfanew
    uint32_t SectionTableOffset;  // the end of the NT headers: e_lfanew + 248 or + 264
    uint16_t SectionCount;
    uint32_t EntryPoint;
    uint32_t SectionAlignment, FileAlignment;
    uint32_t VirtualEnd;  // end of the last section in memory, before alignment
    uint32_t ResourceEntryAt;  // the resource data directory entry; 0 when the header has none
};

// Fills layout, or says why a section cannot be appended to this program.
std::string ParsePeImage(const Bytes& file, PeLayout& layout);

// Where the section that AppendSection adds starts in memory.
uint32_t AppendedSectionRva(const PeLayout& layout);

// The file offset of size bytes at rva, when they lie in one section's raw data; else false.
bool FileOffsetOf(const Bytes& file, const PeLayout& layout, uint32_t rva, uint32_t size, uint32_t& offset);

// Writes into program, the image's first bytes, a header for the section whose raw data runs
// rawSize bytes from rawOffset (a multiple of FileAlignment), virtualSize bytes of it meaningful,
// and counts it in the optional header.
void AppendSection(Bytes& program, const PeLayout& layout, const char (&name)[9], uint32_t rawOffset, uint32_t rawSize,
                   uint32_t virtualSize);
