// Drive, existence, link and folder-creation checks, and the files and handles the engine opens, through the
// platform's calls.
#include "engine/file_system.h"
#include <windows.h>
#include <type_traits>

namespace {

// The platform's narrow and wide calls under one name each, for the forms below.
HANDLE FindFirst(const char* path, WIN32_FIND_DATAA* found) { return FindFirstFileA(path, found); }
HANDLE FindFirst(const wchar_t* path, WIN32_FIND_DATAW* found) { return FindFirstFileW(path, found); }
BOOL MakeFolder(const char* path) { return CreateDirectoryA(path, nullptr); }
BOOL MakeFolder(const wchar_t* path) { return CreateDirectoryW(path, nullptr); }
DWORD Attributes(const char* path) { return GetFileAttributesA(path); }
DWORD Attributes(const wchar_t* path) { return GetFileAttributesW(path); }

template <typename Char>
using FindData = typename std::conditional<sizeof(Char) == 1, WIN32_FIND_DATAA, WIN32_FIND_DATAW>::type;

// Attributes come without a search of the folder, which Wine makes a server round trip per
// entry of it; a reparse point's tag needs the search, and only it.
template <typename Char>
bool PathExistsOf(const Char* path, unsigned* isFolder) {
    const DWORD attributes = Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (isFolder && (attributes & FILE_ATTRIBUTE_DIRECTORY)) *isFolder = FILE_ATTRIBUTE_DIRECTORY;
    return true;
}

template <typename Char>
bool IsLinkOf(const Char* path) {
    const DWORD attributes = Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    FindData<Char> found;
    HANDLE search = FindFirst(path, &found);
    if (search == INVALID_HANDLE_VALUE) return IsLinkTag(attributes, 0);
    FindClose(search);
    return IsLinkTag(found.dwFileAttributes, found.dwReserved0);
}

}  // namespace

bool IsValidDrive(const char* path) {
    const char root[] = {path[0], ':', '\\', '\0'};
    return GetDriveTypeA(root) > DRIVE_NO_ROOT_DIR;
}
bool PathExists(const char* path, unsigned* isFolder) { return PathExistsOf(path, isFolder); }
bool PathExists(const wchar_t* path, unsigned* isFolder) { return PathExistsOf(path, isFolder); }
bool CreateFolder(const char* path) { return !MakeFolder(path); }
bool CreateFolder(const wchar_t* path) { return !MakeFolder(path); }
bool IsLink(const char* path) { return IsLinkOf(path); }
bool IsLink(const wchar_t* path) { return IsLinkOf(path); }

namespace {

// New files allow deletion through their handle, for a file that turns out to lie elsewhere and
// for a replacement that will not be used.
HANDLE CreateFileOf(const char* path) {
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}
HANDLE CreateFileOf(const wchar_t* path) {
    return CreateFileW(path, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}
HANDLE OpenFolderOf(const char* path, DWORD access) {
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}
HANDLE OpenFolderOf(const wchar_t* path, DWORD access) {
    return CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Handles fit in 32 bits on 64-bit Windows too, as the narrow calls' HFILE relies on.
int AsHfile(HANDLE file) {
    return file == INVALID_HANDLE_VALUE ? HFILE_ERROR : static_cast<int>(reinterpret_cast<INT_PTR>(file));
}

template <typename Char>
int CreateNewFileOf(const Char* path, bool* exists) {
    const int file = AsHfile(CreateFileOf(path));
    const DWORD error = GetLastError();
    *exists = file == HFILE_ERROR && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                                      Attributes(path) != INVALID_FILE_ATTRIBUTES);
    return file;
}

}  // namespace

int OpenForReading(const wchar_t* path, bool denyWrite) {
    const DWORD share = FILE_SHARE_READ | (denyWrite ? 0 : FILE_SHARE_WRITE);
    return AsHfile(CreateFileW(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

int CreateNewFile(const char* path, bool* exists) { return CreateNewFileOf(path, exists); }
int CreateNewFile(const wchar_t* path, bool* exists) { return CreateNewFileOf(path, exists); }

// Numbers from the clock on, as the platform's temporary names go, until one is free.
int CreateUniqueFile(const wchar_t* folder, wchar_t* name) {
    const int length = lstrlenW(folder);
    if (length > static_cast<int>(MAX_PATH) - 13) return HFILE_ERROR;
    lstrcpyW(name, folder);
    wchar_t* const end = name + length;
    lstrcpyW(end, L"\\~kv0000.tmp");
    const unsigned start = GetTickCount();
    for (unsigned n = 0; n < 0x10000; n++) {
        const unsigned number = (start + n) & 0xFFFF;
        if (number == 0) continue;
        for (int digit = 0; digit < 4; digit++) end[4 + digit] = L"0123456789ABCDEF"[(number >> (12 - 4 * digit)) & 0xF];
        const int file = AsHfile(CreateFileOf(name));
        if (file != HFILE_ERROR) return file;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return HFILE_ERROR;
    }
    return HFILE_ERROR;
}

bool IsWritableFile(const wchar_t* path) {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
}

namespace {

template <typename Char>
void* HoldFolderOf(const Char* path, bool made) {
    // Share modes bind only an open that asks to list, read, write or delete: attributes alone
    // would hold nothing.
    const HANDLE folder =
        OpenFolderOf(path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | (made ? DELETE : 0));
    return folder == INVALID_HANDLE_VALUE ? nullptr : folder;
}

}  // namespace

void* HoldFolder(const char* path, bool made) { return HoldFolderOf(path, made); }
void* HoldFolder(const wchar_t* path, bool made) { return HoldFolderOf(path, made); }
void CloseOpened(void* item) { CloseHandle(item); }

bool IsPlainFolder(void* item) {
    FILE_ATTRIBUTE_TAG_INFO found;
    return GetFileInformationByHandleEx(item, FileAttributeTagInfo, &found, sizeof found) &&
           (found.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsLinkTag(found.FileAttributes, found.ReparseTag);
}

// The name as opened, links followed: short names stay as the path gave them, which costs Wine
// half the normalised name's time; every final path compared comes from the same path's start.
bool FinalPathOf(void* item, wchar_t* path, unsigned size) {
    const DWORD length = GetFinalPathNameByHandleW(item, path, size, FILE_NAME_OPENED | VOLUME_NAME_DOS);
    if (length == 0 || length >= size) return false;
    if (path[length - 1] == L'\\') path[length - 1] = L'\0';
    return true;
}

void DeleteOpened(void* item) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    SetFileInformationByHandle(item, FileDispositionInfo, &disposition, sizeof disposition);
}

void* DuplicateOpened(void* file) {
    HANDLE copy;
    const HANDLE process = GetCurrentProcess();
    return DuplicateHandle(process, file, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS) ? copy : nullptr;
}

bool MoveOpenedOver(void* file, const wchar_t* to) {
    union {
        FILE_RENAME_INFO Info;
        unsigned char Bytes[sizeof(FILE_RENAME_INFO) + sizeof(wchar_t) * MAX_PATH];
    } rename{};
    const int length = lstrlenW(to);
    if (length >= static_cast<int>(MAX_PATH)) return false;
    rename.Info.ReplaceIfExists = TRUE;
    rename.Info.FileNameLength = static_cast<DWORD>(sizeof(wchar_t) * length);
    lstrcpyW(rename.Info.FileName, to);
    return SetFileInformationByHandle(file, FileRenameInfo, &rename, sizeof rename);
}
