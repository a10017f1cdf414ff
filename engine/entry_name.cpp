// Entry-name safety: names are outside input and must stay below the target folder.
#include "engine/entry_name.h"

namespace {

// Windows drops trailing dots and blanks from a component, so "...", ".. " are "..".
template <typename Char>
bool IsDotDotComponent(const Char* begin, const Char* end) {
    unsigned dots = 0;
    for (const Char* p = begin; p < end; p++) {
        if (*p == '.')
            dots++;
        else if (*p != ' ')
            return false;
    }
    return dots >= 2;
}

// Whether the length characters at text spell word, ignoring the case of ASCII letters.
template <typename Char>
bool SpellsWord(const Char* text, size_t length, const char* word) {
    for (size_t i = 0; i < length; i++)
        if (!word[i] || UpperAscii(text[i]) != static_cast<Char>(word[i])) return false;
    return word[length] == '\0';
}

// Windows counts the superscripts of ISO 8859-1 as digits of COM and LPT names; narrow names
// keep their bytes, as code page 1252 and its neighbours do.
bool IsDeviceDigit(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= '1' && byte <= '9') || byte == 0xB9 || byte == 0xB2 || byte == 0xB3;
}
bool IsDeviceDigit(wchar_t c) { return (c >= L'1' && c <= L'9') || c == 0xB9 || c == 0xB2 || c == 0xB3; }

// Windows opens these names as devices in any folder: it reads only the part before the first
// dot, without its trailing blanks, so "nul.txt" and "con .log" are devices too.
template <typename Char>
bool IsDeviceComponent(const Char* begin, const Char* end) {
    static const char* const Devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    const Char* stem = begin;
    while (stem < end && *stem != '.') stem++;
    while (stem > begin && stem[-1] == ' ') stem--;
    const size_t length = static_cast<size_t>(stem - begin);
    for (const char* device : Devices)
        if (SpellsWord(begin, length, device)) return true;
    return length == 4 && (SpellsWord(begin, 3, "COM") || SpellsWord(begin, 3, "LPT")) && IsDeviceDigit(begin[3]);
}

template <typename Char>
bool IsUnsafeName(const Char* name, size_t length) {
    const Char* p = name;
    const Char* const end = name + length;
    if (p < end && IsPathSeparator(*p)) p++;
    if (p < end && IsPathSeparator(*p)) return true;
    for (const Char* q = p; q < end; q++)
        if (*q == ':' || *q == '\0') return true;
    while (p < end) {
        const Char* component = p;
        while (p < end && !IsPathSeparator(*p)) p++;
        if (IsDotDotComponent(component, p) || IsDeviceComponent(component, p)) return true;
        if (p < end) p++;
    }
    return false;
}

}  // namespace

bool IsUnsafeEntryName(const char* name, size_t length) { return IsUnsafeName(name, length); }
bool IsUnsafeEntryName(const wchar_t* name, size_t length) { return IsUnsafeName(name, length); }
