// The questions a run puts to the user, one box each: overwriting a file, a disk without a
// readable label, the next disk of a set. In unattended mode none waits: each answers at once
// as below, with a console line for what it gives up on.
#pragma once
#include <cstdint>

// Whether the entry's file may be written; unwinds with RunCancelled on Cancel. Unattended, an
// existing file is kept unless OverwriteWithoutPrompt.
bool ConfirmOverwrite();
// Disk n's label could not be read: IDABORT, IDRETRY or IDIGNORE. Unattended, Ignore for disk 1
// when its volume file is there, else Abort: no later disk can be told from disk 1 without a label.
int AskAboutUnlabelledDisk(uint16_t n, const wchar_t* volume);
// Whether the user put disk n into drive and pressed OK. Unattended, false: another disk is in.
bool AskForDisk(uint16_t n, const char* drive);
