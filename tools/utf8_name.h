// Entry names marked as UTF-8: the strict form the builder accepts, and the Unicode Path field.
#pragma once
#include <cstddef>
#include <string>

// True when the bytes are UTF-8 in its shortest forms, of code points up to U+10FFFF that are
// not surrogates: a name that is not is never written under a guessed form.
bool IsStrictUtf8(const std::string& name);

// The UTF-8 name of a Unicode Path extra field (id 0x7075, version 1) in the extra bytes, when
// the field is there and its CRC is that of the header's name; otherwise false, and the header's
// name stands.
bool UnicodePathName(const unsigned char* extra, size_t length, const std::string& headerName, std::string& name);
