// Reads the disk number out of a spanned archive's volume label.
#include "engine/spanned_volumes.h"

uint16_t ParseVolumeLabelDisk(const char* label) {
    static const char prefix[] = "PKBACK#";
    for (unsigned i = 0; i < sizeof prefix - 1; i++)
        if (label[i] != prefix[i]) return NoDiskLabel;
    const char* p = label;
    while (*p && *p != ' ' && *p != '.') p++;
    if (!*p) return NoDiskLabel;
    while (*p && (*p < '0' || *p > '9')) p++;
    if (!*p) return NoDiskLabel;  // a separator with no number after it
    uint16_t disk = 0;
    for (; *p >= '0' && *p <= '9'; p++) disk = static_cast<uint16_t>(disk * 10 + (*p - '0'));
    return disk;
}
