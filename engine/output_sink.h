// Where decoder output goes: the decoder hands over its window here.
#pragma once

// Hands over the first count bytes (at most 32,768) of the decoder's window; 0 does nothing.
void FlushWindow(unsigned count);
