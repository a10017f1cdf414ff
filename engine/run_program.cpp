// Starting the program named by RunCommand: the file this run wrote, held from its check to
// its start, and a wait for every process it starts.
#include "engine/run_program.h"
#include <windows.h>
#include "codec/crc32.h"
#include "engine/display_name.h"
#include "engine/entry_name.h"
#include "engine/local_header.h"
#include "engine/path_buffers.h"
#include "engine/path_text.h"
#include "engine/program_command.h"
#include "engine/target_path.h"
#include "records/message_table.h"
#include "runtime/fatal_error.h"
#include "runtime/program_state.h"
#include "runtime/system_reason.h"

char RunCommand[RunCommandSize];
bool RunWhenDone;

namespace {

constexpr unsigned CommandLineSize = 4096;
constexpr DWORD ReadBackSize = 0x10000;

// The program's file as this run wrote and checked it; nobody may write, rename or delete it
// while it is held.
HANDLE ProgramFile = INVALID_HANDLE_VALUE;
// Which file the last entry was written to, by volume and file index, when it could be asked.
BY_HANDLE_FILE_INFORMATION WrittenFile;
bool WrittenFileKnown;

[[noreturn]] void CannotStart(const char* program, DWORD error) {
    char reason[200];
    SystemReason(error, reason, sizeof reason);
    wsprintfA(MessageBuffer, CannotStartProgramText, program, reason);
    FatalError(MessageBuffer);
}

[[noreturn]] void Refuse(const char* text, const char* program) {
    wsprintfA(MessageBuffer, text, program);
    FatalError(MessageBuffer);
}

// A path in full, in the form the file system compares; false when it does not fit.
bool FullPath(const wchar_t* path, wchar_t* full) {
    const DWORD n = GetFullPathNameW(path, MAX_PATH, full, nullptr);
    return n != 0 && n < MAX_PATH;
}

// The program's path under TargetFolder, joined as an entry's is.
bool ProgramPath(wchar_t* full) {
    char name[MaxEntryNameLength + 1], joined[TargetFolderSize + MaxEntryNameLength + 2];
    if (!SplitRunCommand(RunCommand, name, sizeof name)) return false;
    lstrcpyA(joined, TargetFolder);
    const int length = lstrlenA(joined);
    const bool separated = length == 0 || joined[length - 1] == '\\' || joined[length - 1] == '/';
    if (!separated) lstrcatA(joined, "\\");
    lstrcatA(joined, IsPathSeparator(name[0]) ? name + 1 : name);
    wchar_t wide[TargetFolderSize + MaxEntryNameLength + 2];
    return MultiByteToWideChar(CP_ACP, 0, joined, -1, wide, TargetFolderSize + MaxEntryNameLength + 2) &&
           FullPath(wide, full);
}

// Compared as the file system compares names: case does not count.
bool SamePath(wchar_t* a, wchar_t* b) {
    const int length = lstrlenW(a);
    if (length != lstrlenW(b)) return false;
    CharUpperBuffW(a, static_cast<DWORD>(length));
    CharUpperBuffW(b, static_cast<DWORD>(length));
    return lstrcmpW(a, b) == 0;
}

// Whether the file holds exactly the current entry's bytes, read back through its handle.
bool HoldsEntryBytes(HANDLE file) {
    DWORD high = 0;
    if (GetFileSize(file, &high) != LocalHeader.UncompressedSize || high != 0) return false;
    void* buffer = LocalAlloc(LMEM_FIXED, ReadBackSize);
    if (!buffer) return false;
    Crc32.Register = 0xFFFFFFFF;
    DWORD read = 0, total = 0;
    while (ReadFile(file, buffer, ReadBackSize, &read, nullptr) && read > 0) {
        UpdateCrc(static_cast<unsigned char*>(buffer), read);
        total += read;
    }
    LocalFree(buffer);
    return total == LocalHeader.UncompressedSize && ~Crc32.Register == LocalHeader.Crc32;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// Whether the path opens the held file itself: the same file of the same volume.
bool OpensProgramFile(const wchar_t* path) {
    HANDLE file = CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION opened, held;
    const bool same = GetFileInformationByHandle(file, &opened) && GetFileInformationByHandle(ProgramFile, &held) &&
                      SameFile(opened, held);
    CloseHandle(file);
    return same;
}

// The system program that starts the other kinds, by its full path: a search could find a
// planted one of that name.
void StartingProgram(ProgramKind kind, const wchar_t* path, wchar_t* application) {
    if (kind == ProgramKind::Direct) {
        lstrcpyW(application, path);
        return;
    }
    const UINT n = GetSystemDirectoryW(application, MAX_PATH - 16);
    if (n == 0 || n >= MAX_PATH - 16) application[0] = L'\0';
    lstrcatW(application, kind == ProgramKind::Script ? L"\\cmd.exe" : L"\\msiexec.exe");
}

// A job whose port tells when its last process has ended; null where the system gives none
// (the image may run in a job that allows no other).
HANDLE CreateWatchedJob(HANDLE* port) {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    *port = job ? CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1) : nullptr;
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT link{job, *port};
    if (*port && SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &link, sizeof link))
        return job;
    if (*port) CloseHandle(*port);
    if (job) CloseHandle(job);
    *port = nullptr;
    return nullptr;
}

void WaitUntilJobEmpty(HANDLE job, HANDLE port) {
    DWORD message;
    ULONG_PTR key;
    LPOVERLAPPED detail;
    while (GetQueuedCompletionStatus(port, &message, &key, &detail, INFINITE))
        if (key == reinterpret_cast<ULONG_PTR>(job) && message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) return;
}

}  // namespace

void ReleaseProgramFile() {
    if (ProgramFile != INVALID_HANDLE_VALUE) CloseHandle(ProgramFile);
    ProgramFile = INVALID_HANDLE_VALUE;
}

void NoteWrittenFile(int file) {
    WrittenFileKnown =
        RunCommand[0] && GetFileInformationByHandle(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(file)), &WrittenFile);
}

void NoteCommittedEntry() {
    if (!RunCommand[0]) return;
    wchar_t entry[MAX_PATH], written[MAX_PATH], program[MAX_PATH];
    if (!EntryNameIsWide && !MultiByteToWideChar(CP_ACP, 0, EntryPath, -1, entry, MAX_PATH)) return;
    if (!FullPath(EntryNameIsWide ? WideEntryPath : entry, written) || !ProgramPath(program)) return;
    wchar_t compared[MAX_PATH];
    lstrcpyW(compared, written);
    if (!SamePath(compared, program)) return;
    ReleaseProgramFile();
    HANDLE file = CreateFileW(written, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    // The file this run wrote, not one put at its name since, and its bytes the entry's.
    BY_HANDLE_FILE_INFORMATION opened;
    if (WrittenFileKnown && GetFileInformationByHandle(file, &opened) && SameFile(opened, WrittenFile) &&
        HoldsEntryBytes(file))
        ProgramFile = file;
    else
        CloseHandle(file);
}

unsigned long RunProgram() {
    char program[MaxEntryNameLength + 1];
    const char* arguments = SplitRunCommand(RunCommand, program, sizeof program);
    if (!arguments) CannotStart(RunCommand, ERROR_INVALID_NAME);
    const ProgramKind kind = KindOfProgram(program);
    if (kind == ProgramKind::Unknown) CannotStart(program, ERROR_BAD_EXE_FORMAT);

    // Resolved as an entry's name is, so that it can only be a file inside the folder.
    EntryNameIsWide = false;
    lstrcpyA(EntryPath, program);
    SetCurrentName(program);
    if (IsUnsafeEntryName(EntryPath, static_cast<size_t>(lstrlenA(EntryPath)))) RefuseEntry();
    BuildTargetPath();
    CreateFolders(false);
    ForgetCheckedFolders();  // outside a run nothing is written: nothing stays held

    char path[MAX_PATH], folder[MAX_PATH];
    DWORD n = GetFullPathNameA(EntryPath, MAX_PATH, path, nullptr);
    if (n == 0 || n >= MAX_PATH) CannotStart(program, ERROR_FILENAME_EXCED_RANGE);
    n = GetFullPathNameA(TargetFolder[0] ? TargetFolder : ".", MAX_PATH, folder, nullptr);
    if (n == 0 || n >= MAX_PATH) CannotStart(program, ERROR_FILENAME_EXCED_RANGE);
    StripTrailingBackslash(folder);
    wchar_t widePath[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH);
    // Only the file this run wrote: never one that was kept, skipped, or put there since.
    if (ProgramFile == INVALID_HANDLE_VALUE || !OpensProgramFile(widePath)) Refuse(ProgramNotUnzippedText, program);

    // A script is named from its folder, its current folder, so that the folder's name never
    // reaches cmd.exe's line; cmd.exe starts in the Windows folder instead of a network one, so
    // there it gets the full path.
    const int folderLength = lstrlenA(folder);
    const char* named = path;
    if (kind == ProgramKind::Script && !(folder[0] == '\\' && folder[1] == '\\')) {
        if (CompareStringA(LOCALE_SYSTEM_DEFAULT, 0, path, folderLength, folder, folderLength) != CSTR_EQUAL)
            CannotStart(program, ERROR_INVALID_NAME);
        named = path + folderLength + (path[folderLength] == '\\');
    }
    if (kind == ProgramKind::Script && ScriptLineExpands(named, arguments, folder)) Refuse(ScriptExpandsText, program);
    static char line[CommandLineSize];
    if (!ComposeCommandLine(kind, named, arguments, folder, line, sizeof line))
        CannotStart(program, ERROR_FILENAME_EXCED_RANGE);

    static wchar_t wideLine[CommandLineSize];
    wchar_t application[MAX_PATH], wideFolder[MAX_PATH];
    StartingProgram(kind, widePath, application);
    MultiByteToWideChar(CP_ACP, 0, line, -1, wideLine, CommandLineSize);
    MultiByteToWideChar(CP_ACP, 0, folder, -1, wideFolder, MAX_PATH);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(application, wideLine, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, wideFolder,
                        &startup, &started))
        CannotStart(program, GetLastError());
    HANDLE port;
    HANDLE job = CreateWatchedJob(&port);
    // Suspended, nothing of it has run: a job takes every process it will start, and a path
    // that no longer opens the held file ends it before it begins.
    const bool watched = job && AssignProcessToJobObject(job, started.hProcess);
    if (!OpensProgramFile(widePath)) {
        TerminateProcess(started.hProcess, ExitFailed);
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
        if (job) {
            CloseHandle(port);
            CloseHandle(job);
        }
        Refuse(ProgramNotUnzippedText, program);
    }
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    if (watched) WaitUntilJobEmpty(job, port);
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD code = ExitFailed;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hProcess);
    if (job) {
        CloseHandle(port);
        CloseHandle(job);
    }
    ReleaseProgramFile();
    return code;
}
