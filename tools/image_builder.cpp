// Image assembly: stub with its strings section, rewritten archive after it, record, image CRC.
#include "tools/image_builder.h"
#include "tools/program_part.h"
#include "tools/program_to_run.h"
#include "tools/zip_archive.h"
#include "tools/zip_rewrite.h"

BuildError BuildImage(const Bytes& stub, const ByteSource& zip, const SfxSettings& settings, ByteSink image,
                      ImageSummary& summary) {
    StubLayout layout{};
    AppendedParts parts;
    BuildError error = PrepareProgram(stub, settings, layout, parts);
    if (error.Source != ErrorSource::None) return error;
    ZipArchive archive;
    std::string problem = ParseZipArchive(zip, archive);
    if (!problem.empty()) return {ErrorSource::Archive, problem};
    error = SumEntries(archive, summary);
    if (error.Source != ErrorSource::None) return error;
    if (settings.Flags & SfxRunAfterUnzip) {
        problem = CheckProgramToRun(archive, settings.Run);
        if (!problem.empty()) return {ErrorSource::Settings, problem};
    }

    // The image CRC covers none of the archive, so only the program part is kept to be filled in.
    // The archive follows every section, as a plain ZIP after a program: tools that open the
    // file as a program look for an archive there, and the loader never reads it.
    uint32_t stringsOffset = 0;
    Bytes program = ProgramWithStrings(stub, layout.Pe, parts, stringsOffset);
    const auto archiveOffset = static_cast<uint32_t>(program.size());
    image.Write(program);
    ArchivePlacement placement{};
    problem = AppendArchive(archive, zip, image, placement);
    if (!problem.empty()) return {ErrorSource::Output, problem};
    if (image.Size() > 0xFFFFFFFF) return {ErrorSource::Archive, "the image would be 4 GiB or more"};

    FillRecord(program, layout, settings, {stringsOffset, archiveOffset, placement.EndRecordOffset, 0}, summary);
    summary.SizesFilled = placement.SizesFilled;
    image.WriteAt(0, program);
    return {image.Problem().empty() ? ErrorSource::None : ErrorSource::Output, image.Problem()};
}
