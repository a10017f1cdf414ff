// A set's program from its last volume's central directory.
#include "tools/output/set_program.h"
#include "tools/output/program_part.h"

BuildError BuildSetProgram(const Bytes& stub, ZipArchive& archive, const ByteSource& lastVolume,
                           const SfxSettings& settings, Bytes& program, SetSummary& summary) {
    // Reset first, so fields that no step below sets keep their defaults rather than values from
    // an earlier build.
    summary = SetSummary{};
    BuildOpening opening;
    const BuildError error = OpenBuild(stub, settings, archive, lastVolume, opening, summary.Image);
    if (error.Source != ErrorSource::None) return error;

    // Only Program is moved out; opening.Layout and StringsOffset are still read on the next
    // lines.
    program = std::move(opening.Program);
    // No archive bytes follow the program, so the archive offset written into the record is the
    // program's own end.
    const auto end = static_cast<uint32_t>(program.size());
    // The spanned flag is used without SfxSpannedVolumesExe, which marks the volumes as .ZIP files
    // beside this program.
    FillRecord(program, opening.Layout, settings, {opening.StringsOffset, end, 0, SfxSpanned}, summary.Image);
    // The end record counts disks from 0, so a last volume numbered 2 makes a set of 3 disks.
    summary.Disks = static_cast<uint16_t>(archive.End.Record.Disk + 1);
    return {};
}

BuildError BuildSetProgram(const Bytes& stub, const ByteSource& lastVolume, const SfxSettings& settings, Bytes& program,
                           SetSummary& summary) {
    ZipArchive archive;
    const std::string problem = ReadZipArchive(lastVolume, ZipSource::LastVolume, archive);
    if (!problem.empty()) return {ErrorSource::Archive, problem};
    return BuildSetProgram(stub, archive, lastVolume, settings, program, summary);
}
