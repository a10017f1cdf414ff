// Small path-string routines shared by the engine, start-up and the dialog.
#pragma once

// The part after the last '\\' or '/', searched back to the second character; a path
// with none, or with one only at its start, is returned whole.
char* FileNamePart(char* path);
const char* FileNamePart(const char* path);

// Appends "\\" unless the path is non-empty and already ends in a separator.
void AppendSeparator(char* path);
void AppendSeparator(wchar_t* path);

// Drops a final '\\' from paths longer than 2 characters unless it follows '\\' or ':'.
void StripTrailingBackslash(char* path);
