// Image assembly: stub, strings block, rewritten archive, section header, record, image CRC.
#include "tools/image_builder.h"
#include <algorithm>
#include "tools/program_part.h"
#include "tools/zip_archive.h"
#include "tools/zip_format.h"
#include "tools/zip_rewrite.h"

BuildError BuildImage(const Bytes& stub, const ByteSource& zip, const SfxSettings& settings, ByteSink image,
                      ImageSummary& summary) {
    StubLayout layout{};
    Bytes strings;
    BuildError error = PrepareProgram(stub, settings, layout, strings);
    if (error.Source != ErrorSource::None) return error;
    ZipArchive archive;
    std::string problem = ParseZipArchive(zip, archive);
    if (!problem.empty()) return {ErrorSource::Archive, problem};
    error = SumEntries(archive, summary);
    if (error.Source != ErrorSource::None) return error;

    // The image CRC covers none of the archive, so only the program part is kept to be filled in.
    const PeLayout& pe = layout.Pe;
    Bytes program = stub;
    program.resize(static_cast<size_t>(AlignUp(program.size(), pe.FileAlignment)), 0);
    const auto stringsOffset = static_cast<uint32_t>(program.size());
    program.insert(program.end(), strings.begin(), strings.end());
    const auto archiveOffset = static_cast<uint32_t>(program.size());
    image.Write(program);
    ArchivePlacement placement{};
    problem = AppendArchive(archive, zip, image, placement);
    if (!problem.empty()) return {ErrorSource::Output, problem};
    const uint64_t end = AlignUp(image.Size(), pe.FileAlignment);
    if (end > 0xFFFFFFFF) return {ErrorSource::Archive, "the image would be 4 GiB or more"};
    // The padding ends the archive's comment, so that ZIP tools find no data after the archive.
    const uint64_t comment = archive.Comment.size() + (end - image.Size());
    if (comment <= 0xFFFF)
        image.WriteAt(placement.EndRecordOffset + EndCommentLengthAt,
                      {static_cast<unsigned char>(comment), static_cast<unsigned char>(comment >> 8)});
    image.Write(Bytes(static_cast<size_t>(end - image.Size()), 0));
    // In memory the section is the strings block alone: the program reads the archive through
    // its file, and a loader that reads the section's data at start-up would read it all.
    AppendSection(program, pe, AppendedSectionName, stringsOffset, static_cast<uint32_t>(end - stringsOffset),
                  std::max(archiveOffset - stringsOffset, 1u));

    FillRecord(program, layout, settings, {stringsOffset, archiveOffset, placement.EndRecordOffset, 0}, summary);
    summary.SizesFilled = placement.SizesFilled;
    image.WriteAt(0, program);
    return {image.Problem().empty() ? ErrorSource::None : ErrorSource::Output, image.Problem()};
}
