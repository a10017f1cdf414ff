// Making and removing the temporary folder an image unzips into when it runs a program from there.
#include "engine/temp_folder.h"
#include <windows.h>
#include <ntsecapi.h>
#include <sddl.h>
#include "engine/path_buffers.h"
#include "runtime/elevation.h"

namespace {

constexpr unsigned TreePathSize = 1024;
constexpr int NameAttempts = 16;
// Removal is tried again a few times, a moment apart: the system closes some handles of an
// ended program late.
constexpr int RemovalAttempts = 5;
constexpr DWORD RemovalPause = 200;

// Elevated, the folder is the administrators' alone, whatever the user's temporary folder lets
// the user do: protected, so nothing is inherited from there, and its owner, whoever the
// system makes that, may only read who may use it (OWNER RIGHTS).
const wchar_t ElevatedFolderAccess[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;RC;;;OW)";

constexpr DWORD RemovalAccess =
    DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;

wchar_t TempFolderPath[MAX_PATH];  // empty while none is made
// Held from the folder's making to its removal, with no delete sharing: no Windows program can
// rename the folder, or put a link in its place, meanwhile. It lets the program run there.
HANDLE TempFolderHandle;
BY_HANDLE_FILE_INFORMATION TempFolderIdentity;

// The folder as the narrow calls of the run must name it: a path with characters the code page
// lacks is taken in its short form.
bool TakeAsTargetFolder(const wchar_t* folder) {
    wchar_t shortPath[MAX_PATH];
    for (int form = 0; form < 2; form++) {
        BOOL lossy = FALSE;
        if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, folder, -1, TargetFolder, TargetFolderSize, nullptr,
                                &lossy) &&
            !lossy)
            return true;
        const DWORD length = GetShortPathNameW(folder, shortPath, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) break;
        folder = shortPath;
    }
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return false;
}

// What stands at path itself, a link as the link where the system shows it as one; held while
// open, so that no Windows program renames or deletes it.
HANDLE OpenItem(const wchar_t* path, DWORD access) {
    return CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Makes a folder of a new unpredictable name under the user's temporary folder, as
// TempFolderPath, never one that exists: that may be someone else's.
bool MakeNamedFolder(SECURITY_ATTRIBUTES* access) {
    const DWORD n = GetTempPathW(MAX_PATH, TempFolderPath);
    if (n == 0 || n + 24 >= MAX_PATH) return false;
    lstrcpyW(TempFolderPath + n, L"kelvor-");
    for (int attempt = 0; attempt < NameAttempts; attempt++) {
        unsigned char random[8];
        if (!RtlGenRandom(random, sizeof random)) break;
        wchar_t* digit = TempFolderPath + n + 7;
        for (unsigned char byte : random) {
            *digit++ = L"0123456789abcdef"[byte >> 4];
            *digit++ = L"0123456789abcdef"[byte & 15];
        }
        *digit = L'\0';
        if (CreateDirectoryW(TempFolderPath, access)) return true;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return false;
}

// Pins the folder just made, and takes note of which it is; false when what stands there is
// not a plain folder (a link put in its place at once).
bool PinTempFolder() {
    TempFolderHandle = OpenItem(TempFolderPath, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE);
    if (TempFolderHandle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(TempFolderHandle, &TempFolderIdentity))
        return false;
    if ((TempFolderIdentity.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
        FILE_ATTRIBUTE_DIRECTORY)
        return true;
    SetLastError(ERROR_DIRECTORY);
    return false;
}

// Whether the item open as item is the one at path (in the system's final form), reached
// through no link: where the system follows a link even when told not to (a Unix link under
// Wine, to a file or a folder), the final path names what the link leads to.
bool IsAt(HANDLE item, const wchar_t* path) {
    static wchar_t final[TreePathSize];
    const DWORD length = GetFinalPathNameByHandleW(item, final, TreePathSize, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= TreePathSize) return false;
    const wchar_t* a = final;
    while (*a && *a == *path) a++, path++;
    return *a == *path;
}

// Has the item open as item deleted when the handle closes: what was checked is what goes, and
// a link goes as the link. A read-only folder, or file of one name, loses that attribute first,
// as the system deletes nothing read-only; a file of more names keeps it, and stays, since the
// attributes are every name's.
bool DeleteOnClose(HANDLE item, const BY_HANDLE_FILE_INFORMATION& info) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (SetFileInformationByHandle(item, FileDispositionInfo, &disposition, sizeof disposition)) return true;
    const DWORD attributes = info.dwFileAttributes;
    const bool oneName = info.nNumberOfLinks == 1 || (attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (!(attributes & FILE_ATTRIBUTE_READONLY) || !oneName) return false;
    FILE_BASIC_INFO plain{};
    plain.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(item, FileBasicInfo, &plain, sizeof plain) &&
           SetFileInformationByHandle(item, FileDispositionInfo, &disposition, sizeof disposition);
}

unsigned RemoveItem(wchar_t* path, int length);

// Removes everything in the folder open as folder, which path (length characters, room for
// TreePathSize) names in its final form; counts what stays. The folder is listed through its
// handle and stays held meanwhile.
unsigned EmptyFolder(HANDLE folder, wchar_t* path, int length) {
    unsigned left = 0;
    union {
        FILE_ID_BOTH_DIR_INFO First;
        char Room[sizeof(FILE_ID_BOTH_DIR_INFO) + MAX_PATH * sizeof(wchar_t)];
    } listed;
    for (FILE_INFO_BY_HANDLE_CLASS part = FileIdBothDirectoryRestartInfo;
         GetFileInformationByHandleEx(folder, part, &listed, sizeof listed); part = FileIdBothDirectoryInfo) {
        for (char* at = listed.Room;;) {
            const FILE_ID_BOTH_DIR_INFO& entry = *reinterpret_cast<FILE_ID_BOTH_DIR_INFO*>(at);
            const int nameLength = static_cast<int>(entry.FileNameLength / sizeof(wchar_t));
            const wchar_t* name = entry.FileName;
            if (name[0] != L'.' || !(nameLength == 1 || (nameLength == 2 && name[1] == L'.'))) {
                if (length + 1 + nameLength < static_cast<int>(TreePathSize)) {
                    path[length] = L'\\';
                    CopyMemory(path + length + 1, name, entry.FileNameLength);
                    path[length + 1 + nameLength] = L'\0';
                    left += RemoveItem(path, length + 1 + nameLength);
                } else {
                    left++;
                }
            }
            if (!entry.NextEntryOffset) break;
            at += entry.NextEntryOffset;
        }
    }
    path[length] = L'\0';
    return left;
}

// Removes the item at path (length characters), judged by the handle it is opened as: one not
// at that path is a link the system followed, and stays, untouched; a folder is emptied while
// held, then goes; anything else, links the system shows as links among them, goes itself.
// Counts what stays.
unsigned RemoveItem(wchar_t* path, int length) {
    HANDLE item = OpenItem(path, RemovalAccess);
    if (item == INVALID_HANDLE_VALUE) return 1;
    unsigned left = 1;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(item, &info) && IsAt(item, path)) {
        left = 0;
        if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
            FILE_ATTRIBUTE_DIRECTORY)
            left = EmptyFolder(item, path, length);
        left += !DeleteOnClose(item, info);
    }
    CloseHandle(item);
    return left;
}

// Removes the folder made and everything in it; counts what stays. Opened again to be deleted,
// it must be the folder made, where it was made, not a link or another folder put in its place.
unsigned RemoveMadeFolder() {
    HANDLE folder = OpenItem(TempFolderPath, RemovalAccess);
    if (folder == INVALID_HANDLE_VALUE) return 1;
    static wchar_t path[TreePathSize];
    BY_HANDLE_FILE_INFORMATION info;
    unsigned left = 1;
    const DWORD length = GetFinalPathNameByHandleW(folder, path, TreePathSize, FILE_NAME_NORMALIZED);
    if (length && length < TreePathSize && GetFileInformationByHandle(folder, &info) &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
            FILE_ATTRIBUTE_DIRECTORY &&
        info.dwVolumeSerialNumber == TempFolderIdentity.dwVolumeSerialNumber &&
        info.nFileIndexHigh == TempFolderIdentity.nFileIndexHigh &&
        info.nFileIndexLow == TempFolderIdentity.nFileIndexLow)
        left = EmptyFolder(folder, path, static_cast<int>(length)) + !DeleteOnClose(folder, info);
    CloseHandle(folder);
    return left;
}

}  // namespace

bool CreateTempFolder() {
    if (TempFolderPath[0]) return true;
    SECURITY_ATTRIBUTES access{sizeof access, nullptr, FALSE};
    if (RunsElevated() && !ConvertStringSecurityDescriptorToSecurityDescriptorW(
                              ElevatedFolderAccess, SDDL_REVISION_1, &access.lpSecurityDescriptor, nullptr))
        return false;
    bool taken = MakeNamedFolder(&access);
    DWORD error = GetLastError();
    LocalFree(access.lpSecurityDescriptor);
    if (taken) {
        taken = PinTempFolder() && TakeAsTargetFolder(TempFolderPath);
        error = GetLastError();
        if (!taken) RemoveTempFolder();
    }
    if (!taken) TempFolderPath[0] = L'\0';
    SetLastError(error);
    return taken;
}

unsigned RemoveTempFolder() {
    if (!TempFolderPath[0]) return 0;
    CloseHandle(TempFolderHandle);
    unsigned left = 1;
    for (int attempt = 0; attempt < RemovalAttempts && left; attempt++) {
        if (attempt) Sleep(RemovalPause);
        left = RemoveMadeFolder();
    }
    TempFolderPath[0] = L'\0';
    return left;
}
