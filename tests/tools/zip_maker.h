// Small hand-made ZIP archives for the refusal tests, with the offsets needed to damage them.
#pragma once
#include <string>
#include <vector>
#include "tools/io/byte_order.h"

struct MadeEntry {
    std::string Name;
    std::string Data = "data";  // stored as given, whatever Method says
    uint16_t Method = 0;
    uint16_t Flags = 0;         // with bit 3 the local header holds zeros and a descriptor follows
    Bytes LocalExtra, CentralExtra;
    std::string Text;  // with method 8, what Data inflates to: the headers give its CRC and size
};

struct MadeZip {
    Bytes Data;
    std::vector<size_t> Local, Central;  // offsets of each entry's headers
    size_t End;                          // offset of the end record
};

MadeZip MakeZip(const std::vector<MadeEntry>& entries);

// An extra field of the given id and body size, body zero.
Bytes ExtraField(uint16_t id, uint16_t size);

// A Unicode Path extra field giving utf8 for the header name headerName; its CRC is that of
// headerName, or not when wrongCrc.
Bytes UnicodePathField(const std::string& headerName, const std::string& utf8, bool wrongCrc = false);

// text as one raw DEFLATE stream, as a ZIP entry of method 8 holds it.
std::string RawDeflate(const std::string& text);

// An entry holding text deflated.
MadeEntry Deflated(const std::string& name, const std::string& text);

// A 42-byte raw DEFLATE stream of nothing (eight empty stored blocks, then an empty final
// one), as some writers give a folder.
std::string DeflatedNothing();
