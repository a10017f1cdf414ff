// Set assembly: the program with its strings, the split archive, the record and image CRC.
#include "tools/spanned_set.h"
#include "tools/program_part.h"
#include "tools/zip_archive.h"

namespace {

// The stub reads PKBACK# 65535 as no label at all.
constexpr size_t MostDisks = 65534;

}  // namespace

BuildError BuildSpannedSet(const Bytes& stub, const Bytes& zip, const SfxSettings& settings,
                           const SpanOptions& options, std::vector<DiskFile>& files, SetSummary& summary) {
    StubLayout layout{};
    Bytes strings;
    BuildError error = PrepareProgram(stub, settings, layout, strings);
    if (error.Source != ErrorSource::None) return error;
    ZipArchive archive;
    std::string problem = ParseZipArchive(zip, archive);
    if (!problem.empty()) return {ErrorSource::Archive, problem};
    summary = SetSummary{};
    error = SumEntries(archive, summary.Image);
    if (error.Source != ErrorSource::None) return error;

    uint32_t stringsOffset = 0;
    Bytes program = ProgramWithStrings(stub, layout.Pe, strings, stringsOffset);
    const auto archiveOffset = static_cast<uint32_t>(program.size());
    VolumeSplitter splitter(options.VolumeSize, options.ExeVolumes ? archiveOffset : 0);
    problem = SpreadArchive(archive, zip, splitter, summary.Entries, summary.Image.SizesFilled);
    if (!problem.empty()) return {ErrorSource::Settings, problem};
    std::vector<Bytes> volumes = splitter.TakeVolumes();
    if (volumes.size() > MostDisks)
        return {ErrorSource::Settings, "the set would need " + std::to_string(volumes.size()) + " disks; at most " +
                                           std::to_string(MostDisks) + " can be labelled"};

    // No end record in this file to check at start: it lies on the last disk.
    const uint32_t flags = options.ExeVolumes ? SfxSpanned | SfxSpannedVolumesExe : SfxSpanned;
    FillRecord(program, layout, settings, {stringsOffset, archiveOffset, 0, flags}, summary.Image);
    summary.Disks = static_cast<uint16_t>(volumes.size());

    files.clear();
    const std::string extension = options.ExeVolumes ? ".EXE" : ".ZIP";
    if (options.ExeVolumes) volumes[0].insert(volumes[0].begin(), program.begin(), program.end());
    else files.push_back({1, ".EXE", std::move(program)});
    for (size_t i = 0; i < volumes.size(); i++)
        files.push_back({static_cast<uint16_t>(i + 1), extension, std::move(volumes[i])});
    return {};
}
