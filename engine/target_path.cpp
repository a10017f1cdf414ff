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

// The next separator at or after p, or the end. A double-byte character is stepped over
// whole: its second byte may be that of a backslash.
char* NextSeparator(char* p) {
    while (*p && !IsPathSeparator(*p)) p += IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] ? 2 : 1;
    return p;
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether path begins with folder, ASCII letters in either case. A double-byte character must
// match byte for byte, so that its second byte is never folded as a letter.
bool BeginsWithFolder(const char* path, const char* folder) {
    while (*folder) {
        if (IsDBCSLeadByte(static_cast<BYTE>(*folder)) && folder[1]) {
            if (path[0] != folder[0] || path[1] != folder[1]) return false;
            path += 2;
            folder += 2;
        } else if (AsciiUpper(*path++) != AsciiUpper(*folder++)) {
            return false;
        }
    }
    return true;
}

// The target folder as entries' paths are joined under it: with its separator, so that a
// bare drive "D:" is that drive's root, not the current folder there.
void JoinedTargetFolder(char* folder) {
    lstrcpyA(folder, TargetFolder);
    if (folder[0]) AppendSeparator(folder);
}

// What an entry creates must lie inside the target folder, whatever its name held.
void CheckInsideTarget(const char* path) {
    char joined[ScratchSize], folder[ScratchSize], full[ScratchSize];
    JoinedTargetFolder(joined);
    DWORD n = GetFullPathNameA(joined[0] ? joined : ".", ScratchSize - 1, folder, nullptr);
    if (n == 0 || n >= ScratchSize - 1) RefuseEntry();
    AppendSeparator(folder);
    n = GetFullPathNameA(path, ScratchSize, full, nullptr);
    if (n == 0 || n >= ScratchSize) RefuseEntry();
    if (!BeginsWithFolder(full, folder)) RefuseEntry();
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

void CreateFolders(bool directoryEntry) {
    char scratch[ScratchSize];
    if (directoryEntry) {
        // A directory entry still holds its stored name; it loses a leading separator as a
        // file's name does.
        JoinedTargetFolder(scratch);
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
        p = NextSeparator(p + 2);
        if (*p) p = NextSeparator(p + 1);
    }
    if (IsPathSeparator(*p)) p++;

    // Below the target folder an existing link could lead the entry anywhere; the target
    // folder itself, and what lies above it, the user chose.
    char joined[ScratchSize];
    JoinedTargetFolder(joined);
    const char* const below = scratch + lstrlenA(joined);
    while (*(p = NextSeparator(p))) {
        *p = '\0';
        const bool bareDrive = scratch[1] == ':' && scratch[2] == '\0';
        if (PathExists(scratch)) {
            if (p > below && IsLink(scratch)) RefuseEntry();
        } else if (!bareDrive && CreateFolder(scratch)) {
            FormatWithPath(MsgCannotCreateFolder, scratch);
            FatalError(MessageBuffer);
        }
        *p++ = '\\';
    }
    if (!directoryEntry && IsLink(scratch)) RefuseEntry();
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
