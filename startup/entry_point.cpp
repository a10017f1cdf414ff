// The program's entry point: splits off the argument string and ends with WinMain's result.
#include <windows.h>
#include "startup/parse_options.h"
#include "startup/win_main.h"

namespace {

// Libraries load from the system folder only: a self-extractor often runs from a downloads
// folder, where anyone may have left a library named like a system one.
void RestrictDllSearch() {
    using SetDirectoriesCall = BOOL(WINAPI*)(DWORD);
    FARPROC entry = GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories");
    if (entry) reinterpret_cast<SetDirectoriesCall>(reinterpret_cast<void*>(entry))(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace

extern "C" void WINAPI KelvorEntry() {
    RestrictDllSearch();
    // WinMain takes the arguments writable: a password given on them is blanked in place.
    char* arguments = const_cast<char*>(ArgumentString(GetCommandLineA()));
    ExitProcess(static_cast<UINT>(WinMain(GetModuleHandleA(nullptr), nullptr, arguments, 0)));
}
