// The test that keeps an archive's entry names from reaching outside the target folder.
#pragma once
#include <cstddef>

constexpr unsigned MaxEntryNameLength = 200;

inline bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// True for a stored name that, after the one leading separator the target path drops, is
// still rooted (a separator or UNC prefix first), names a drive, holds a ':' anywhere (a
// drive or an alternate data stream) or a NUL byte (the path ends there, the stored name
// does not), or has a component Windows reads as ".." (only dots and blanks, two dots or
// more) or as a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, CONIN$, CONOUT$,
// in any case, with any extension).
bool IsUnsafeEntryName(const char* name, size_t length);
