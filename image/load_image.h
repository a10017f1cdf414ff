// Opening the program's own file at start-up and loading what the program needs from it.
#pragma once
#include <windows.h>

// <windows.h> maps LoadImage to an icon loader by a macro; this name is the program's own.
#undef LoadImage

// In order: signatures and CRC table, the file, its CRC, the spanned flags, the decoder's
// window and the I/O blocks, the texts, disk 1 of a spanned set, the strings, the end
// record. Every failure unwinds to the start-up recovery point.
void LoadImage();
