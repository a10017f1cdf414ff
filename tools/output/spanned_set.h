// A spanned set built from a stub, an archive and the settings: program and volumes, each written
// as it fills.
#pragma once
#include <functional>
#include <vector>
#include "tools/output/sfx_settings.h"
#include "tools/output/build_result.h"
#include "tools/output/spanned_archive.h"

struct SpanOptions {
    uint32_t VolumeSize;  // most bytes in one volume file; with .EXE volumes, disk 1's includes the program
    bool ExeVolumes;      // volumes named .EXE, disk 1's being the program itself; else .ZIP beside it
};

// Opens a file of the set, the program or a volume, to be written: by disk and extension, in the
// order below, each written whole before the next is opened.
using OpenDiskFile = std::function<ByteSink(uint16_t disk, const std::string& extension)>;

// One file of a set kept in memory. Every disk's files have the same name, the program's with Extension.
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

// Writes the files in disk order, disk 1's program first: with .EXE volumes one file per disk,
// with .ZIP volumes disk 1 holds the program and the first volume. The archive's model is the one
// ReadZipArchive made; its data is read in chunks from zip.
//
// Where volume ends fall: every volume but the last is filled to VolumeSize unless the next
// header or other unit kept whole would not fit, and summary.Entries says where each entry's
// data lies and where volume ends cut it. To cut an entry's data after k bytes at the end of
// disk 1 (at a multiple of the stub's read block, or inside one): build once with a VolumeSize
// that holds the whole archive, take the entry's DataOffset (on disk 1), and build again with
// VolumeSize = DataOffset + k, 0 <= k < DataSize. Nothing before that point moves, and the
// entry's Cuts then begin with k; its data goes on at offset 0 of disk 2, cut again after a
// further VolumeSize bytes (a data descriptor takes the data's last byte with it).
BuildError BuildSpannedSet(const Bytes& stub, ZipArchive& archive, const ByteSource& zip, const SfxSettings& settings,
                           const SpanOptions& options, const OpenDiskFile& open, SetSummary& summary);

// The same from the archive's bytes alone, read here, with the files kept in memory, filled in
// disk order.
BuildError BuildSpannedSet(const Bytes& stub, const ByteSource& zip, const SfxSettings& settings,
                           const SpanOptions& options, std::vector<DiskFile>& files, SetSummary& summary);
