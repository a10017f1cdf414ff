// Asks the system for the label of the disk in a drive: the one call spanned archives make
// that tests answer from a table.
#include <windows.h>
#include "engine/spanned_volumes.h"

// The platform documents the root it takes as ending in a backslash.
bool QueryVolumeLabel(char driveLetter, char* label, unsigned size) {
    const char root[] = {driveLetter, ':', '\\', '\0'};
    return GetVolumeInformationA(root, label, size, nullptr, nullptr, nullptr, nullptr, 0) != 0;
}
