// Image assembly: stub with its strings section, rewritten archive after it, record, image CRC.
#include "tools/output/image_builder.h"
#include "tools/output/program_part.h"
#include "tools/zip/zip_rewrite.h"

BuildError BuildImage(const Bytes& stub, ZipArchive& archive, const ByteSource& zip, const SfxSettings& settings,
                      ByteSink image, ImageSummary& summary) {
    BuildOpening opening;
    const BuildError error = OpenBuild(stub, settings, archive, zip, opening, summary);
    if (error.Source != ErrorSource::None) return error;

    // The image CRC covers none of the archive, so only the program part is kept to be filled in.
    // The archive follows every section, as a plain ZIP after a program: tools that open the
    // file as a program look for an archive there, and the loader never reads it.
    Bytes& program = opening.Program;
    const auto archiveOffset = static_cast<uint32_t>(program.size());
    image.Write(program);
    ArchivePlacement placement{};
    const std::string problem = AppendArchive(archive, zip, image, placement);
    if (!problem.empty()) return {ErrorSource::Output, problem};
    if (image.Size() > 0xFFFFFFFF) return {ErrorSource::Archive, "the image would be 4 GiB or more"};

    FillRecord(program, opening.Layout, settings,
               {opening.StringsOffset, archiveOffset, placement.EndRecordOffset, 0}, summary);
    summary.SizesFilled = placement.SizesFilled;
    image.WriteAt(0, program);
    return {image.Problem().empty() ? ErrorSource::None : ErrorSource::Output, image.Problem()};
}

BuildError BuildImage(const Bytes& stub, const ByteSource& zip, const SfxSettings& settings, ByteSink image,
                      ImageSummary& summary) {
    ZipArchive archive;
    const std::string problem = ReadZipArchive(zip, ZipSource::WholeArchive, archive);
    if (!problem.empty()) return {ErrorSource::Archive, problem};
    return BuildImage(stub, archive, zip, settings, image, summary);
}
