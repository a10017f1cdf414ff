// The entry's path buffers and the target folder, each written in place by the steps named.
#pragma once

constexpr unsigned EntryPathSize = 264;    // at most 263 characters
constexpr unsigned TargetFolderSize = 261;  // at most 260 characters

// The entry's name as stored (ProcessLocalEntry), then a file's full path (BuildTargetPath); or
// the program's, as RunProgram resolves it. Valid for the current entry until the next.
extern char EntryPath[EntryPathSize];
// The folder entries go under: from the image's strings, the command line, the dialog or the
// temporary folder; fixed for the length of a run.
extern char TargetFolder[TargetFolderSize];
// A name marked as UTF-8 is worked on as UTF-16 in WideEntryPath, as EntryPath is otherwise,
// and reaches the file system only through the wide calls: never through the ANSI code page,
// whose best-fit mapping would turn look-alikes of '/', '\' and '.' into the real ones.
// EntryNameIsWide says which of the two holds the current entry's path.
extern wchar_t WideEntryPath[EntryPathSize];
extern bool EntryNameIsWide;
