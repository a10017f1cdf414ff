// The packing progress line on standard error, rewritten in place.
#pragma once
#include <cstdint>

// Shows "packed X of Y MB" for inputs of 32 MB or more, at most four times a second and once at
// the end; the caller passes it only when standard error is a terminal.
void ShowProgress(uint64_t done, uint64_t total);

// Ends the line, if one was shown, so that later output starts on its own line.
void EndProgress();
