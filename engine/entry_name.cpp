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

}  // namespace

bool IsUnsafeEntryName(const char* name, size_t length) {
    const char* p = name;
    const char* const end = name + length;
    if (p < end && IsPathSeparator(*p)) p++;
    if (p < end && IsPathSeparator(*p)) return true;
    for (const char* q = p; q < end; q++)
        if (*q == ':') return true;
    while (p < end) {
        const char* component = p;
        while (p < end && !IsPathSeparator(*p)) p++;
        if (IsDotDotComponent(component, p)) return true;
        if (p < end) p++;
    }
    return false;
}
