// Formatting into a buffer of fixed size: a text too long for it is cut, never overrun.
#pragma once

// wsprintfA into buffer of size bytes; a longer text is cut after its last whole character.
void FormatText(char* buffer, unsigned size, const char* format, ...);
