// Finding the full archiver in the registry and starting it on the program's own file.
#include "ui/full_archiver.h"
#include <windows.h>
#include "image/message_table.h"
#include "image/sfx_config.h"
#include "startup/message_box.h"
#include "startup/program_state.h"

unsigned RunCommandLine(const char* commandLine, const char* arguments) {
    char line[CommandLineSize + 2 + 260];
    lstrcpynA(line, commandLine, CommandLineSize);
    if (*arguments) {
        lstrcatA(line, " ");
        lstrcatA(line, arguments);
    }
    return WinExec(line, SW_SHOWNORMAL);
}

bool OpenInFullArchiver() {
    char value[RegistryValueSize];
    LONG size = sizeof value;
    if (GetKeyState(VK_SHIFT) < 0 ||
        RegQueryValueA(HKEY_CLASSES_ROOT, "kelvor\\shell\\open\\command", value, &size) != ERROR_SUCCESS) {
        ShowMessageBox(MessageText(MsgArchiverMissing), MB_OK);
        return false;
    }
    char command[CommandLineSize];
    ComposeArchiverCommand(value, OwnPath, SfxConfig.Flags, command);
    return RunCommandLine(command, "") > 31;
}
