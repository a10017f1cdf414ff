// The names messages and the status line show: CurrentName, from narrow or UTF-16 paths.
#pragma once

// A UTF-16 path in the ANSI code page for showing only, in at most size - 1 bytes: what the
// code page lacks becomes '?', never a look-alike, and a path too long loses its start to "...".
void ShowableName(const wchar_t* path, char* out, int size);

// CurrentName from the path being worked on.
void SetCurrentName(const char* path);
void SetCurrentName(const wchar_t* path);
