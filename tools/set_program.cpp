// A set's program from its last volume's central directory.
#include "tools/set_program.h"
#include "tools/program_part.h"
#include "tools/strings_block.h"

BuildError BuildSetProgram(const Bytes& stub, const Bytes& lastVolume, const SfxSettings& settings, Bytes& program,
                           SetSummary& summary) {
    StubLayout layout{};
    BuildError error = CheckStub(stub, layout);
    if (error.Source != ErrorSource::None) return error;
    Bytes strings;
    std::string problem = MakeStringsBlock(settings, strings);
    if (!problem.empty()) return {ErrorSource::Settings, problem};
    ZipArchive archive;
    uint16_t disks = 0;
    problem = ParseSetDirectory(lastVolume, archive, disks);
    if (!problem.empty()) return {ErrorSource::Archive, problem};
    summary = SetSummary{};
    error = SumEntries(archive, summary.Image);
    if (error.Source != ErrorSource::None) return error;

    uint32_t stringsOffset = 0;
    program = ProgramWithStrings(stub, layout.Pe, strings, stringsOffset);
    const auto end = static_cast<uint32_t>(program.size());
    FillRecord(program, layout, settings, {stringsOffset, end, 0, SfxSpanned}, summary.Image);
    summary.Disks = disks;
    return {};
}
