// Set assembly: the program with its strings, the record and image CRC, then the split archive.
#include "tools/output/spanned_set.h"
#include <deque>
#include <iterator>
#include "tools/output/program_part.h"

namespace {

// The stub reads PKBACK# 65535 as no label at all.
constexpr size_t MostDisks = 65534;

}  // namespace

BuildError BuildSpannedSet(const Bytes& stub, ZipArchive& archive, const ByteSource& zip, const SfxSettings& settings,
                           const SpanOptions& options, const OpenDiskFile& open, SetSummary& summary) {
    summary = SetSummary{};
    BuildOpening opening;
    BuildError error = OpenBuild(stub, settings, archive, zip, opening, summary.Image);
    if (error.Source != ErrorSource::None) return error;

    // The record holds nothing of where volumes end, so the program is final before they are
    // written. No end record in this file to check at start: it lies on the last disk.
    const Bytes& program = opening.Program;
    const auto archiveOffset = static_cast<uint32_t>(program.size());
    const uint32_t flags = options.ExeVolumes ? SfxSpanned | SfxSpannedVolumesExe : SfxSpanned;
    FillRecord(opening.Program, opening.Layout, settings, {opening.StringsOffset, archiveOffset, 0, flags},
               summary.Image);

    const std::string extension = options.ExeVolumes ? ".EXE" : ".ZIP";
    if (!options.ExeVolumes) open(1, ".EXE").Write(program);
    VolumeSplitter splitter(options.VolumeSize, options.ExeVolumes ? archiveOffset : 0, MostDisks,
                            [&](size_t volume) {
                                ByteSink sink = open(static_cast<uint16_t>(volume + 1), extension);
                                if (volume == 0 && options.ExeVolumes) sink.Write(program);
                                return sink;
                            });
    error = SpreadArchive(archive, zip, splitter, summary.Entries, summary.Image.SizesFilled);
    summary.Disks = static_cast<uint16_t>(splitter.Volumes());
    return error;
}

BuildError BuildSpannedSet(const Bytes& stub, const ByteSource& zip, const SfxSettings& settings,
                           const SpanOptions& options, std::vector<DiskFile>& files, SetSummary& summary) {
    ZipArchive archive;
    const std::string problem = ReadZipArchive(zip, ZipSource::WholeArchive, archive);
    if (!problem.empty()) return {ErrorSource::Archive, problem};
    // A deque keeps each file where it is while later ones are added.
    std::deque<DiskFile> made;
    const BuildError error = BuildSpannedSet(stub, archive, zip, settings, options,
                                             [&made](uint16_t disk, const std::string& extension) {
                                                 made.push_back({disk, extension, {}});
                                                 return ByteSink(made.back().Data);
                                             },
                                             summary);
    files.assign(std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    return error;
}
