// The end of central directory record: its fields, and the one writer of it in the builder.
#pragma once
#include "tools/byte_order.h"

struct EndRecord {
    uint16_t Disk, CentralDisk;           // from 0: this volume, and the one the central directory starts on
    uint16_t DiskEntries, Entries;        // central headers on this volume, and in all
    uint32_t CentralSize, CentralOffset;  // the offset counts within volume CentralDisk
};

// Appends the record and, after it, the archive comment.
void AppendEndRecord(const EndRecord& record, const Bytes& comment, Bytes& out);
