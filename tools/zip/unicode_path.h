// The builder's reading of names marked as UTF-8: the Unicode Path field and the stub's checks.
#pragma once
#include <cstddef>
#include <string>

// The UTF-8 name of a Unicode Path extra field in the extra bytes, when the field is there and
// its CRC is that of the header's name; otherwise false, and the header's name stands.
bool UnicodePathName(const unsigned char* extra, size_t length, const std::string& headerName, std::string& name);

enum class Utf8Name { Fine, NotUtf8, TooLong, Unsafe };
// What the stub makes of a name it takes as UTF-8: not strict UTF-8, more UTF-16 units than it
// takes, or unsafe as the UTF-16 name it would write.
Utf8Name CheckUtf8Name(const std::string& name);
