// Bounded formatting: the whole text is made in room enough for any, then cut to the buffer.
#include "ui/format_text.h"
#include "engine/double_byte.h"
#include <windows.h>
#include <cstdarg>

namespace {

constexpr unsigned LongestFormatted = 1024;  // wsprintfA writes no more

}  // namespace

void FormatText(char* buffer, unsigned size, const char* format, ...) {
    char whole[LongestFormatted + 1];
    va_list arguments;
    va_start(arguments, format);
    wvsprintfA(whole, format, arguments);
    va_end(arguments);
    unsigned length = 0;
    for (unsigned step; whole[length]; length += step) {
        step = CharacterLength(whole + length, CodePageMayLead);
        if (length + step >= size) break;
    }
    lstrcpynA(buffer, whole, static_cast<int>(length) + 1);
}
