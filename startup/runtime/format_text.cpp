// Bounded formatting: the whole text is made in room enough for any, then cut to the buffer.
#include "startup/runtime/format_text.h"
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
        step = IsDBCSLeadByte(static_cast<BYTE>(whole[length])) && whole[length + 1] ? 2 : 1;
        if (length + step >= size) break;
    }
    lstrcpynA(buffer, whole, static_cast<int>(length) + 1);
}
