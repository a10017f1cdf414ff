// Reading and passing over the archive's bytes, on to the next volume of a spanned set where
// they run on.
#pragma once
#include <cstdint>

// Reads count bytes of the archive from its position; false when it holds fewer.
bool ReadExactly(void* buffer, unsigned count);
// Reads count bytes of the archive; a spanned archive moves on to the next volume once when
// they run short. Reports shortCode, or afterSwitchCode after the switch, when they still do.
void ReadAcrossVolumes(void* buffer, unsigned count, int shortCode, int afterSwitchCode);
// Passes over count bytes. Past the end of a single file they are a damaged archive, never
// a seek backwards or beyond; a spanned archive's next read moves to the next volume.
void SkipForward(uint32_t count);
// Passes over count bytes of an entry's data, which in a spanned archive may run on over later
// disks: a seek past this volume's end would leave the walk inside the data on the next one.
void SkipAcrossVolumes(uint32_t count);
