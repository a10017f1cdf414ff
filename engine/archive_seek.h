// Positions in the open archive file as 64-bit numbers.
#pragma once
#include <cstdint>

// _llseek takes and returns a LONG: an offset of 2 GiB or more would turn into a seek
// backwards, or into -1, its failure value, which a check against the wanted offset passes.

// Moves to position from the start of the file; false when it lies past the file's end.
bool SeekArchive(uint64_t position);
uint64_t ArchivePosition();
uint64_t ArchiveSize();
