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

// A second handle to the replacement, through which it is moved into place or deleted: never
// by its path, which another program could give to another file meanwhile.
void* Replacement;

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
int CreateReplacementOf(const Char* path) {
    if (!IsWritableFile(path)) return HFILE_ERROR;
    Char folder[EntryPathSize], name[MAX_PATH];
    FolderOf(path, folder);
    const int file = CreateUniqueFile(folder, name);
    if (file == HFILE_ERROR) return HFILE_ERROR;
    Replacement = DuplicateOpened(OpenedFile(file));
    if (!Replacement) {
        DeleteOpened(OpenedFile(file));
        CloseOpened(OpenedFile(file));
        return HFILE_ERROR;
    }
    ReplacingFile = true;
    return file;
}

}  // namespace

int CreateReplacementFile() {
    return EntryNameIsWide ? CreateReplacementOf(WideEntryPath) : CreateReplacementOf(EntryPath);
}

void CommitReplacement() {
    const bool moved = EntryNameIsWide ? MoveOpenedOver(Replacement, WideEntryPath)
                                       : MoveOpenedOver(Replacement, EntryPath);
    if (!moved) {
        wsprintfA(MessageBuffer, MessageText(MsgCannotCreateFile), CurrentName);
        FatalError(MessageBuffer);
    }
    ReplacingFile = false;
    // The move goes by the entry's path, through the folders held for it.
    const bool inPlace = LiesInEntryFolder(Replacement);
    CloseOpened(Replacement);
    if (!inPlace) RefuseChangedFolder();
}

void DiscardReplacement() {
    if (!ReplacingFile) return;
    ReplacingFile = false;
    DeleteOpened(Replacement);
    CloseOpened(Replacement);
}
