// The default target folder: TMP, TEMP, or TEMP under the Windows folder.
#include "ui/default_folder.h"
#include <windows.h>
#include "engine/file_system.h"
#include "engine/path_text.h"
#include "engine/path_buffers.h"
#include "records/message_table.h"

namespace {

constexpr unsigned CandidateSize = 264, WindowsFolderSize = 250;

bool ReadTempVariable(const char* name, char* candidate) {
    const DWORD n = GetEnvironmentVariableA(name, candidate, TargetFolderSize);
    return n > 0 && n < TargetFolderSize && !FolderHasUnsupportedChars(candidate);
}

bool WindowsTempFolder(char* candidate) {
    const UINT n = GetWindowsDirectoryA(candidate, WindowsFolderSize);
    if (n == 0 || n >= WindowsFolderSize) return false;
    AppendSeparator(candidate);
    lstrcatA(candidate, MessageText(MsgTemp));
    unsigned isFolder = 0;
    if (!PathExists(candidate, &isFolder)) {
        if (CreateFolder(candidate)) return false;
    } else if (!isFolder) {
        return false;
    }
    return !FolderHasUnsupportedChars(candidate);
}

}  // namespace

bool FolderHasUnsupportedChars(const char* path) {
    if (!path) return false;
    for (const char* p = path; *p;) {
        const char* next = CharNextA(p);
        if (next - p > 1 && (p[0] == '/' || p[0] == '\\' || p[1] == '/' || p[1] == '\\')) return true;
        p = next;
    }
    return false;
}

bool DefaultTargetFolder(char* folder) {
    char candidate[CandidateSize];
    if (!ReadTempVariable("TMP", candidate) && !ReadTempVariable("TEMP", candidate) && !WindowsTempFolder(candidate))
        return false;
    StripTrailingBackslash(candidate);
    lstrcpyA(folder, candidate);
    return true;
}
