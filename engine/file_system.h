// The file system as the engine uses it: drives, existing items, links, new folders, and the
// files it opens, creates and replaces.
#pragma once
#include <cstdint>

// True when the drive named by the path's first character exists; the drive comes from the
// target folder, which is narrow.
bool IsValidDrive(const char* path);

// The rest each in a narrow form, for paths in the ANSI code page, and a wide one for UTF-16 paths.
// Whether anything of that name exists; *isFolder (when given) gets 0x10 for a folder.
bool PathExists(const char* path, unsigned* isFolder = nullptr);
bool PathExists(const wchar_t* path, unsigned* isFolder = nullptr);
// Creates one folder; true when that failed.
bool CreateFolder(const char* path);
bool CreateFolder(const wchar_t* path);
// Whether the item is a symbolic link or junction, which may lead anywhere.
bool IsLink(const char* path);
bool IsLink(const wchar_t* path);

// The decision on an item's attributes and reparse tag. Microsoft's tags say whether they name
// another place (symbolic links and junctions do; cloud placeholders and deduplicated files do
// not); a tag of another kind, or none where the platform does not fill it, counts as a link.
constexpr bool IsLinkTag(uint32_t attributes, uint32_t tag) {
    constexpr uint32_t ReparsePoint = 0x400, MicrosoftTag = 0x80000000, NameSurrogate = 0x20000000;
    return (attributes & ReparsePoint) && (!(tag & MicrosoftTag) || (tag & NameSurrogate));
}

// Opens a file for reading, as a HFILE; others may read it too, and write to it unless
// denyWrite. HFILE_ERROR when that failed.
int OpenForReading(const wchar_t* path, bool denyWrite);
// Creates a file that must be new for writing, shared as the narrow _lcreat shares it;
// HFILE_ERROR when that failed, with *exists telling whether something stood at the path.
int CreateNewFile(const char* path, bool* exists);
int CreateNewFile(const wchar_t* path, bool* exists);
// Creates an empty file of a name nobody has in the folder and returns that path in name
// (MAX_PATH characters); false when that failed.
bool CreateUniqueFile(const char* folder, char* name);
bool CreateUniqueFile(const wchar_t* folder, wchar_t* name);
// Opens an existing file for writing, emptied; HFILE_ERROR when that failed.
int OpenEmptiedFile(const char* path);
int OpenEmptiedFile(const wchar_t* path);
// Whether a file, not a folder nor a read-only file, stands at the path.
bool IsWritableFile(const char* path);
bool IsWritableFile(const wchar_t* path);
// Puts the file from in the place of the one at to, in one step; false when that failed.
bool MoveOverFile(const char* from, const char* to);
bool MoveOverFile(const wchar_t* from, const wchar_t* to);
void RemoveFile(const char* path);
void RemoveFile(const wchar_t* path);
