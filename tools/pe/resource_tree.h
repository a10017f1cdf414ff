// A program's resources as a list of leaves, read from and written as a PE resource directory.
#pragma once
#include <string>
#include <vector>
#include "tools/pe/pe_image.h"

// A type or a name: a number, or a string when Text is not empty.
struct ResourceKey {
    uint16_t Id;
    std::u16string Text;
};

struct Resource {
    ResourceKey Type, Name;
    uint16_t Language;
    uint32_t CodePage;
    Bytes Data;
};

// Resource types by number.
constexpr uint16_t RtIcon = 3, RtGroupIcon = 14, RtVersion = 16, RtManifest = 24;

// Bytes of a file: where they start and how many.
struct FileSpan {
    uint32_t Offset, Size;
};

// Appends to resources every leaf of the program's tree (none when it has none), in the tree's
// order, and to spans the file's bytes that the tree and its data take; returns "" or what is
// wrong with the tree.
std::string ReadResourceTree(const Bytes& program, const PeLayout& layout, std::vector<Resource>& resources,
                             std::vector<FileSpan>& spans);

// The tree of resources, laid out to be loaded at rva. Each directory lists its named entries
// first, by their UTF-16 units, then its numbered ones by number, as the loader searches them.
Bytes WriteResourceTree(const std::vector<Resource>& resources, uint32_t rva);
