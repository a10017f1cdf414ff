// Drive, existence, link and folder-creation checks through the platform's calls.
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

HANDLE CreateFileOf(const char* path, DWORD disposition) {
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}
HANDLE CreateFileOf(const wchar_t* path, DWORD disposition) {
    return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}
UINT TempFileName(const char* folder, char* name) { return GetTempFileNameA(folder, "~kv", 0, name); }
UINT TempFileName(const wchar_t* folder, wchar_t* name) { return GetTempFileNameW(folder, L"~kv", 0, name); }

// Handles fit in 32 bits on 64-bit Windows too, as the narrow calls' HFILE relies on.
int AsHfile(HANDLE file) {
    return file == INVALID_HANDLE_VALUE ? HFILE_ERROR : static_cast<int>(reinterpret_cast<INT_PTR>(file));
}

template <typename Char>
int CreateNewFileOf(const Char* path, bool* exists) {
    const int file = AsHfile(CreateFileOf(path, CREATE_NEW));
    const DWORD error = GetLastError();
    *exists = file == HFILE_ERROR && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                                      Attributes(path) != INVALID_FILE_ATTRIBUTES);
    return file;
}

template <typename Char>
bool IsWritableFileOf(const Char* path) {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
}

}  // namespace

int OpenForReading(const wchar_t* path, bool denyWrite) {
    const DWORD share = FILE_SHARE_READ | (denyWrite ? 0 : FILE_SHARE_WRITE);
    return AsHfile(CreateFileW(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

int CreateNewFile(const char* path, bool* exists) { return CreateNewFileOf(path, exists); }
int CreateNewFile(const wchar_t* path, bool* exists) { return CreateNewFileOf(path, exists); }
bool CreateUniqueFile(const char* folder, char* name) { return TempFileName(folder, name) != 0; }
bool CreateUniqueFile(const wchar_t* folder, wchar_t* name) { return TempFileName(folder, name) != 0; }
int OpenEmptiedFile(const char* path) { return AsHfile(CreateFileOf(path, TRUNCATE_EXISTING)); }
int OpenEmptiedFile(const wchar_t* path) { return AsHfile(CreateFileOf(path, TRUNCATE_EXISTING)); }
bool IsWritableFile(const char* path) { return IsWritableFileOf(path); }
bool IsWritableFile(const wchar_t* path) { return IsWritableFileOf(path); }
bool MoveOverFile(const char* from, const char* to) { return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING); }
bool MoveOverFile(const wchar_t* from, const wchar_t* to) { return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING); }
void RemoveFile(const char* path) { DeleteFileA(path); }
void RemoveFile(const wchar_t* path) { DeleteFileW(path); }
