// Finding the full archiver in the registry and starting it on the program's own file.
#include "ui/full_archiver.h"
#include <windows.h>
#include "engine/display_name.h"
#include "records/message_table.h"
#include "records/sfx_config.h"
#include "runtime/elevation.h"
#include "runtime/message_box.h"
#include "runtime/program_state.h"

namespace {

bool IsFile(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool RunCommandLine(const char* program, const char* commandLine, const char* arguments) {
    char line[CommandLineSize + 1 + 260];
    lstrcpynA(line, commandLine, CommandLineSize);
    if (*arguments) {
        lstrcatA(line, " ");
        lstrcatA(line, arguments);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process;
    // Named in full, the program is not searched for in the current folder or the program's own.
    if (!CreateProcessA(program, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool OpenInFullArchiver() {
    char value[RegistryValueSize], program[RegistryValueSize];
    LONG size = sizeof value;
    // Elevated, the user's own classes, which any of the user's unelevated programs may write and
    // HKEY_CLASSES_ROOT merges in, must not name the program: only the machine's classes do.
    const bool elevated = RunsElevated();
    if (GetKeyState(VK_SHIFT) < 0 ||
        RegQueryValueA(elevated ? HKEY_LOCAL_MACHINE : HKEY_CLASSES_ROOT,
                       elevated ? "Software\\Classes\\kelvor\\shell\\open\\command" : "kelvor\\shell\\open\\command",
                       value, &size) != ERROR_SUCCESS ||
        !FindArchiverProgram(value, IsFile, program)) {
        ShowMessageBox(MessageText(MsgArchiverMissing), MB_OK);
        return false;
    }
    // The archiver's command line is narrow: a best-fit path would name another file.
    char ownPath[OwnPathSize];
    if (!ExactAnsi(OwnPath, ownPath, sizeof ownPath)) {
        wsprintfA(MessageBuffer, UnnamedPathText, ShownOwnPath);
        ShowMessageBox(MessageBuffer, MB_OK | MB_ICONERROR);
        return false;
    }
    char command[CommandLineSize];
    ComposeArchiverCommand(program, ownPath, SfxConfig.Flags, command);
    return RunCommandLine(program, command, "");
}
