// Target paths under TargetFolder, the folders on them, and the overwrite question.
#include "engine/target_path.h"
#include <windows.h>
#include "engine/entry_name.h"
#include "engine/file_system.h"
#include "engine/output_sink.h"
#include "engine/path_text.h"
#include "image/message_table.h"
#include "startup/fatal_error.h"
#include "startup/message_box.h"
#include "startup/program_state.h"
#include "startup/recovery_point.h"
#include "ui/meter.h"

namespace {

constexpr unsigned ScratchSize = 520;

// Formats a message about a path into MessageBuffer, shortening the path at its start
// when the whole would not fit.
void FormatWithPath(int index, const char* path) {
    const char* text = MessageText(index);
    const int room = static_cast<int>(MessageBufferSize) - 1 - (lstrlenA(text) - 2);
    const int length = lstrlenA(path);
    char shortened[MessageBufferSize];
    if (length > room) {
        lstrcpyA(shortened, "...");
        lstrcpyA(shortened + 3, path + length - (room - 3));
        path = shortened;
    }
    wsprintfA(MessageBuffer, text, path);
}

// What an entry creates must lie inside the target folder, whatever its name held.
void CheckInsideTarget(const char* path) {
    char folder[ScratchSize], full[ScratchSize];
    DWORD n = GetFullPathNameA(TargetFolder[0] ? TargetFolder : ".", ScratchSize - 1, folder, nullptr);
    if (n == 0 || n >= ScratchSize - 1) RefuseEntry();
    AppendSeparator(folder);
    n = GetFullPathNameA(path, ScratchSize, full, nullptr);
    if (n == 0 || n >= ScratchSize) RefuseEntry();
    const int length = lstrlenA(folder);
    if (lstrlenA(full) < length ||
        CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, full, length, folder, length) != CSTR_EQUAL)
        RefuseEntry();
}

const char* WithoutLeadingSeparator(const char* name) { return IsPathSeparator(*name) ? name + 1 : name; }

}  // namespace

void RefuseEntry() {
    wsprintfA(MessageBuffer, MessageText(MsgUnsafeName), CurrentName);
    FatalError(MessageBuffer);
}

void BuildTargetPath() {
    if (TargetFolder[0]) {
        char scratch[ScratchSize];
        lstrcpyA(scratch, TargetFolder);
        AppendSeparator(scratch);
        const char* name = WithoutLeadingSeparator(EntryPath);
        if (lstrlenA(scratch) + lstrlenA(name) > static_cast<int>(EntryPathSize) - 1)
            FatalError(MessageText(MsgNameTooLong));
        lstrcatA(scratch, name);
        lstrcpyA(EntryPath, scratch);
    }
    for (char* p = EntryPath; *p; p++)
        if (*p == '/') *p = '\\';
}

void CreateFolders() {
    char scratch[ScratchSize];
    const int length = lstrlenA(EntryPath);
    if (length > 0 && IsPathSeparator(EntryPath[length - 1])) {
        // A directory entry still holds its stored name; it loses a leading separator as a
        // file's name does.
        lstrcpyA(scratch, TargetFolder);
        const int folderLength = lstrlenA(TargetFolder);
        if (folderLength > 0 && !IsPathSeparator(TargetFolder[folderLength - 1])) lstrcatA(scratch, "\\");
        lstrcatA(scratch, WithoutLeadingSeparator(EntryPath));
    } else {
        lstrcpyA(scratch, EntryPath);
    }
    CheckInsideTarget(scratch);

    if (scratch[0] && scratch[1] == ':' && !IsValidDrive(scratch)) {
        scratch[1] = '\0';
        wsprintfA(MessageBuffer, MessageText(MsgInvalidDrive), scratch);
        FatalError(MessageBuffer);
    }

    char* p = scratch;
    if (p[0] == '\\' && p[1] == '\\') {
        // Server and share are never tested or created.
        for (p += 2; *p && !IsPathSeparator(*p); p++) {}
        if (*p)
            for (p++; *p && !IsPathSeparator(*p); p++) {}
    }
    if (IsPathSeparator(*p)) p++;

    const char* const end = FileNamePart(scratch);
    while (p < end) {
        while (*p && !IsPathSeparator(*p)) p++;
        if (!*p) break;
        *p = '\0';
        const bool bareDrive = scratch[1] == ':' && scratch[2] == '\0';
        if (!PathExists(scratch) && !bareDrive && CreateFolder(scratch)) {
            FormatWithPath(MsgCannotCreateFolder, scratch);
            FatalError(MessageBuffer);
        }
        *p++ = '\\';
    }
}

bool ConfirmOverwrite() {
    if (OverwriteWithoutPrompt || !PathExists(EntryPath)) return true;
    if (MeterShown) {
        SendDlgItemMessageA(MainWindow, MeterId, MTR_SETPOS, MeterPercent(), 0);
        InvalidateRect(GetDlgItem(MainWindow, MeterId), nullptr, FALSE);
        UpdateWindow(MainWindow);
    }
    lstrcpyA(CurrentName, EntryPath);
    char question[320];
    wsprintfA(question, MessageText(MsgOverwriteQuestion), CurrentName);
    switch (ShowMessageBox(question, MB_YESNOCANCEL)) {
        case IDYES: return true;
        case IDNO: return false;
        default: Unwind(RunCancelled);
    }
}
