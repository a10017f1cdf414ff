// Making and removing the temporary folder an image unzips into when it runs a program from there.
#include "engine/temp_folder.h"
#include <windows.h>
#include <ntsecapi.h>
#include "engine/target_path.h"

namespace {

constexpr unsigned TreePathSize = 1024;
constexpr int NameAttempts = 16;

wchar_t TempFolderPath[MAX_PATH];  // empty while none is made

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

// A link or junction goes as a folder's does on Windows, as a file's where the system keeps
// links as files (a symbolic link under Wine); what it leads to is never touched.
unsigned RemoveLink(const wchar_t* path) { return !RemoveDirectoryW(path) && !DeleteFileW(path); }

// Empties the folder at path (length characters, room for TreePathSize) and removes it; counts
// what stays. What FindFirstFileW reports as a reparse point is removed itself, never entered.
unsigned RemoveTree(wchar_t* path, int length) {
    unsigned left = 0;
    if (length + 3 >= static_cast<int>(TreePathSize)) return 1;
    lstrcpyW(path + length, L"\\*");
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path, &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const wchar_t* name = found.cFileName;
            if (name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'))) continue;
            const int nameLength = lstrlenW(name);
            if (length + 1 + nameLength >= static_cast<int>(TreePathSize)) {
                left++;
                continue;
            }
            path[length] = L'\\';
            lstrcpyW(path + length + 1, name);
            const DWORD attributes = found.dwFileAttributes;
            if (attributes & FILE_ATTRIBUTE_READONLY)
                SetFileAttributesW(path, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
            if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
                left += RemoveLink(path);
            else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
                left += RemoveTree(path, length + 1 + nameLength);
            else
                left += !DeleteFileW(path);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    path[length] = L'\0';
    return left + !RemoveDirectoryW(path);
}

}  // namespace

bool CreateTempFolder() {
    if (TempFolderPath[0]) return true;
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
        // Only a folder this call creates is taken: one that exists may be someone else's.
        if (CreateDirectoryW(TempFolderPath, nullptr)) {
            if (TakeAsTargetFolder(TempFolderPath)) return true;
            const DWORD error = GetLastError();
            RemoveTempFolder();
            SetLastError(error);
            return false;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    TempFolderPath[0] = L'\0';
    return false;
}

unsigned RemoveTempFolder() {
    if (!TempFolderPath[0]) return 0;
    static wchar_t path[TreePathSize];
    lstrcpyW(path, TempFolderPath);
    TempFolderPath[0] = L'\0';
    // Replaced by a link while the program ran: the link goes, not what it leads to.
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return RemoveLink(path);
    return RemoveTree(path, lstrlenW(path));
}
