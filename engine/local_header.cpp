// Reading the current entry's local header and its extra field.
#include "engine/local_header.h"
#include "engine/archive_reads.h"
#include "runtime/fatal_error.h"

LocalHeaderRecord LocalHeader;
unsigned char LocalExtra[MaxExtraLength];

void ReadLocalHeader() {
    ReadAcrossVolumes(&LocalHeader, sizeof LocalHeader, ReadLocalHeaderShort, ReadLocalHeaderAfterSwitch);
}

bool ReadLocalExtra() { return ReadExactly(LocalExtra, LocalHeader.ExtraLength); }
