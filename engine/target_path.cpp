// Target paths under TargetFolder and the folders on them.
#include "engine/target_path.h"
#include <windows.h>
#include "engine/display_name.h"
#include "engine/double_byte.h"
#include "engine/entry_name.h"
#include "engine/file_system.h"
#include "engine/path_buffers.h"
#include "engine/path_text.h"
#include "records/message_table.h"
#include "runtime/fatal_error.h"
#include "runtime/program_state.h"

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

// What this run has checked already: the drive, and the folder the last entry went into, whole
// components from the root, in the form of path its name had. Every folder on that one's way was
// checked with it, so an entry in it or below looks only at what lies deeper.
struct CheckedPaths {
    bool DriveChecked;
    bool Wide;  // which of the two holds the folders now held
    char Narrow[ScratchSize];
    wchar_t WidePath[ScratchSize];
} Checked;

char* CheckedFolder(char) { return Checked.Narrow; }
wchar_t* CheckedFolder(wchar_t) { return Checked.WidePath; }

// The folders the last entry went into, from the target folder down, each held open (HoldFolder)
// for as long as entries go into it or below it: none of them can be renamed or swapped for a
// link meanwhile, so what was checked holds. A program that passes by share modes (a Unix one
// under Wine) still could: every file made is checked from its handle (LiesInEntryFolder).
constexpr unsigned MaxHeld = ScratchSize / 2;
constexpr unsigned FinalPathSize = 1024;
struct HeldFolders {
    void* Folder[MaxHeld];  // [0] the target folder, [k] the k-th folder below it
    unsigned Count;
    // Where the deepest one really lies; each folder's own final path is its start, of the
    // length in FinalLength, as every folder was checked to lie directly in the one above.
    wchar_t FinalPath[FinalPathSize];
    unsigned FinalLength[MaxHeld];
} Held;

// Lets go of the folders from the given depth down.
void ReleaseFrom(unsigned depth) {
    while (Held.Count > depth) CloseOpened(Held.Folder[--Held.Count]);
    if (Held.Count) Held.FinalPath[Held.FinalLength[Held.Count - 1]] = L'\0';
}

// Whether a final path names an item directly in the folder of final path folder, or, when
// orItself, that folder itself (as a name "." or an empty one between two separators does).
bool LiesDirectlyIn(const wchar_t* path, const wchar_t* folder, bool orItself = false) {
    const int length = lstrlenW(folder);
    for (int i = 0; i < length; i++)
        if (path[i] != folder[i]) return false;
    if (!path[length]) return orItself;
    if (path[length] != L'\\' || !path[length + 1]) return false;
    for (const wchar_t* p = path + length + 1; *p; p++)
        if (*p == L'\\') return false;
    return true;
}

void PushHeld(void* folder, const wchar_t* finalPath) {
    Held.Folder[Held.Count] = folder;
    Held.FinalLength[Held.Count] = static_cast<unsigned>(lstrlenW(finalPath));
    Held.Count++;
    lstrcpyW(Held.FinalPath, finalPath);
}

// The target folder, or the current one, is held as it stands: it may be a link the user chose.
void HoldTargetFolder() {
    char joined[ScratchSize];
    JoinedTargetFolder(joined);
    void* const folder = HoldFolder(joined[0] ? joined : ".", false);
    wchar_t finalPath[FinalPathSize];
    if (!folder || !FinalPathOf(folder, finalPath, FinalPathSize)) {
        if (folder) CloseOpened(folder);
        FormatWithPath(MsgCannotCreateFolder, TargetFolder);
        FatalError(MessageBuffer);
    }
    PushHeld(folder, finalPath);
}

// A folder below the target must be one, no link, and lie directly in the folder held above it
// (or be that one): else a link stands at its name, or a folder on the way was swapped since it
// was checked. One
// the run made and that fails is deleted: it was made where it should not be.
void HoldFolderBelow(void* folder, bool made) {
    wchar_t finalPath[FinalPathSize];
    const bool plain = Held.Count < MaxHeld && IsPlainFolder(folder);
    if (!plain || !FinalPathOf(folder, finalPath, FinalPathSize) || !LiesDirectlyIn(finalPath, Held.FinalPath, true)) {
        if (made) DeleteOpened(folder);
        CloseOpened(folder);
        if (!plain) RefuseEntry();
        RefuseChangedFolder();
    }
    PushHeld(folder, finalPath);
}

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

// Makes the folder at path when it is missing; returns whether this call made it.
template <typename Char>
bool MakeFolder(const Char* path) {
    if (path[1] == ':' && path[2] == '\0') return false;  // a bare drive
    if (!CreateFolder(path)) return true;
    if (!PathExists(path)) {
        FormatWithPath(MsgCannotCreateFolder, path);
        FatalError(MessageBuffer);
    }
    return false;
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
    // folder itself, and what lies above it, the user chose.
    Char joined[ScratchSize];
    JoinedTargetFolder(joined);
    const int targetEnd = Length(joined) - 1;  // the separator after the target folder
    Char* const checked = CheckedFolder(Char{});
    if (Checked.Wide != (sizeof(Char) != 1)) {
        // The folders held follow the other form of path: this one's are looked at afresh.
        ReleaseFrom(1);
        checked[0] = '\0';
        Checked.Wide = sizeof(Char) != 1;
    }
    int same = 0;
    while (scratch[same] && scratch[same] == checked[same]) same++;
    unsigned depth = 0;  // of the folder reached, below the target folder
    int folderEnd = 0;
    while (*(p = NextSeparator(p))) {
        folderEnd = static_cast<int>(p - scratch);
        const bool seen = folderEnd <= same && (checked[folderEnd] == '\\' || checked[folderEnd] == '\0');
        if (folderEnd > targetEnd) {
            depth++;
            if (!seen || depth >= Held.Count) {
                ReleaseFrom(depth);
                *p = '\0';
                const bool made = MakeFolder(scratch);
                if (!made && IsLink(scratch)) RefuseEntry();
                if (!Held.Count) HoldTargetFolder();
                void* const folder = HoldFolder(scratch, made);
                if (!folder) {
                    FormatWithPath(MsgCannotCreateFolder, scratch);
                    FatalError(MessageBuffer);
                }
                HoldFolderBelow(folder, made);
                *p = '\\';
            }
        } else if (!seen) {
            *p = '\0';
            MakeFolder(scratch);
            *p = '\\';
        }
        p++;
    }
    if (!Held.Count) HoldTargetFolder();
    ReleaseFrom(depth + 1);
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
    ReleaseFrom(0);
    Checked.DriveChecked = false;
    Checked.Narrow[0] = '\0';
    Checked.WidePath[0] = L'\0';
}

bool LiesInEntryFolder(void* item) {
    wchar_t finalPath[FinalPathSize];
    return Held.Count && FinalPathOf(item, finalPath, FinalPathSize) && LiesDirectlyIn(finalPath, Held.FinalPath);
}

void RefuseChangedFolder() {
    wsprintfA(MessageBuffer, FolderChangedText, CurrentName);
    FatalError(MessageBuffer);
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
