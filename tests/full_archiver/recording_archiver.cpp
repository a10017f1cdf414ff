// Stands in for the full archiver in tests: writes its own file's path and, on the next line,
// the command line it was started with to the file that KELVOR_ARCHIVER_LOG names, and ends.
#include <windows.h>

int main() {
    char log[MAX_PATH], record[MAX_PATH + 1 + 32768];
    if (!GetEnvironmentVariableA("KELVOR_ARCHIVER_LOG", log, sizeof log)) return 1;
    const DWORD length = GetModuleFileNameA(nullptr, record, MAX_PATH);
    record[length] = '\n';
    lstrcpynA(record + length + 1, GetCommandLineA(), sizeof record - length - 1);
    HANDLE file = CreateFileA(log, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(file, record, lstrlenA(record), &written, nullptr);
    CloseHandle(file);
    return 0;
}
