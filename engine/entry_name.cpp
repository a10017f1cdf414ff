// Entry-name safety: names are outside input and must stay below the target folder.
#include "engine/entry_name.h"

namespace {

// Windows drops trailing dots and blanks from a component, so "...", ".. " are "..".
bool IsDotDotComponent(const char* begin, const char* end) {
    unsigned dots = 0;
    for (const char* p = begin; p < end; p++) {
        if (*p == '.')
            dots++;
        else if (*p != ' ')
            return false;
    }
    return dots >= 2;
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether the length bytes at text spell word, ignoring the case of ASCII letters.
bool SpellsWord(const char* text, size_t length, const char* word) {
    for (size_t i = 0; i < length; i++)
        if (!word[i] || UpperAscii(text[i]) != word[i]) return false;
    return word[length] == '\0';
}

// Windows opens these names as devices in any folder: it reads only the part before the first
// dot, without its trailing blanks, so "nul.txt" and "con .log" are devices too.
bool IsDeviceComponent(const char* begin, const char* end) {
    static const char* const Devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    const char* stem = begin;
    while (stem < end && *stem != '.') stem++;
    while (stem > begin && stem[-1] == ' ') stem--;
    const size_t length = static_cast<size_t>(stem - begin);
    for (const char* device : Devices)
        if (SpellsWord(begin, length, device)) return true;
    return length == 4 && (SpellsWord(begin, 3, "COM") || SpellsWord(begin, 3, "LPT")) && begin[3] >= '1' &&
           begin[3] <= '9';
}

}  // namespace

bool IsUnsafeEntryName(const char* name, size_t length) {
    const char* p = name;
    const char* const end = name + length;
    if (p < end && IsPathSeparator(*p)) p++;
    if (p < end && IsPathSeparator(*p)) return true;
    for (const char* q = p; q < end; q++)
        if (*q == ':' || *q == '\0') return true;
    while (p < end) {
        const char* component = p;
        while (p < end && !IsPathSeparator(*p)) p++;
        if (IsDotDotComponent(component, p) || IsDeviceComponent(component, p)) return true;
        if (p < end) p++;
    }
    return false;
}
