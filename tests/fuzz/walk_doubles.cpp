// Doubles of the platform calls the archive walk makes, over WalkWorld, and the checks that a
// write stays in the target folder and belongs to an entry of the central directory, and that a
// run leaves neither temporary files nor a half-replaced old file behind.
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <windows.h>
#include <zlib.h>
#include "engine/run_program.h"
#include "engine/spanned_volumes.h"
#include "engine/utf8_name.h"
#include "runtime/abort_poll.h"
#include "runtime/console_line.h"
#include "runtime/message_box.h"
#include "tests/fuzz/walk_world.h"

WalkWorld World;

bool Spanned, SpannedVolumesExe;
uint16_t CurrentDisk, VolumeLabelDisk;

namespace {

[[noreturn]] void Finding(const char* what, const std::string& path) {
    std::fprintf(stderr, "walk fuzz: %s: %s (local header at %llu)\n", what, path.c_str(),
                 static_cast<unsigned long long>(World.EntryAt));
    std::abort();
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// What the platform makes of a path: absolute, "." and ".." resolved, separators unified.
// The program's current folder is C:\CUR, as start-up makes the program's folder current.
std::string FullPath(const std::string& path) {
    std::string drive = "C:", rest = path;
    if (rest.size() >= 2 && IsSeparator(rest[0]) && IsSeparator(rest[1])) {
        drive = "\\\\";
        rest = rest.substr(2);
    } else if (rest.size() >= 2 && rest[1] == ':') {
        drive = Upper(rest.substr(0, 2));
        rest = rest.substr(2);
        if (rest.empty() || !IsSeparator(rest[0])) rest = (drive == "C:" ? "\\CUR\\" : "\\") + rest;
    } else if (rest.empty() || !IsSeparator(rest[0])) {
        rest = "\\CUR\\" + rest;
    }
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i <= rest.size(); i++) {
        if (i == rest.size() || IsSeparator(rest[i])) {
            if (part == "..") {
                if (!parts.empty()) parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part += rest[i];
        }
    }
    std::string full = drive == "\\\\" ? "\\" : drive;
    for (const std::string& p : parts) full += "\\" + p;
    return full == drive ? drive + "\\" : full;
}

std::string Key(const char* path) {
    std::string full = Upper(FullPath(path));
    if (full.size() > 3 && full.back() == '\\') full.pop_back();
    return full;
}

std::string Parent(const std::string& key) {
    const size_t cut = key.rfind('\\');
    return cut == std::string::npos || cut < 3 ? key.substr(0, 3) : key.substr(0, cut);
}

// Every file or folder an entry makes lies below the target and, in an archive as the builder
// writes it, comes from a local header that the central directory lists.
void CheckWrite(const std::string& key, const char* what) {
    const std::string root = Upper(TargetRoot) + "\\";
    if (key.compare(0, root.size(), root) != 0) Finding(what, key + " lies outside the target folder");
    if (World.CheckListed && !World.Listed.count(World.EntryAt)) Finding(what, key + " comes from an unlisted entry");
}

uint32_t Le32(const std::vector<unsigned char>& b, uint64_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}

// Sets the error a failed call leaves, and returns the failure.
BOOL Fail(DWORD error) {
    World.LastError = error;
    return FALSE;
}

// What a call finds missing: the item, or already the folder it would be in.
DWORD NotFound(const std::string& key) {
    return World.Folders.count(Parent(key)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

bool IsOpen(const std::string& key) {
    for (const auto& open : World.Open)
        if (open.second == key) return true;
    return false;
}

HANDLE AsHandle(int file) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(file)); }
int AsNumber(HANDLE item) { return static_cast<int>(reinterpret_cast<intptr_t>(item)); }

// The engine creates files only to write them, and new ones. Its handles share reading and
// writing, not deleting, so an open file can be neither moved nor deleted by its path.
HANDLE OpenForWriting(const std::string& path, DWORD disposition) {
    if (disposition != CREATE_NEW) std::abort();  // the walk opens nothing else
    const std::string key = Key(path.c_str());
    CheckWrite(key, "file");
    DWORD error = NO_ERROR;
    if (!World.Folders.count(Parent(key)))
        error = ERROR_PATH_NOT_FOUND;
    else if (World.Folders.count(key) || World.Files.count(key))
        error = ERROR_FILE_EXISTS;
    if (error != NO_ERROR) {
        Fail(error);
        return INVALID_HANDLE_VALUE;
    }
    WalkFile file;
    file.WrittenBy = World.EntryAt;
    World.Files[key] = file;
    World.Open[World.NextHandle] = key;
    World.LastError = NO_ERROR;
    return AsHandle(World.NextHandle++);
}

// A UTF-16 path as the UTF-8 the host's file system keeps, where the checks above read it.
std::string Narrow(LPCWSTR path) {
    std::string utf8;
    for (; *path; path++) {
        uint32_t c = static_cast<uint32_t>(*path);
        if (c >= 0xD800 && c <= 0xDBFF && path[1] >= 0xDC00 && path[1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(*++path) - 0xDC00);
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            const int more = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
            utf8 += static_cast<char>((0xF00 >> more) | (c >> (6 * more)));
            for (int k = more - 1; k >= 0; k--) utf8 += static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3F));
        }
    }
    return utf8;
}

// A narrow path as the platform takes it: from the ANSI code page, ISO 8859-1 here, to the same
// UTF-8 a wide call's path becomes, so that both forms of call name one file alike.
std::string FromAnsi(const char* path) {
    std::wstring wide;
    for (; *path; path++) wide += static_cast<wchar_t>(static_cast<unsigned char>(*path));
    return Narrow(wide.c_str());
}

DWORD AttributesAt(const std::string& path) {
    const std::string key = Key(path.c_str());
    if (World.Folders.count(key)) return FILE_ATTRIBUTE_DIRECTORY;
    if (World.Files.count(key)) return FILE_ATTRIBUTE_ARCHIVE;
    Fail(NotFound(key));
    return INVALID_FILE_ATTRIBUTES;
}

BOOL MakeFolderAt(const std::string& path) {
    const std::string key = Key(path.c_str());
    if (World.Folders.count(key) || World.Files.count(key) || !World.Folders.count(Parent(key))) return FALSE;
    CheckWrite(key, "folder");
    World.Folders.insert(key);
    return TRUE;
}

// Folders are opened only to be held, and only existing ones.
HANDLE OpenFolder(const std::string& path, DWORD disposition) {
    if (disposition != OPEN_EXISTING) std::abort();
    const std::string key = Key(path.c_str());
    if (!World.Folders.count(key)) {
        Fail(World.Files.count(key) ? ERROR_ACCESS_DENIED : NotFound(key));
        return INVALID_HANDLE_VALUE;
    }
    World.OpenFolders[World.NextHandle] = key;
    World.LastError = NO_ERROR;
    return AsHandle(World.NextHandle++);
}

// What a handle opened: a file or a folder; the walk passes no other.
const std::string& OpenedKey(HANDLE item) {
    const auto file = World.Open.find(AsNumber(item));
    if (file != World.Open.end()) return file->second;
    const auto folder = World.OpenFolders.find(AsNumber(item));
    if (folder == World.OpenFolders.end()) std::abort();
    return folder->second;
}

// A file deleted through its handle goes with the last handle to it. The engine deletes only the
// replacements it made: in this world no folder is a link, so no file or folder lies elsewhere.
void CloseFile(int file) {
    const auto open = World.Open.find(file);
    if (open == World.Open.end()) std::abort();
    const std::string key = open->second;
    World.Open.erase(open);
    if (!World.Doomed.count(key) || IsOpen(key)) return;
    World.Doomed.erase(key);
    World.Files.erase(key);
    World.Temporary.erase(key);
}

// A move through the handle: the file opened, whatever its name, to the path given.
BOOL MoveOpened(HANDLE item, const FILE_RENAME_INFO& rename) {
    const std::string source = OpenedKey(item);
    if (World.OpenFolders.count(AsNumber(item))) Finding("moved folder", source + " is no file the walk makes");
    const std::string target = Key(Narrow(rename.FileName).c_str());
    CheckWrite(target, "moved file");
    if (source == target) return TRUE;
    if (World.Folders.count(target)) return Fail(ERROR_ACCESS_DENIED);
    if (!World.Folders.count(Parent(target))) return Fail(ERROR_PATH_NOT_FOUND);
    if (World.Files.count(target)) {
        if (!rename.ReplaceIfExists) return Fail(ERROR_ALREADY_EXISTS);
        if (IsOpen(target)) return Fail(ERROR_ACCESS_DENIED);
    }
    World.Files[target] = World.Files[source];
    World.Files.erase(source);
    for (auto& open : World.Open)
        if (open.second == source) open.second = target;
    World.Temporary.erase(source);
    if (World.Doomed.erase(source)) World.Doomed.insert(target);
    return TRUE;
}

}  // namespace

std::string PathKey(const std::string& path) { return Key(path.c_str()); }
std::string AnsiPathKey(const std::string& path) { return Key(FromAnsi(path.c_str()).c_str()); }

void ResetWorld(const std::vector<unsigned char>& archive) {
    const bool doubleByte = World.DoubleByte;
    World = WalkWorld{};
    World.DoubleByte = doubleByte;
    World.Archive = archive;
    World.Folders = {"C:\\", Upper(TargetRoot)};
}

void AddOldFile(const std::string& name) {
    const std::string key = Key((std::string(TargetRoot) + "\\" + name).c_str());
    for (std::string folder = Parent(key); folder.size() > sizeof TargetRoot - 1; folder = Parent(folder))
        World.Folders.insert(folder);
    WalkFile file;
    file.Size = OldFileSize;
    file.Old = true;
    World.Files[key] = file;
    World.OldFile = key;
}

void CheckRunEnd() {
    if (!World.Open.empty()) Finding("open file", World.Open.begin()->second + " is still open after the run");
    if (!World.OpenFolders.empty())
        Finding("open folder", World.OpenFolders.begin()->second + " is still held after the run");
    for (const std::string& key : World.Temporary)
        if (World.Files.count(key)) Finding("temporary file", key + " is left after the run");
    if (World.OldFile.empty()) return;
    const auto old = World.Files.find(World.OldFile);
    if (old == World.Files.end()) Finding("old file", World.OldFile + " is gone");
    const WalkFile& file = old->second;
    if (file.Old) return;
    // Replaced: by the bytes of an entry whose CRC they matched, not by a part of them.
    const uint64_t at = file.WrittenBy;
    if (at != UINT64_MAX && at + 18 <= World.Archive.size() && file.Crc == Le32(World.Archive, at + 14)) return;
    Finding("old file", World.OldFile + " is neither as it was nor an entry's whole data");
}

UINT _lread(HFILE file, void* buffer, UINT count) {
    if (file != ArchiveHandle) std::abort();
    const uint64_t size = World.Archive.size();
    const uint64_t got = World.Position >= size ? 0 : std::min<uint64_t>(count, size - World.Position);
    if (got) std::memcpy(buffer, &World.Archive[World.Position], got);
    // A local header is its signature, then its 26-byte body.
    if (got == 4 && std::memcmp(buffer, "PK\3\4", 4) == 0) World.SignatureAt = World.Position;
    if (got == 26 && World.SignatureAt + 4 == World.Position) World.EntryAt = World.SignatureAt;
    World.Position += got;
    return static_cast<UINT>(got);
}

UINT _lwrite(HFILE file, LPCCH buffer, UINT count) {
    auto open = World.Open.find(file);
    if (open == World.Open.end()) std::abort();
    WalkFile& written = World.Files[open->second];
    written.Size += count;
    written.Crc = static_cast<uint32_t>(crc32(written.Crc, reinterpret_cast<const Bytef*>(buffer), count));
    return count;
}

HANDLE CreateFileA(LPCSTR path, DWORD, DWORD, void*, DWORD disposition, DWORD flags, HANDLE) {
    return flags & FILE_FLAG_BACKUP_SEMANTICS ? OpenFolder(FromAnsi(path), disposition)
                                              : OpenForWriting(FromAnsi(path), disposition);
}
HANDLE CreateFileW(LPCWSTR path, DWORD, DWORD, void*, DWORD disposition, DWORD flags, HANDLE) {
    return flags & FILE_FLAG_BACKUP_SEMANTICS ? OpenFolder(Narrow(path), disposition)
                                              : OpenForWriting(Narrow(path), disposition);
}

HFILE _lclose(HFILE file) {
    if (file != ArchiveHandle) CloseFile(file);
    return 0;
}

BOOL CloseHandle(HANDLE item) {
    if (!World.OpenFolders.erase(AsNumber(item))) CloseFile(AsNumber(item));
    return TRUE;
}

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

// The engine takes a second handle only to a replacement, which it moves or deletes through it.
BOOL DuplicateHandle(HANDLE, HANDLE from, HANDLE, HANDLE* to, DWORD, BOOL, DWORD options) {
    const auto open = World.Open.find(AsNumber(from));
    if (open == World.Open.end() || options != DUPLICATE_SAME_ACCESS) std::abort();
    World.Temporary.insert(open->second);
    World.Open[World.NextHandle] = open->second;
    *to = AsHandle(World.NextHandle++);
    return TRUE;
}

BOOL GetFileInformationByHandleEx(HANDLE item, FILE_INFO_BY_HANDLE_CLASS kind, void* information, DWORD size) {
    if (kind != FileAttributeTagInfo || size != sizeof(FILE_ATTRIBUTE_TAG_INFO)) std::abort();
    const bool folder = World.Folders.count(OpenedKey(item)) != 0;
    *static_cast<FILE_ATTRIBUTE_TAG_INFO*>(information) = {folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE, 0};
    return TRUE;
}

BOOL SetFileInformationByHandle(HANDLE item, FILE_INFO_BY_HANDLE_CLASS kind, void* information, DWORD) {
    if (kind == FileRenameInfo) return MoveOpened(item, *static_cast<FILE_RENAME_INFO*>(information));
    if (kind != FileDispositionInfo) std::abort();
    const std::string key = OpenedKey(item);
    if (!static_cast<FILE_DISPOSITION_INFO*>(information)->DeleteFile) return TRUE;
    if (!World.Temporary.count(key)) Finding("deleted item", key + " is no temporary file of the run");
    World.Doomed.insert(key);
    return TRUE;
}

// The full path the handle was opened at, each byte of its key one unit: nothing here is a link.
DWORD GetFinalPathNameByHandleW(HANDLE item, LPWSTR path, DWORD size, DWORD flags) {
    if (flags != (FILE_NAME_OPENED | VOLUME_NAME_DOS)) std::abort();
    const std::string final = "\\\\?\\" + OpenedKey(item);
    if (final.size() >= size) return static_cast<DWORD>(final.size() + 1);
    for (size_t i = 0; i <= final.size(); i++) path[i] = static_cast<unsigned char>(final.c_str()[i]);
    return static_cast<DWORD>(final.size());
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* high, DWORD origin) {
    if (reinterpret_cast<intptr_t>(file) != ArchiveHandle) std::abort();
    int64_t move = high ? static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(*high)) << 32 |
                                               static_cast<uint32_t>(distance))
                        : distance;
    const int64_t base = origin == FILE_BEGIN ? 0 : origin == FILE_CURRENT ? static_cast<int64_t>(World.Position)
                                                                            : static_cast<int64_t>(World.Archive.size());
    const int64_t target = base + move;
    if (target < 0) {
        World.LastError = 131;  // a negative seek
        return INVALID_SET_FILE_POINTER;
    }
    World.Position = static_cast<uint64_t>(target);
    if (high) *high = static_cast<LONG>(World.Position >> 32);
    return static_cast<DWORD>(World.Position);
}

DWORD GetFileSize(HANDLE file, DWORD* high) {
    if (reinterpret_cast<intptr_t>(file) != ArchiveHandle) std::abort();
    if (high) *high = static_cast<DWORD>(static_cast<uint64_t>(World.Archive.size()) >> 32);
    return static_cast<DWORD>(World.Archive.size());
}

BOOL SetFileTime(HANDLE, const FILETIME*, const FILETIME*, const FILETIME*) { return TRUE; }
BOOL DosDateTimeToFileTime(WORD date, WORD time, FILETIME* out) {
    *out = {static_cast<DWORD>(date) << 16 | time, 0};
    return TRUE;
}
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc) {
    *utc = *local;
    return TRUE;
}
DWORD GetLastError() { return World.LastError; }
void SetLastError(DWORD code) { World.LastError = code; }

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (flags != GMEM_FIXED) std::abort();  // the engine asks for nothing else
    return std::malloc(bytes);
}
HGLOBAL GlobalFree(HGLOBAL block) {
    std::free(block);
    return nullptr;
}

HANDLE FindFirstFileA(LPCSTR path, WIN32_FIND_DATAA* found) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return INVALID_HANDLE_VALUE;
    found->dwFileAttributes = attributes;
    found->dwReserved0 = 0;
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(7));
}
BOOL FindClose(HANDLE) { return TRUE; }

DWORD GetFileAttributesA(LPCSTR path) { return AttributesAt(FromAnsi(path)); }
DWORD GetFileAttributesW(LPCWSTR path) { return AttributesAt(Narrow(path)); }

BOOL CreateDirectoryA(LPCSTR path, void*) { return MakeFolderAt(FromAnsi(path)); }

UINT GetDriveTypeA(LPCSTR root) { return std::toupper(static_cast<unsigned char>(root[0])) == 'C' ? 3 : DRIVE_NO_ROOT_DIR; }

DWORD GetFullPathNameA(LPCSTR path, DWORD size, LPSTR out, LPSTR* filePart) {
    const std::string full = FullPath(path);
    if (full.size() >= size) return static_cast<DWORD>(full.size() + 1);
    std::memcpy(out, full.c_str(), full.size() + 1);
    if (filePart) *filePart = out + full.rfind('\\') + 1;
    return static_cast<DWORD>(full.size());
}

HANDLE FindFirstFileW(LPCWSTR path, WIN32_FIND_DATAW* found) {
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return INVALID_HANDLE_VALUE;
    found->dwFileAttributes = attributes;
    found->dwReserved0 = 0;
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(7));
}
BOOL CreateDirectoryW(LPCWSTR path, void*) { return MakeFolderAt(Narrow(path)); }

// Paths here are ASCII up to the entry's name, which FullPath leaves as it is.
DWORD GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR out, LPWSTR*) {
    const std::string full = FullPath(Narrow(path));
    std::vector<wchar_t> wide(full.size() + 1);
    const int units = MultiByteToWideChar(CP_UTF8, 0, full.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    if (static_cast<DWORD>(units) > size) return static_cast<DWORD>(units);
    std::memcpy(out, wide.data(), sizeof(wchar_t) * static_cast<size_t>(units));
    return static_cast<DWORD>(units - 1);
}

int CompareStringA(LCID, DWORD, LPCSTR a, int aLength, LPCSTR b, int bLength) {
    const std::string x = Upper(std::string(a, aLength < 0 ? std::strlen(a) : aLength));
    const std::string y = Upper(std::string(b, bLength < 0 ? std::strlen(b) : bLength));
    return x < y ? CSTR_LESS_THAN : x == y ? CSTR_EQUAL : CSTR_GREATER_THAN;
}

BOOL IsDBCSLeadByte(BYTE c) { return World.DoubleByte && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)); }
LPSTR CharNextA(LPCSTR p) {
    if (!*p) return const_cast<LPSTR>(p);
    return const_cast<LPSTR>(IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] ? p + 2 : p + 1);
}
int lstrlenA(LPCSTR s) { return static_cast<int>(std::strlen(s)); }
LPSTR lstrcpyA(LPSTR to, LPCSTR from) { return std::strcpy(to, from); }
LPSTR lstrcpynA(LPSTR to, LPCSTR from, int size) {
    if (size <= 0) return to;
    std::strncpy(to, from, static_cast<size_t>(size - 1));
    to[size - 1] = '\0';
    return to;
}
LPSTR lstrcatA(LPSTR to, LPCSTR from) { return std::strcat(to, from); }
int lstrcmpiA(LPCSTR a, LPCSTR b) { return CompareStringA(0, 0, a, -1, b, -1) - CSTR_EQUAL; }

int lstrlenW(LPCWSTR s) {
    int n = 0;
    while (s[n]) n++;
    return n;
}
LPWSTR lstrcpyW(LPWSTR to, LPCWSTR from) {
    std::memcpy(to, from, sizeof(wchar_t) * static_cast<size_t>(lstrlenW(from) + 1));
    return to;
}
LPWSTR lstrcpynW(LPWSTR to, LPCWSTR from, int size) {
    if (size <= 0) return to;
    int i = 0;
    for (; i < size - 1 && from[i]; i++) to[i] = from[i];
    to[i] = L'\0';
    return to;
}
LPWSTR lstrcatW(LPWSTR to, LPCWSTR from) {
    lstrcpyW(to + lstrlenW(to), from);
    return to;
}
UINT GetACP() { return 1252; }

// CP_UTF8 decodes strictly, as the engine does; the ANSI code page maps bytes to themselves.
int MultiByteToWideChar(UINT page, DWORD, LPCSTR text, int length, LPWSTR out, int size) {
    const size_t bytes = length < 0 ? std::strlen(text) + 1 : static_cast<size_t>(length);
    int units = 0;
    if (page == CP_UTF8) {
        units = DecodeUtf8Name(text, bytes, out, static_cast<size_t>(size));
        return units < 0 || units > size ? 0 : units;
    }
    if (bytes > static_cast<size_t>(size)) return 0;
    for (; static_cast<size_t>(units) < bytes; units++) out[units] = static_cast<unsigned char>(text[units]);
    return units;
}

// What ISO 8859-1 lacks becomes the fallback.
int WideCharToMultiByte(UINT, DWORD, LPCWSTR text, int length, LPSTR out, int size, LPCSTR fallback, BOOL*) {
    const size_t units = length < 0 ? static_cast<size_t>(lstrlenW(text)) + 1 : static_cast<size_t>(length);
    if (units > static_cast<size_t>(size)) return 0;
    for (size_t i = 0; i < units; i++) out[i] = text[i] < 0x100 ? static_cast<char>(text[i]) : *fallback;
    return static_cast<int>(units);
}

// The platform's formatter writes at most 1024 bytes, and its "l" size is 32 bits.
int wsprintfA(LPSTR out, LPCSTR format, ...) {
    std::string host;
    for (const char* p = format; *p; p++) {
        host += *p;
        if (*p != '%') continue;
        while (p[1] && std::strchr("-+ #0123456789.", p[1])) host += *++p;
        if (p[1] == 'l') p++;
    }
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(out, 1024, host.c_str(), args);
    va_end(args);
    return n < 1024 ? n : 1023;
}

HWND GetDlgItem(HWND, int) { return nullptr; }
BOOL SetDlgItemTextA(HWND, int, LPCSTR) { return TRUE; }
LRESULT SendDlgItemMessageA(HWND, int, UINT, WPARAM, LPARAM) { return 0; }
BOOL InvalidateRect(HWND, const RECT*, BOOL) { return TRUE; }
BOOL UpdateWindow(HWND) { return TRUE; }
HCURSOR SetCursor(HCURSOR cursor) { return cursor; }
DWORD GetTickCount() { return 0; }
void ExitProcess(UINT) { std::abort(); }

int ShowMessageBox(const char*, unsigned type) {
    if ((type & 0xF) != MB_YESNOCANCEL) return IDOK;
    return World.Questions++ % 2 ? IDNO : IDYES;
}

void WriteConsoleLine(const char*) {}

void RequestDisk(uint16_t, bool) { std::abort(); }
// The walk runs no program: nothing is held for one.
void NoteWrittenFile(int) {}
void NoteCommittedEntry() {}
void ReleaseProgramFile() {}
bool PollForAbort() { return false; }
void StartAbortPolling() {}
