// The steps every build shares: its opening, up to the program part laid out, and at its end the
// filled record and ImageCrc.
#pragma once
#include "tools/io/byte_stream.h"
#include "tools/output/build_result.h"
#include "tools/output/sfx_settings.h"
#include "tools/pe/pe_image.h"
#include "tools/zip/zip_reader.h"

// The section that holds what the builder appends.
extern const char AppendedSectionName[9];

struct StubLayout {
    size_t RecordOffset;
    PeLayout Pe;
};

struct BuildOpening {
    StubLayout Layout;
    Bytes Program;           // the image's first bytes, its record still to fill
    uint32_t StringsOffset;  // of the strings block in Program
};

// Where every build starts, one step after another: the stub checked; the appended section's
// resource tree and strings block made from the settings; the archive's model, which
// ReadZipArchive made of zip, checked against what the stub extracts (CheckZipArchive, which may
// rewrite its names); summary started afresh with the entries' count, encrypted count,
// compressed size and TotalSize; the program of --run checked against the archive. Then the
// program part: the stub, and one more section holding the resource tree, if any, and the
// strings block, which ends at a file alignment boundary where the archive follows outside every
// section: a section's raw data is padded to that alignment, and an archive must end the file (a
// plain ZIP, or disk 1's volume). The zero padding goes before the strings, whose block keeps
// its size.
BuildError OpenBuild(const Bytes& stub, const SfxSettings& settings, ZipArchive& archive, const ByteSource& zip,
                     BuildOpening& opening, ImageSummary& summary);

struct RecordPlacement {
    uint32_t StringsOffset, ArchiveOffset, EndRecordOffset;
    uint32_t Flags;  // added to the settings' flags
};

// Writes the record into program, the image's final bytes up to ArchiveOffset at least, then
// ImageCrc over them. Needs summary's TotalSize and encrypted count from OpenBuild.
void FillRecord(Bytes& program, const StubLayout& stub, const SfxSettings& settings, const RecordPlacement& placement,
                ImageSummary& summary);
