// Drive, existence, link and folder-creation checks through the platform's calls.
#include "engine/file_system.h"
#include <windows.h>

bool IsValidDrive(const char* path) {
    const char root[] = {path[0], ':', '\\', '\0'};
    return GetDriveTypeA(root) > DRIVE_NO_ROOT_DIR;
}

bool PathExists(const char* path, unsigned* isFolder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    if (isFolder && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) *isFolder = FILE_ATTRIBUTE_DIRECTORY;
    FindClose(search);
    return true;
}

bool CreateFolder(const char* path) { return !CreateDirectoryA(path, nullptr); }

bool IsLink(const char* path) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return IsLinkTag(found.dwFileAttributes, found.dwReserved0);
}
