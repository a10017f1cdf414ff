// The folder proposed when none is configured, and the test of folder names.
#pragma once

// True when a double-byte character of the path has a '/' or '\\' as one of its bytes: the
// byte-wise path handling would take that byte for a separator.
bool FolderHasUnsupportedChars(const char* path);

// Fills folder (TargetFolderSize bytes) with TMP, TEMP or the Windows folder's TEMP, which
// is created when missing; false, with folder untouched, when none will do.
bool DefaultTargetFolder(char* folder);
