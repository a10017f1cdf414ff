// The test that keeps an archive's entry names from reaching outside the target folder.
#pragma once
#include <cstddef>

constexpr unsigned MaxEntryNameLength = 200;

inline bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }
inline bool IsPathSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Upper case for ASCII letters only: Windows compares names' other letters by its own tables.
template <typename Char>
Char UpperAscii(Char c) { return c >= 'a' && c <= 'z' ? static_cast<Char>(c - 'a' + 'A') : c; }

// True for a stored name that, after the one leading separator the target path drops, is
// still rooted (a separator or UNC prefix first), names a drive, holds a ':' anywhere (a
// drive or an alternate data stream) or a NUL (the path ends there, the stored name does
// not), or has a component Windows reads as ".." (only dots and blanks, two dots or more) or
// as a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, CONIN$, CONOUT$, in any case,
// with any extension). Narrow names are bytes in the ANSI code page; wide names are the UTF-16
// of names marked as UTF-8. The superscript digits 1 to 3 also make COM and LPT devices: in
// UTF-16, and in narrow names as the bytes 0xB9, 0xB2 and 0xB3 that code page 1252 gives them.
bool IsUnsafeEntryName(const char* name, size_t length);
bool IsUnsafeEntryName(const wchar_t* name, size_t length);
