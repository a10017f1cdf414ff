// The open archive file: its handle, and positions in it as 64-bit numbers.
#pragma once
#include <cstdint>

// Handle of the open archive: the program's own file or the current volume; 0 when closed.
// Opened by LoadImage, closed and opened again by RequestDisk for each volume of a spanned set,
// closed by Teardown. Everything that reads the archive reads through it, at its current position.
extern int ArchiveFile;

// _llseek takes and returns a LONG: an offset of 2 GiB or more would turn into a seek
// backwards, or into -1, its failure value, which a check against the wanted offset passes.

// Moves to position from the start of the file; false when it lies past the file's end.
bool SeekArchive(uint64_t position);
uint64_t ArchivePosition();
uint64_t ArchiveSize();
