// Starting the program named by RunCommand: its path under TargetFolder, its start and its wait.
#include "engine/run_program.h"
#include <windows.h>
#include "engine/entry_name.h"
#include "engine/path_text.h"
#include "engine/program_command.h"
#include "engine/target_path.h"
#include "image/records/message_table.h"
#include "startup/runtime/fatal_error.h"
#include "startup/runtime/program_state.h"
#include "startup/runtime/system_reason.h"

char RunCommand[RunCommandSize];
bool RunWhenDone;

namespace {

constexpr unsigned CommandLineSize = 4096;

[[noreturn]] void CannotStart(const char* program, DWORD error) {
    char reason[200];
    SystemReason(error, reason, sizeof reason);
    wsprintfA(MessageBuffer, CannotStartProgramText, program, reason);
    FatalError(MessageBuffer);
}

// The system program that starts the other kinds, by its full path: a search could find a
// planted one of that name.
void StartingProgram(ProgramKind kind, const char* path, wchar_t* application) {
    if (kind == ProgramKind::Direct) {
        MultiByteToWideChar(CP_ACP, 0, path, -1, application, MAX_PATH);
        return;
    }
    const UINT n = GetSystemDirectoryW(application, MAX_PATH - 16);
    if (n == 0 || n >= MAX_PATH - 16) application[0] = L'\0';
    lstrcatW(application, kind == ProgramKind::Script ? L"\\cmd.exe" : L"\\msiexec.exe");
}

}  // namespace

unsigned long RunProgram() {
    char program[MaxEntryNameLength + 1];
    const char* arguments = SplitRunCommand(RunCommand, program, sizeof program);
    if (!arguments) CannotStart(RunCommand, ERROR_INVALID_NAME);
    const ProgramKind kind = KindOfProgram(program);
    if (kind == ProgramKind::Unknown) CannotStart(program, ERROR_BAD_EXE_FORMAT);

    // Resolved as an entry's name is, so that it can only be a file inside the folder.
    EntryNameIsWide = false;
    lstrcpyA(EntryPath, program);
    lstrcpyA(CurrentName, program);
    if (IsUnsafeEntryName(EntryPath, static_cast<size_t>(lstrlenA(EntryPath)))) RefuseEntry();
    // A program that is not there, or is a folder, fails to start with the system's reason.
    BuildTargetPath();
    CreateFolders(false);

    char path[MAX_PATH], folder[MAX_PATH];
    DWORD n = GetFullPathNameA(EntryPath, MAX_PATH, path, nullptr);
    if (n == 0 || n >= MAX_PATH) CannotStart(program, ERROR_FILENAME_EXCED_RANGE);
    n = GetFullPathNameA(TargetFolder[0] ? TargetFolder : ".", MAX_PATH, folder, nullptr);
    if (n == 0 || n >= MAX_PATH) CannotStart(program, ERROR_FILENAME_EXCED_RANGE);
    StripTrailingBackslash(folder);
    static char line[CommandLineSize];
    if (!ComposeCommandLine(kind, path, arguments, folder, line, sizeof line))
        CannotStart(program, ERROR_FILENAME_EXCED_RANGE);

    static wchar_t wideLine[CommandLineSize];
    wchar_t application[MAX_PATH], wideFolder[MAX_PATH];
    StartingProgram(kind, path, application);
    MultiByteToWideChar(CP_ACP, 0, line, -1, wideLine, CommandLineSize);
    MultiByteToWideChar(CP_ACP, 0, folder, -1, wideFolder, MAX_PATH);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(application, wideLine, nullptr, nullptr, FALSE, 0, nullptr, wideFolder, &startup, &started))
        CannotStart(program, GetLastError());
    CloseHandle(started.hThread);
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD code = ExitFailed;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hProcess);
    return code;
}
