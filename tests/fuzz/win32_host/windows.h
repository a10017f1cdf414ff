// The platform calls the archive walk makes, declared for the host: the walk fuzzer builds the
// engine's own sources against these and serves them from memory (walk_doubles.cpp).
#pragma once
#include <cstdint>
#include <cstring>
#include "tests/support/local_memory.h"

using BYTE = unsigned char;
using BOOLEAN = unsigned char;
using WCHAR = wchar_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using UINT = unsigned;
using BOOL = int;
using INT_PTR = intptr_t;
using HFILE = int;
using LPCCH = const char*;
using LPCSTR = const char*;
using LPSTR = char*;
using LPCWSTR = const wchar_t*;
using LPWSTR = wchar_t*;
using HANDLE = void*;
using HGLOBAL = void*;
using SIZE_T = size_t;
using HWND = struct HWND__*;
using HINSTANCE = struct HINSTANCE__*;
using HMODULE = HINSTANCE;
using HFONT = struct HFONT__*;
using HCURSOR = struct HCURSOR__*;
using FARPROC = intptr_t (*)();
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LCID = DWORD;
struct RECT;

struct FILETIME {
    DWORD dwLowDateTime, dwHighDateTime;
};
enum FILE_INFO_BY_HANDLE_CLASS { FileRenameInfo = 3, FileDispositionInfo = 4, FileAttributeTagInfo = 9 };
struct FILE_RENAME_INFO {
    BOOLEAN ReplaceIfExists;
    HANDLE RootDirectory;
    DWORD FileNameLength;
    WCHAR FileName[1];
};
struct FILE_DISPOSITION_INFO {
    BOOLEAN DeleteFile;
};
struct FILE_ATTRIBUTE_TAG_INFO {
    DWORD FileAttributes;
    DWORD ReparseTag;
};
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    DWORD dwReserved0;  // the reparse tag
    char cFileName[260];
};
struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    DWORD dwReserved0;
    wchar_t cFileName[260];
};

constexpr BOOL FALSE = 0, TRUE = 1;
constexpr HFILE HFILE_ERROR = -1;
constexpr DWORD NO_ERROR = 0, FILE_BEGIN = 0, FILE_CURRENT = 1, FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF, INVALID_FILE_SIZE = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 1, FILE_ATTRIBUTE_DIRECTORY = 0x10, FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr DWORD GENERIC_READ = 0x80000000, GENERIC_WRITE = 0x40000000, DELETE = 0x10000, FILE_READ_ATTRIBUTES = 0x80,
                FILE_LIST_DIRECTORY = 0x1;
constexpr DWORD FILE_SHARE_READ = 1, FILE_SHARE_WRITE = 2;
constexpr DWORD CREATE_NEW = 1, OPEN_EXISTING = 3, FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000, FILE_FLAG_OPEN_REPARSE_POINT = 0x00200000;
constexpr DWORD DUPLICATE_SAME_ACCESS = 2, FILE_NAME_OPENED = 8, VOLUME_NAME_DOS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2, ERROR_PATH_NOT_FOUND = 3, ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_SHARING_VIOLATION = 32, ERROR_FILE_EXISTS = 80, ERROR_BUFFER_OVERFLOW = 111;
constexpr DWORD ERROR_ALREADY_EXISTS = 183, ERROR_DIRECTORY = 267;
constexpr UINT GMEM_FIXED = 0;
constexpr unsigned MAX_PATH = 260;
constexpr UINT CP_ACP = 0, CP_UTF8 = 65001;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;
constexpr UINT WM_USER = 0x400;
constexpr UINT MB_OK = 0, MB_OKCANCEL = 1, MB_ABORTRETRYIGNORE = 2, MB_YESNOCANCEL = 3, MB_ICONERROR = 0x10,
               MB_ICONQUESTION = 0x20;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDIGNORE = 5, IDYES = 6, IDNO = 7;
constexpr LCID LOCALE_INVARIANT = 0x7F;
constexpr DWORD NORM_IGNORECASE = 1;
constexpr int CSTR_LESS_THAN = 1, CSTR_EQUAL = 2, CSTR_GREATER_THAN = 3;
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define CopyMemory(d, s, n) std::memcpy((d), (s), (n))

// Files: the archive is handle 1; written files get handles from 2.
UINT _lread(HFILE file, void* buffer, UINT count);
UINT _lwrite(HFILE file, LPCCH buffer, UINT count);
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, void* security, DWORD disposition, DWORD attributes,
                   HANDLE model);
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, void* security, DWORD disposition, DWORD attributes,
                   HANDLE model);
HFILE _lclose(HFILE file);
// Folders open from 2 too, with FILE_FLAG_BACKUP_SEMANTICS; handles of either kind close here.
BOOL CloseHandle(HANDLE item);
HANDLE GetCurrentProcess();
BOOL DuplicateHandle(HANDLE fromProcess, HANDLE from, HANDLE toProcess, HANDLE* to, DWORD access, BOOL inherit,
                     DWORD options);
BOOL GetFileInformationByHandleEx(HANDLE item, FILE_INFO_BY_HANDLE_CLASS kind, void* information, DWORD size);
BOOL SetFileInformationByHandle(HANDLE item, FILE_INFO_BY_HANDLE_CLASS kind, void* information, DWORD size);
DWORD GetFinalPathNameByHandleW(HANDLE item, LPWSTR path, DWORD size, DWORD flags);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* high, DWORD origin);
DWORD GetFileSize(HANDLE file, DWORD* high);
BOOL SetFileTime(HANDLE file, const FILETIME* created, const FILETIME* accessed, const FILETIME* written);
BOOL DosDateTimeToFileTime(WORD date, WORD time, FILETIME* out);
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);
DWORD GetLastError();
void SetLastError(DWORD code);
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalFree(HGLOBAL block);

// Folders and paths.
HANDLE FindFirstFileA(LPCSTR path, WIN32_FIND_DATAA* found);
BOOL FindClose(HANDLE search);
DWORD GetFileAttributesA(LPCSTR path);
DWORD GetFileAttributesW(LPCWSTR path);
BOOL CreateDirectoryA(LPCSTR path, void* security);
UINT GetDriveTypeA(LPCSTR root);
DWORD GetFullPathNameA(LPCSTR path, DWORD size, LPSTR out, LPSTR* filePart);
HANDLE FindFirstFileW(LPCWSTR path, WIN32_FIND_DATAW* found);
BOOL CreateDirectoryW(LPCWSTR path, void* security);
DWORD GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR out, LPWSTR* filePart);
int CompareStringA(LCID locale, DWORD flags, LPCSTR a, int aLength, LPCSTR b, int bLength);

// Text.
BOOL IsDBCSLeadByte(BYTE c);
LPSTR CharNextA(LPCSTR p);
int lstrlenA(LPCSTR s);
LPSTR lstrcpyA(LPSTR to, LPCSTR from);
LPSTR lstrcpynA(LPSTR to, LPCSTR from, int size);
LPSTR lstrcatA(LPSTR to, LPCSTR from);
int lstrcmpiA(LPCSTR a, LPCSTR b);
int wsprintfA(LPSTR out, LPCSTR format, ...);
// Wide strings hold UTF-16 units, one to a wchar_t; the ANSI code page is ISO 8859-1.
int lstrlenW(LPCWSTR s);
LPWSTR lstrcpyW(LPWSTR to, LPCWSTR from);
LPWSTR lstrcpynW(LPWSTR to, LPCWSTR from, int size);
LPWSTR lstrcatW(LPWSTR to, LPCWSTR from);
UINT GetACP();
int MultiByteToWideChar(UINT page, DWORD flags, LPCSTR text, int length, LPWSTR out, int size);
int WideCharToMultiByte(UINT page, DWORD flags, LPCWSTR text, int length, LPSTR out, int size, LPCSTR fallback,
                        BOOL* usedFallback);

// Windows: a run without a dialog.
HWND GetDlgItem(HWND dialog, int id);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM w, LPARAM l);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND window);
HCURSOR SetCursor(HCURSOR cursor);
DWORD GetTickCount();
[[noreturn]] void ExitProcess(UINT code);
