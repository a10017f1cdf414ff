// Turning entry names into paths under the target folder, making folders, asking to overwrite.
#pragma once

constexpr unsigned EntryPathSize = 264;    // at most 263 characters
constexpr unsigned TargetFolderSize = 261;  // at most 260 characters

extern char EntryPath[EntryPathSize];    // the name as stored, then a file's full path
extern char CurrentName[EntryPathSize];  // what messages and the status line show
extern char TargetFolder[TargetFolderSize];

// Replaces a file entry's stored name in EntryPath with its full target path.
void BuildTargetPath();
// Creates the missing folders of EntryPath: of a file entry's built path, or of a directory
// entry's stored name, the directory itself included. Refuses a path through a link below
// the target folder.
void CreateFolders(bool directoryEntry);
// Whether the file at EntryPath may be written; unwinds with RunCancelled on Cancel.
bool ConfirmOverwrite();
// Ends the run with the box that names the entry in CurrentName as unsafe.
[[noreturn]] void RefuseEntry();
