// The stub's PE headers as the builder needs them, and the section header it appends.
#pragma once
#include <string>
#include "image/pe_headers.h"
#include "tools/byte_order.h"

struct PeLayout {
    const PeFormat* Format;
    uint32_t NtOffset;            // e_lfanew
    uint32_t SectionTableOffset;  // the end of the NT headers: e_lfanew + 248 or + 264
    uint16_t SectionCount;
    uint32_t EntryPoint;
    uint32_t SectionAlignment, FileAlignment;
    uint32_t VirtualEnd;  // end of the last section in memory, before alignment
};

// Fills layout, or says why a section cannot be appended to this program.
std::string ParsePeImage(const Bytes& file, PeLayout& layout);

// Writes into program, the image's first bytes, a header for the section whose raw data runs
// rawSize bytes from rawOffset (a multiple of FileAlignment), virtualSize bytes of it meaningful,
// and counts it in the optional header.
void AppendSection(Bytes& program, const PeLayout& layout, const char (&name)[9], uint32_t rawOffset, uint32_t rawSize,
                   uint32_t virtualSize);
