// The progress line on standard error, rewritten in place while the builder reads and writes data.
#pragma once
#include <cstdint>

// Off until sfxbuild turns it on: on a terminal, without --quiet.
void EnableProgress(bool on);

// Starts a stretch of work over total bytes, shown as "sfxbuild: WORK X of Y MB".
void StartProgress(const char* work, uint64_t total);
// Counts bytes done; the line is redrawn at most four times a second.
void AdvanceProgress(uint64_t bytes);
// Erases the line, so that what is printed next starts clean.
void EndProgress();
