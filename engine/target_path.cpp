// Target paths under TargetFolder and the folders on them.
#include "engine/target_path.h"
#include <windows.h>
#include "engine/display_name.h"
#include "engine/double_byte.h"
#include "engine/entry_name.h"
#include "engine/file_system.h"
#include "engine/path_text.h"
#include "image/records/message_table.h"
#include "startup/runtime/fatal_error.h"
#include "startup/runtime/program_state.h"

namespace {

constexpr unsigned ScratchSize = 520;

// The string calls for narrow paths and for UTF-16 ones, under one name each, so that both
// kinds go through the same steps below.
int Length(const char* text) { return lstrlenA(text); }
int Length(const wchar_t* text) { return lstrlenW(text); }
void Copy(char* to, const char* from) { lstrcpyA(to, from); }
void Copy(wchar_t* to, const wchar_t* from) { lstrcpyW(to, from); }
void Append(char* to, const char* from) { lstrcatA(to, from); }
void Append(wchar_t* to, const wchar_t* from) { lstrcatW(to, from); }
DWORD FullPath(const char* path, DWORD size, char* full) { return GetFullPathNameA(path, size, full, nullptr); }
DWORD FullPath(const wchar_t* path, DWORD size, wchar_t* full) { return GetFullPathNameW(path, size, full, nullptr); }
const char* CurrentFolder(char) { return "."; }
const wchar_t* CurrentFolder(wchar_t) { return L"."; }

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

void FormatWithPath(int index, const wchar_t* path) {
    char shown[MessageBufferSize];
    ShowableName(path, shown, MessageBufferSize);
    FormatWithPath(index, shown);
}

// The next separator at or after p, or the end. A double-byte character is stepped over
// whole: its second byte may be that of a backslash.
char* NextSeparator(char* p) {
    while (*p && !IsPathSeparator(*p)) p += CharacterLength(p, CodePageMayLead);
    return p;
}

wchar_t* NextSeparator(wchar_t* p) {
    while (*p && !IsPathSeparator(*p)) p++;
    return p;
}

// Whether path begins with folder, ASCII letters in either case. A double-byte character must
// match byte for byte, so that its second byte is never folded as a letter.
bool BeginsWithFolder(const char* path, const char* folder) {
    while (*folder) {
        if (CharacterLength(folder, CodePageMayLead) == 2) {
            if (path[0] != folder[0] || path[1] != folder[1]) return false;
            path += 2;
            folder += 2;
        } else if (UpperAscii(*path++) != UpperAscii(*folder++)) {
            return false;
        }
    }
    return true;
}

bool BeginsWithFolder(const wchar_t* path, const wchar_t* folder) {
    while (*folder)
        if (UpperAscii(*path++) != UpperAscii(*folder++)) return false;
    return true;
}

// The target folder as entries' paths are joined under it: with its separator, so that a
// bare drive "D:" is that drive's root, not the current folder there.
void JoinedTargetFolder(char* folder) {
    lstrcpyA(folder, TargetFolder);
    if (folder[0]) AppendSeparator(folder);
}

// The target folder comes from the user or the image in the ANSI code page; as UTF-16 it is
// what the narrow calls make of it.
void JoinedTargetFolder(wchar_t* folder) {
    if (!MultiByteToWideChar(CP_ACP, 0, TargetFolder, -1, folder, TargetFolderSize)) folder[0] = L'\0';
    if (folder[0]) AppendSeparator(folder);
}

// What an entry creates must lie inside the target folder, whatever its name held.
template <typename Char>
void CheckInsideTarget(const Char* path) {
    Char joined[ScratchSize], folder[ScratchSize], full[ScratchSize];
    JoinedTargetFolder(joined);
    DWORD n = FullPath(joined[0] ? joined : CurrentFolder(Char{}), ScratchSize - 1, folder);
    if (n == 0 || n >= ScratchSize - 1) RefuseEntry();
    AppendSeparator(folder);
    n = FullPath(path, ScratchSize, full);
    if (n == 0 || n >= ScratchSize) RefuseEntry();
    if (!BeginsWithFolder(full, folder)) RefuseEntry();
}

template <typename Char>
const Char* WithoutLeadingSeparator(const Char* name) { return IsPathSeparator(*name) ? name + 1 : name; }

template <typename Char>
void BuildTargetPathOf(Char* path) {
    if (TargetFolder[0]) {
        Char scratch[ScratchSize];
        JoinedTargetFolder(scratch);
        const Char* name = WithoutLeadingSeparator(path);
        if (Length(scratch) + Length(name) > static_cast<int>(EntryPathSize) - 1)
            FatalError(MessageText(MsgNameTooLong));
        Append(scratch, name);
        Copy(path, scratch);
    }
    for (Char* p = path; *p; p++)
        if (*p == '/') *p = '\\';
}

// What this run has checked already: the drive, and the deepest folder it made or looked at,
// whole components from the root, in each form of path. Every folder on that one's way was
// checked with it, so an entry in it or below looks only at what lies deeper. A folder that
// another program swaps for a link during the run is not seen again: a program that can change
// the target folder can write there itself, and the archive cannot make links.
struct CheckedPaths {
    bool DriveChecked;
    char Narrow[ScratchSize];
    wchar_t Wide[ScratchSize];
} Checked;

char* CheckedFolder(char) { return Checked.Narrow; }
wchar_t* CheckedFolder(wchar_t) { return Checked.Wide; }

// The drive an entry's path starts with is the target folder's, whatever the entry's name.
void CheckDriveOnce() {
    if (Checked.DriveChecked || !TargetFolder[0] || TargetFolder[1] != ':') return;
    if (!IsValidDrive(TargetFolder)) {
        const char drive[] = {TargetFolder[0], '\0'};
        wsprintfA(MessageBuffer, MessageText(MsgInvalidDrive), drive);
        FatalError(MessageBuffer);
    }
    Checked.DriveChecked = true;
}

template <typename Char>
void CreateFoldersOf(const Char* path, bool directoryEntry) {
    Char scratch[ScratchSize];
    if (directoryEntry) {
        // A directory entry still holds its stored name; it loses a leading separator as a
        // file's name does.
        JoinedTargetFolder(scratch);
        Append(scratch, WithoutLeadingSeparator(path));
        for (Char* p = scratch; *p; p++)
            if (*p == '/') *p = '\\';
    } else {
        Copy(scratch, path);
    }
    CheckInsideTarget(scratch);

    CheckDriveOnce();

    Char* p = scratch;
    if (p[0] == '\\' && p[1] == '\\') {
        // Server and share are never tested or created.
        p = NextSeparator(p + 2);
        if (*p) p = NextSeparator(p + 1);
    }
    if (IsPathSeparator(*p)) p++;

    // Below the target folder an existing link could lead the entry anywhere; the target
    // folder itself, and what lies above it, the user chose. A folder made here is no link.
    Char joined[ScratchSize];
    JoinedTargetFolder(joined);
    const Char* const below = scratch + Length(joined);
    Char* const checked = CheckedFolder(Char{});
    int same = 0;
    while (scratch[same] && scratch[same] == checked[same]) same++;
    int folderEnd = 0;
    while (*(p = NextSeparator(p))) {
        folderEnd = static_cast<int>(p - scratch);
        if (folderEnd > same || (checked[folderEnd] != '\\' && checked[folderEnd] != '\0')) {
            *p = '\0';
            const bool bareDrive = scratch[1] == ':' && scratch[2] == '\0';
            if (!bareDrive && CreateFolder(scratch)) {
                if (!PathExists(scratch)) {
                    FormatWithPath(MsgCannotCreateFolder, scratch);
                    FatalError(MessageBuffer);
                }
                if (p > below && IsLink(scratch)) RefuseEntry();
            }
            *p = '\\';
        }
        p++;
    }
    Copy(checked, scratch);
    checked[folderEnd] = '\0';
    if (!directoryEntry) {
        EntryTargetExists = PathExists(scratch);
        if (EntryTargetExists && IsLink(scratch)) RefuseEntry();
    }
}

}  // namespace

bool EntryTargetExists;

void ForgetCheckedFolders() {
    Checked.DriveChecked = false;
    Checked.Narrow[0] = '\0';
    Checked.Wide[0] = L'\0';
}

void RefuseEntry() {
    wsprintfA(MessageBuffer, MessageText(MsgUnsafeName), CurrentName);
    FatalError(MessageBuffer);
}

void BuildTargetPath() {
    if (EntryNameIsWide)
        BuildTargetPathOf(WideEntryPath);
    else
        BuildTargetPathOf(EntryPath);
}

void CreateFolders(bool directoryEntry) {
    if (EntryNameIsWide)
        CreateFoldersOf(WideEntryPath, directoryEntry);
    else
        CreateFoldersOf(EntryPath, directoryEntry);
}
