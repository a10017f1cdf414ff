// The file-system questions the engine asks: drives, existing items, links, new folders.
#pragma once
#include <cstdint>

// Each in a narrow form, for paths in the ANSI code page, and a wide one for UTF-16 paths.

// True when the drive named by the path's first character exists.
bool IsValidDrive(const char* path);
bool IsValidDrive(const wchar_t* path);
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

// Creates or truncates the file at a UTF-16 path for writing, shared as the narrow _lcreat
// shares it; HFILE_ERROR when that failed.
int CreateNewFile(const wchar_t* path);
