// A set's program from its last volume's central directory.
#include "tools/set_program.h"
#include "tools/program_part.h"
#include "tools/program_to_run.h"
#include "tools/zip_archive.h"

BuildError BuildSetProgram(const Bytes& stub, const ByteSource& lastVolume, const SfxSettings& settings, Bytes& program,
                           SetSummary& summary) {
    StubLayout layout{};
    AppendedParts parts;
    BuildError error = PrepareProgram(stub, settings, layout, parts);
    if (error.Source != ErrorSource::None) return error;
    ZipArchive archive;
    uint16_t disks = 0;
    std::string problem = ParseSetDirectory(lastVolume, archive, disks);
    if (!problem.empty()) return {ErrorSource::Archive, problem};
    summary = SetSummary{};
    error = SumEntries(archive, summary.Image);
    if (error.Source != ErrorSource::None) return error;
    if (settings.Flags & SfxRunAfterUnzip) {
        problem = CheckProgramToRun(archive, settings.Run);
        if (!problem.empty()) return {ErrorSource::Settings, problem};
    }

    uint32_t stringsOffset = 0;
    program = ProgramWithStrings(stub, layout.Pe, parts, stringsOffset);
    const auto end = static_cast<uint32_t>(program.size());
    FillRecord(program, layout, settings, {stringsOffset, end, 0, SfxSpanned}, summary.Image);
    summary.Disks = disks;
    return {};
}
