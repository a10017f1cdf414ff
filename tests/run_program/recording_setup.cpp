// Stands in for a setup program in tests: appends its command line and current folder, a line
// each, to the file KELVOR_SETUP_LOG names; with KELVOR_SETUP_LINK, leaves a symbolic link named
// "outside" in its folder to that folder; with KELVOR_SETUP_ACCESS, writes who may use its folder
// (its owner and access list, in SDDL) to that file; with KELVOR_SETUP_WAIT, ends only
// once that file exists; with KELVOR_SETUP_CHILD, starts a copy of itself that outlives it and
// records, once this one has ended, whether its own file is still there; ends with the exit code
// KELVOR_SETUP_EXIT gives, 0 without.
#include <windows.h>
#include <sddl.h>
#include <initializer_list>

namespace {

// Wine's Unix path for a Windows one; a Windows program cannot make a link itself, ln can.
bool UnixPath(const char* path, char* unix, DWORD size) {
    using UnixFileNameCall = char*(CDECL*)(LPCWSTR);
    const auto convert = reinterpret_cast<UnixFileNameCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
    wchar_t wide[MAX_PATH];
    if (!convert || !MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH)) return false;
    char* converted = convert(wide);
    if (!converted) return false;
    lstrcpynA(unix, converted, static_cast<int>(size));
    HeapFree(GetProcessHeap(), 0, converted);
    return true;
}

// Starts a program that runs on its own, not waited for; false when it did not start.
bool StartOnItsOwn(const char* application, char* line) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(application, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

void MakeLink(const char* folder, const char* target) {
    char unixFolder[MAX_PATH], unixTarget[MAX_PATH], command[3 * MAX_PATH], link[MAX_PATH];
    if (!UnixPath(folder, unixFolder, MAX_PATH) || !UnixPath(target, unixTarget, MAX_PATH)) return;
    wsprintfA(command, "Z:\\bin\\ln -s \"%s\" \"%s/outside\"", unixTarget, unixFolder);
    if (!StartOnItsOwn(nullptr, command)) return;
    // ln runs on its own: what it makes shows when it is done.
    wsprintfA(link, "%s\\outside", folder);
    for (int waited = 0; waited < 10000 && GetFileAttributesA(link) == INVALID_FILE_ATTRIBUTES; waited += 20) Sleep(20);
}

// The folder's owner and access list as SDDL, written to the file at path.
void WriteFolderAccess(const char* folder, const char* path) {
    const SECURITY_INFORMATION parts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    alignas(8) char descriptor[4096];
    DWORD size = 0;
    char* text = nullptr;
    if (!GetFileSecurityA(folder, parts, descriptor, sizeof descriptor, &size) ||
        !ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1, parts, &text, nullptr))
        text = nullptr;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (file != INVALID_HANDLE_VALUE) {
        if (text) WriteFile(file, text, lstrlenA(text), &written, nullptr);
        CloseHandle(file);
    }
    LocalFree(text);
}

void AppendLine(const char* log, const char* text) {
    HANDLE file = CreateFileA(log, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text, lstrlenA(text), &written, nullptr);
    WriteFile(file, "\n", 1, &written, nullptr);
    CloseHandle(file);
}

// A second stage an installer hands over to: it starts as its parent ends, and works on from
// the parent's folder a while after, as msiexec would.
void HandOver() {
    char line[2 * MAX_PATH], own[MAX_PATH];
    GetModuleFileNameA(nullptr, own, MAX_PATH);
    wsprintfA(line, "\"%s\" --child %lu", own, GetCurrentProcessId());
    StartOnItsOwn(own, line);
}

int RunAsChild(const char* log, const char* pid) {
    DWORD parent = 0;
    for (const char* p = pid; *p >= '0' && *p <= '9'; p++) parent = parent * 10 + static_cast<DWORD>(*p - '0');
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, parent);
    if (process) {
        WaitForSingleObject(process, INFINITE);
        CloseHandle(process);
    }
    Sleep(1000);
    char own[MAX_PATH];
    GetModuleFileNameA(nullptr, own, MAX_PATH);
    AppendLine(log, GetFileAttributesA(own) == INVALID_FILE_ATTRIBUTES ? "child: file gone" : "child: file there");
    return 0;
}

}  // namespace

int main() {
    char log[MAX_PATH], folder[MAX_PATH], value[MAX_PATH];
    if (!GetEnvironmentVariableA("KELVOR_SETUP_LOG", log, sizeof log)) return 100;
    const char* child = nullptr;
    for (const char* p = GetCommandLineA(); *p; p++)
        if (p[0] == '-' && p[1] == '-' && p[2] == 'c' && p[3] == 'h' && p[4] == 'i' && p[5] == 'l' && p[6] == 'd' &&
            p[7] == ' ')
            child = p + 8;
    if (child) return RunAsChild(log, child);
    GetCurrentDirectoryA(MAX_PATH, folder);
    HANDLE file = CreateFileA(log, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 101;
    DWORD written = 0;
    for (const char* text : {static_cast<const char*>(GetCommandLineA()), "\n", static_cast<const char*>(folder), "\n"})
        WriteFile(file, text, lstrlenA(text), &written, nullptr);
    CloseHandle(file);
    if (GetEnvironmentVariableA("KELVOR_SETUP_LINK", value, sizeof value)) MakeLink(folder, value);
    if (GetEnvironmentVariableA("KELVOR_SETUP_ACCESS", value, sizeof value)) WriteFolderAccess(folder, value);
    if (GetEnvironmentVariableA("KELVOR_SETUP_WAIT", value, sizeof value))
        for (int waited = 0; waited < 60000 && GetFileAttributesA(value) == INVALID_FILE_ATTRIBUTES; waited += 20)
            Sleep(20);
    if (GetEnvironmentVariableA("KELVOR_SETUP_CHILD", value, sizeof value)) HandOver();
    if (!GetEnvironmentVariableA("KELVOR_SETUP_EXIT", value, sizeof value)) return 0;
    int code = 0;
    for (const char* p = value; *p >= '0' && *p <= '9'; p++) code = code * 10 + (*p - '0');
    return code;
}
