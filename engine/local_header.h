// The current entry's local header, read once at the entry's start and kept as the header said
// it for the whole entry.
#pragma once
#include "engine/zip_layout.h"

// Valid from ReadLocalHeader, at each local header the walk meets, until the next one: nothing
// changes it in between (what the entry's data has left to read is EntryInput's). Read by the
// entry's steps: its name, its checks, its output's size, CRC and time, the program's check.
extern LocalHeaderRecord LocalHeader;

// The current local header's extra field, read whole by ReadLocalExtra: it may name the entry
// (a Unicode Path). Before a walk, CheckCentralDirectory uses it as its scratch for each local
// header's extra field it compares.
extern unsigned char LocalExtra[MaxExtraLength];

// Reads the header after its signature, moving on to the next volume of a spanned set once.
void ReadLocalHeader();
// Reads the extra field after the entry's name; false when the archive ends before its end.
bool ReadLocalExtra();
