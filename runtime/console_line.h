// What an unattended run has to say, where its caller can read it: the console the program was
// started from, or the standard error it was given.
#pragma once

// Writes text as one line, its line breaks becoming blanks; nothing when the program has
// neither. Tests link a version that records the lines.
void WriteConsoleLine(const char* text);
