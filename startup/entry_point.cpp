// The program's entry point: splits off the argument string and ends with WinMain's result.
#include <windows.h>
#include "startup/parse_options.h"
#include "startup/win_main.h"

extern "C" void WINAPI KelvorEntry() {
    // WinMain takes the arguments writable: the option word is upper-cased in place.
    char* arguments = const_cast<char*>(ArgumentString(GetCommandLineA()));
    ExitProcess(static_cast<UINT>(WinMain(GetModuleHandleA(nullptr), nullptr, arguments, 0)));
}
