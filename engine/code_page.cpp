// The system's ANSI code page as the engine's walks of double-byte names see it.
#include <windows.h>
#include "engine/double_byte.h"

bool CodePageMayLead(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }
