// The questions a run puts to the user, one box each: overwriting a file, a disk without a
// readable label, the next disk of a set.
#pragma once
#include <cstdint>

// Whether the entry's file may be written; unwinds with RunCancelled on Cancel.
bool ConfirmOverwrite();
// Disk n's label could not be read: IDABORT, IDRETRY or IDIGNORE.
int AskAboutUnlabelledDisk(uint16_t n);
// Whether the user put disk n into drive and pressed OK.
bool AskForDisk(uint16_t n, const char* drive);
