// The file-system questions the engine asks: drives, existing items, links, new folders.
#pragma once

// True when the drive named by the path's first character exists.
bool IsValidDrive(const char* path);
// Whether anything of that name exists; *isFolder (when given) gets 0x10 for a folder.
bool PathExists(const char* path, unsigned* isFolder = nullptr);
// Creates one folder; true when that failed.
bool CreateFolder(const char* path);
// Whether the item is a reparse point (a junction or symbolic link), which may lead anywhere.
bool IsReparsePoint(const char* path);
