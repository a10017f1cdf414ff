// Drive, existence, link and folder-creation checks through the platform's calls.
#include "engine/file_system.h"
#include <windows.h>
#include <type_traits>

namespace {

// The platform's narrow and wide calls under one name each, for the forms below.
HANDLE FindFirst(const char* path, WIN32_FIND_DATAA* found) { return FindFirstFileA(path, found); }
HANDLE FindFirst(const wchar_t* path, WIN32_FIND_DATAW* found) { return FindFirstFileW(path, found); }
UINT DriveType(const char* root) { return GetDriveTypeA(root); }
UINT DriveType(const wchar_t* root) { return GetDriveTypeW(root); }
BOOL MakeFolder(const char* path) { return CreateDirectoryA(path, nullptr); }
BOOL MakeFolder(const wchar_t* path) { return CreateDirectoryW(path, nullptr); }

template <typename Char>
using FindData = typename std::conditional<sizeof(Char) == 1, WIN32_FIND_DATAA, WIN32_FIND_DATAW>::type;

template <typename Char>
bool IsValidDriveOf(const Char* path) {
    const Char root[] = {path[0], ':', '\\', '\0'};
    return DriveType(root) > DRIVE_NO_ROOT_DIR;
}

template <typename Char>
bool PathExistsOf(const Char* path, unsigned* isFolder) {
    FindData<Char> found;
    HANDLE search = FindFirst(path, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    if (isFolder && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) *isFolder = FILE_ATTRIBUTE_DIRECTORY;
    FindClose(search);
    return true;
}

template <typename Char>
bool IsLinkOf(const Char* path) {
    FindData<Char> found;
    HANDLE search = FindFirst(path, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return IsLinkTag(found.dwFileAttributes, found.dwReserved0);
}

}  // namespace

bool IsValidDrive(const char* path) { return IsValidDriveOf(path); }
bool IsValidDrive(const wchar_t* path) { return IsValidDriveOf(path); }
bool PathExists(const char* path, unsigned* isFolder) { return PathExistsOf(path, isFolder); }
bool PathExists(const wchar_t* path, unsigned* isFolder) { return PathExistsOf(path, isFolder); }
bool CreateFolder(const char* path) { return !MakeFolder(path); }
bool CreateFolder(const wchar_t* path) { return !MakeFolder(path); }
bool IsLink(const char* path) { return IsLinkOf(path); }
bool IsLink(const wchar_t* path) { return IsLinkOf(path); }

int CreateNewFile(const wchar_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Handles fit in 32 bits on 64-bit Windows too, as the narrow call's HFILE relies on.
    return file == INVALID_HANDLE_VALUE ? HFILE_ERROR : static_cast<int>(reinterpret_cast<INT_PTR>(file));
}
