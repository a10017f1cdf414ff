// The end of central directory record: its fields, the one locator of it and the one writer of it
// in the builder.
#pragma once
#include <string>
#include "tools/io/byte_order.h"
#include "tools/io/byte_stream.h"

struct EndRecord {
    uint16_t Disk, CentralDisk;           // from 0: this volume, and the one the central directory starts on
    uint16_t DiskEntries, Entries;        // central headers on this volume, and in all
    uint32_t CentralSize, CentralOffset;  // the offset counts within volume CentralDisk
};

struct EndRecordPlace {
    uint64_t At;          // of the record
    uint64_t ArchiveEnd;  // just past its comment: the file's end, or where bytes after the archive begin
};

// The archive's end record, looked for in the file's tail: the last one whose comment reaches the
// file's end, and failing that the last whose comment ends inside the file and that follows its
// central directory (a central header where the directory would start) or a ZIP64 locator, as
// bytes some tools leave after an archive follow it. Sets found, and place when found; returns ""
// or the read that failed.
std::string FindEndRecord(const ByteSource& zip, bool& found, EndRecordPlace& place);

// Appends the record and, after it, the archive comment.
void AppendEndRecord(const EndRecord& record, const Bytes& comment, Bytes& out);
