// The steps every build shares: the checked stub, the entries' totals, the filled record and ImageCrc.
#pragma once
#include "tools/build_options.h"
#include "tools/build_result.h"
#include "tools/image_resources.h"
#include "tools/pe_image.h"
#include "tools/zip_reader.h"

// The section that holds what the builder appends.
extern const char AppendedSectionName[9];

struct StubLayout {
    size_t RecordOffset;
    PeLayout Pe;
};

// What the appended section holds: a resource tree when the settings change the stub's
// resources, then the strings block.
struct AppendedParts {
    ImageResources Resources;
    Bytes Strings;
};

// The checked stub and the appended parts made from the settings: where every build starts.
BuildError PrepareProgram(const Bytes& stub, const SfxSettings& settings, StubLayout& layout, AppendedParts& parts);

// Starts summary afresh with the entries' count, encrypted count, compressed size and TotalSize.
BuildError SumEntries(const ZipArchive& archive, ImageSummary& summary);

// The stub, then one more section holding the resource tree, if any, and the strings block, which
// ends at a file alignment boundary where the archive follows outside every section: a section's
// raw data is padded to that alignment, and an archive must end the file (a plain ZIP, or disk
// 1's volume). The zero padding goes before the strings, whose block keeps its size.
Bytes ProgramWithStrings(const Bytes& stub, const PeLayout& pe, const AppendedParts& parts, uint32_t& stringsOffset);

struct RecordPlacement {
    uint32_t StringsOffset, ArchiveOffset, EndRecordOffset;
    uint32_t Flags;  // added to the settings' flags
};

// Writes the record into program, the image's final bytes up to ArchiveOffset at least, then
// ImageCrc over them. Needs summary's TotalSize and encrypted count from SumEntries.
void FillRecord(Bytes& program, const StubLayout& stub, const SfxSettings& settings, const RecordPlacement& placement,
                ImageSummary& summary);
