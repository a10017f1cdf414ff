// The unattended run's console lines: to the standard error the program was given, else to the
// console of the process that started it.
#include "runtime/console_line.h"
#include <windows.h>
#include "runtime/program_state.h"

namespace {

HANDLE Output;        // where the lines go; null when nowhere
bool OutputLookedFor;

// A handle given at start (a redirection, a pipe, Wine's standard error) comes first: a GUI
// program started from a console without one gets none, and may then write to that console.
HANDLE FindOutput() {
    HANDLE given = GetStdHandle(STD_ERROR_HANDLE);
    if (given && given != INVALID_HANDLE_VALUE && GetFileType(given) != FILE_TYPE_UNKNOWN) return given;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return nullptr;
    HANDLE console = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    return console == INVALID_HANDLE_VALUE ? nullptr : console;
}

}  // namespace

void WriteConsoleLine(const char* text) {
    if (!OutputLookedFor) {
        Output = FindOutput();
        OutputLookedFor = true;
    }
    if (!Output) return;
    char line[2 * MessageBufferSize];
    int length = 0;
    for (const char* p = text; *p && length < static_cast<int>(sizeof line) - 3; p++)
        line[length++] = *p == '\n' || *p == '\r' ? ' ' : *p;
    line[length++] = '\r';
    line[length++] = '\n';
    DWORD written;
    WriteFile(Output, line, static_cast<DWORD>(length), &written, nullptr);
}
