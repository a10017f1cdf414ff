// Stands in for the full archiver in tests: writes the command line it was started with to
// the file that KELVOR_ARCHIVER_LOG names, and ends.
#include <windows.h>

int main() {
    char log[MAX_PATH];
    if (!GetEnvironmentVariableA("KELVOR_ARCHIVER_LOG", log, sizeof log)) return 1;
    HANDLE file = CreateFileA(log, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    const char* line = GetCommandLineA();
    DWORD written = 0;
    WriteFile(file, line, lstrlenA(line), &written, nullptr);
    CloseHandle(file);
    return 0;
}
