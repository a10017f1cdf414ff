// Image assembly: stub, strings block, rewritten archive, section header, record, image CRC.
#include "tools/image_builder.h"
#include <algorithm>
#include "tools/program_part.h"
#include "tools/zip_archive.h"
#include "tools/zip_format.h"
#include "tools/zip_rewrite.h"

BuildError BuildImage(const Bytes& stub, const Bytes& zip, const SfxSettings& settings, Bytes& image,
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

    const PeLayout& pe = layout.Pe;
    image = stub;
    image.resize(static_cast<size_t>(AlignUp(image.size(), pe.FileAlignment)), 0);
    const auto stringsOffset = static_cast<uint32_t>(image.size());
    image.insert(image.end(), strings.begin(), strings.end());
    const auto archiveOffset = static_cast<uint32_t>(image.size());
    const ArchivePlacement placement = AppendArchive(archive, zip, image);
    const size_t archiveEnd = image.size();
    image.resize(static_cast<size_t>(AlignUp(image.size(), pe.FileAlignment)), 0);
    // The padding ends the archive's comment, so that ZIP tools find no data after the archive.
    const size_t comment = archive.Comment.size() + (image.size() - archiveEnd);
    if (comment <= 0xFFFF)
        PutU16(&image[placement.EndRecordOffset + EndCommentLengthAt], static_cast<uint16_t>(comment));
    if (image.size() > 0xFFFFFFFF) return {ErrorSource::Archive, "the image would be 4 GiB or more"};
    // In memory the section is the strings block alone: the program reads the archive through
    // its file, and a loader that reads the section's data at start-up would read it all.
    AppendSection(image, pe, AppendedSectionName, stringsOffset, std::max(archiveOffset - stringsOffset, 1u));

    FillRecord(image, layout, settings, {stringsOffset, archiveOffset, placement.EndRecordOffset, 0}, summary);
    summary.SizesFilled = placement.SizesFilled;
    return {};
}
