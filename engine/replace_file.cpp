// The replacement file: made beside the old one, moved over it when checked, else deleted.
#include "engine/replace_file.h"
#include <windows.h>
#include "engine/display_name.h"
#include "engine/entry_name.h"
#include "engine/file_system.h"
#include "engine/path_buffers.h"
#include "engine/target_path.h"
#include "records/message_table.h"
#include "runtime/fatal_error.h"
#include "runtime/program_state.h"

bool ReplacingFile;

namespace {

// A second handle to the replacement, through which it is moved into place or deleted: never
// by its path, which another program could give to another file meanwhile.
void* Replacement;

// The entry's built path as UTF-16: a narrow one as the narrow calls would make it, from the
// ANSI code page.
const wchar_t* WideTarget(wchar_t* scratch) {
    if (EntryNameIsWide) return WideEntryPath;
    if (!MultiByteToWideChar(CP_ACP, 0, EntryPath, -1, scratch, EntryPathSize)) scratch[0] = L'\0';
    return scratch;
}

}  // namespace

int CreateReplacementFile() {
    wchar_t scratch[EntryPathSize], folder[EntryPathSize], name[MAX_PATH];
    const wchar_t* const path = WideTarget(scratch);
    if (!IsWritableFile(path)) return HFILE_ERROR;
    // The folder part, without its last separator; "." when there is none.
    const wchar_t* file = path;
    for (const wchar_t* p = path + (*path ? 1 : 0); *p; p++)
        if (IsPathSeparator(*p)) file = p + 1;
    if (file == path)
        lstrcpyW(folder, L".");
    else
        lstrcpynW(folder, path, static_cast<int>(file - path));
    const int made = CreateUniqueFile(folder, name);
    if (made == HFILE_ERROR) return HFILE_ERROR;
    Replacement = DuplicateOpened(OpenedFile(made));
    if (!Replacement) {
        DeleteOpened(OpenedFile(made));
        CloseOpened(OpenedFile(made));
        return HFILE_ERROR;
    }
    ReplacingFile = true;
    return made;
}

void CommitReplacement() {
    wchar_t scratch[EntryPathSize];
    if (!MoveOpenedOver(Replacement, WideTarget(scratch))) {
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
