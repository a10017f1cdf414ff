// The replacement file: made beside the old one, moved over it when checked, else deleted.
#include "engine/replace_file.h"
#include <windows.h>
#include "engine/display_name.h"
#include "engine/entry_name.h"
#include "engine/file_system.h"
#include "engine/target_path.h"
#include "image/records/message_table.h"
#include "startup/runtime/fatal_error.h"
#include "startup/runtime/program_state.h"

bool ReplacingFile;

namespace {

char ReplacementPath[MAX_PATH];
wchar_t WideReplacementPath[MAX_PATH];
bool ReplacementIsWide;

// The folder part of a built path, without its last separator; "." when there is none. A
// narrow path is stepped a whole character at a time, as a trail byte may be a backslash's.
void FolderOf(const char* path, char* folder) {
    const char* name = ShownFileName(path);
    if (name == path) {
        lstrcpyA(folder, ".");
        return;
    }
    lstrcpynA(folder, path, static_cast<int>(name - path));
}

void FolderOf(const wchar_t* path, wchar_t* folder) {
    const wchar_t* name = path;
    for (const wchar_t* p = path + (*path ? 1 : 0); *p; p++)
        if (IsPathSeparator(*p)) name = p + 1;
    if (name == path) {
        lstrcpyW(folder, L".");
        return;
    }
    lstrcpynW(folder, path, static_cast<int>(name - path));
}

template <typename Char>
int CreateReplacementOf(const Char* path, Char* replacement) {
    if (!IsWritableFile(path)) return HFILE_ERROR;
    Char folder[EntryPathSize];
    FolderOf(path, folder);
    if (!CreateUniqueFile(folder, replacement)) return HFILE_ERROR;
    const int file = OpenEmptiedFile(replacement);
    if (file == HFILE_ERROR) {
        RemoveFile(replacement);
        return HFILE_ERROR;
    }
    ReplacingFile = true;
    return file;
}

}  // namespace

int CreateReplacementFile() {
    ReplacementIsWide = EntryNameIsWide;
    return EntryNameIsWide ? CreateReplacementOf(WideEntryPath, WideReplacementPath)
                           : CreateReplacementOf(EntryPath, ReplacementPath);
}

void CommitReplacement() {
    const bool moved = ReplacementIsWide ? MoveOverFile(WideReplacementPath, WideEntryPath)
                                         : MoveOverFile(ReplacementPath, EntryPath);
    if (!moved) {
        wsprintfA(MessageBuffer, MessageText(MsgCannotCreateFile), CurrentName);
        FatalError(MessageBuffer);
    }
    ReplacingFile = false;
}

void DiscardReplacement() {
    if (!ReplacingFile) return;
    ReplacingFile = false;
    if (ReplacementIsWide)
        RemoveFile(WideReplacementPath);
    else
        RemoveFile(ReplacementPath);
}
