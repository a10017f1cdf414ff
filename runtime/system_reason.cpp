// Error codes as the system words them.
#include "runtime/system_reason.h"
#include <windows.h>

void SystemReason(unsigned long error, char* text, unsigned size) {
    // Language 0 lets the system choose the wording; when it has none, the code is written in
    // decimal.
    if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, size,
                        nullptr))
        wsprintfA(text, "error %lu", error);
    // Trims trailing CR, LF and blanks, so "Access is denied.\r\n" ends at its period.
    for (int n = lstrlenA(text); n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' '); n--)
        text[n - 1] = '\0';
}
