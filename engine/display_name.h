// The names messages and the status line show: CurrentName, from narrow or UTF-16 paths.
#pragma once
#include "engine/path_buffers.h"

// The name of what the run works on, as messages, the status line and the meter show it: the
// entry's stored name, then its full path once its output is made; the program's when it is
// resolved. Moved only by SetCurrentName.
extern char CurrentName[EntryPathSize];

// A UTF-16 path in the ANSI code page for showing only, in at most size - 1 bytes: what the
// code page lacks becomes '?', never a look-alike, and a path too long loses its start to "...".
void ShowableName(const wchar_t* path, char* out, int size);

// A UTF-16 text in the ANSI code page exactly, in at most size - 1 bytes; false when the code
// page lacks one of its characters or it is too long: never a look-alike in its place.
bool ExactAnsi(const wchar_t* text, char* out, int size);

// CurrentName from the path being worked on.
void SetCurrentName(const char* path);
void SetCurrentName(const wchar_t* path);

// The file name at the end of a shown path, after its last separator but the first, found a
// whole character at a time: in a double-byte code page a character's second byte may be that
// of a backslash.
const char* ShownFileName(const char* path);
