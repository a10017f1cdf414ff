// A spanned set built in memory from a stub, an archive and the settings: program and volumes.
#pragma once
#include <vector>
#include "tools/build_options.h"
#include "tools/build_result.h"
#include "tools/spanned_archive.h"

struct SpanOptions {
    uint32_t VolumeSize;  // most bytes in one volume file; with .EXE volumes, disk 1's includes the program
    bool ExeVolumes;      // volumes named .EXE, disk 1's being the program itself; else .ZIP beside it
};

// One file of a set. Every disk's files have the same name, the program's with Extension.
struct DiskFile {
    uint16_t Disk;          // from 1
    std::string Extension;  // ".EXE" or ".ZIP"
    Bytes Data;
};

struct SetSummary {
    ImageSummary Image;  // disk 1's program: ArchiveOffset is where the archive begins in an .EXE
                         // set and the program's end in a .ZIP set; EndRecordOffset is 0
    uint16_t Disks;
    std::vector<EntrySpan> Entries;  // empty for a set that another tool split
};

// Fills files in disk order, disk 1's program first: with .EXE volumes one file per disk,
// with .ZIP volumes disk 1 holds the program and the first volume.
//
// Where volume ends fall: every volume but the last is filled to VolumeSize unless the next
// header or other unit kept whole would not fit, and summary.Entries says where each entry's
// data lies and where volume ends cut it. To cut an entry's data after k bytes at the end of
// disk 1 (at a multiple of the stub's read block, or inside one): build once with a VolumeSize
// that holds the whole archive, take the entry's DataOffset (on disk 1), and build again with
// VolumeSize = DataOffset + k, 0 <= k < DataSize. Nothing before that point moves, and the
// entry's Cuts then begin with k; its data goes on at offset 0 of disk 2, cut again after a
// further VolumeSize bytes (a data descriptor takes the data's last byte with it).
BuildError BuildSpannedSet(const Bytes& stub, const Bytes& zip, const SfxSettings& settings,
                           const SpanOptions& options, std::vector<DiskFile>& files, SetSummary& summary);
