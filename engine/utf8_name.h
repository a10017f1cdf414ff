// Entry names marked as UTF-8: strict decoding to UTF-16, and the Unicode Path extra field.
#pragma once
#include <cstddef>
#include <cstdint>
#include "engine/entry_name.h"

constexpr uint16_t FlagUtf8Name = 0x800;
constexpr uint16_t UnicodePathExtraId = 0x7075;
// A Unicode Path field's body: version 1, the CRC-32 of the header's name, then the UTF-8 name.
constexpr unsigned UnicodePathHeaderSize = 5;
// Three bytes of UTF-8 for each byte of a header name in a legacy code page.
constexpr unsigned MaxUnicodePathLength = 3 * MaxEntryNameLength;

// Decodes UTF-8 in its shortest forms, of code points up to U+10FFFF that are not surrogates,
// into UTF-16 units, writing at most capacity of them to out (which may be null). Returns the
// count of units the whole name takes, or -1 when it is not strict UTF-8: such a name is never
// written under a guessed form.
int DecodeUtf8Name(const char* name, size_t length, wchar_t* out, size_t capacity);

// Whether a Unicode Path field's body (at least UnicodePathHeaderSize bytes) gives the entry's
// name: its version is 1 and its CRC is that of the header's name, so the two still agree.
bool UnicodePathMatches(const unsigned char* body, uint32_t headerNameCrc);

// The name an entry is unzipped under, as one header gives it, as ZIP tools list it: the
// header's name as UTF-8 when flag bit 11 says so (a Unicode Path field then counts for
// nothing); else the UTF-8 of the first Unicode Path field in its extra bytes when that field
// matches the header's name; else the header's name itself. The stub's walk, its check of
// local against central headers and the builder all decide it here, so they cannot disagree.
struct EntryNameChoice {
    const char* Text;
    unsigned Length;
    bool Utf8;
    bool FromUnicodePath;
};
// A sub-field whose length runs past the extra bytes ends the scan; only the first Unicode Path
// field counts.
EntryNameChoice ChooseEntryName(const char* name, unsigned nameLength, uint32_t nameCrc, uint16_t flags,
                                const unsigned char* extra, unsigned extraLength);
