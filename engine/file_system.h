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
// Creates a file that must be new for writing, shared as the narrow _lcreat shares it and open
// to deletion through its handle; HFILE_ERROR when that failed, with *exists telling whether
// something stood at the path.
int CreateNewFile(const char* path, bool* exists);
int CreateNewFile(const wchar_t* path, bool* exists);
// Creates, as CreateNewFile does, a file of a name nobody has in the folder, ~kv and four hex
// digits, and returns that path in name (MAX_PATH characters); HFILE_ERROR when none could be made.
int CreateUniqueFile(const wchar_t* folder, wchar_t* name);
// Whether a file, not a folder nor a read-only file, stands at the path.
bool IsWritableFile(const wchar_t* path);

// Handles, where a path's check would not hold: another program may change a folder between the
// check and the use, but not what a handle opened.
inline void* OpenedFile(int file) { return reinterpret_cast<void*>(static_cast<intptr_t>(file)); }
// Opens a folder to hold while entries go into it: not through a link at its own name, and
// sharing no delete access, so that until it is released no other program can rename, move or
// delete it. made: the run has just made it, and may delete it through the handle. Null when
// that failed.
void* HoldFolder(const char* path, bool made);
void* HoldFolder(const wchar_t* path, bool made);
void CloseOpened(void* item);
// Whether an opened item is a folder and no link, from its own attributes and reparse tag.
bool IsPlainFolder(void* item);
// Where an opened item really lies, links resolved, without a final separator, in at most size
// units; false when the system cannot say.
bool FinalPathOf(void* item, wchar_t* path, unsigned size);
// Deletes an opened item, which allows deletion, through its handle: it goes when closed.
void DeleteOpened(void* item);
// A second handle to an opened file, with the same access; null when that failed.
void* DuplicateOpened(void* file);
// Puts an opened file in the place of the item at to, through its handle; false when that failed.
bool MoveOpenedOver(void* file, const wchar_t* to);
