// Image assembly: stub, strings block, rewritten archive, section header, record, image CRC.
#include "tools/image_builder.h"
#include "codec/crc32.h"
#include "tools/config_record.h"
#include "tools/pe_image.h"
#include "tools/strings_block.h"
#include "tools/zip_archive.h"
#include "tools/zip_format.h"
#include "tools/zip_rewrite.h"

namespace {

const char SectionName[9] = "_kelvor_";

BuildError Fail(ErrorSource source, const std::string& text) { return {source, text}; }

uint32_t Crc32Of(const unsigned char* bytes, uint32_t count) {
    BuildCrcTable();
    Crc32.Register = 0xFFFFFFFF;
    UpdateCrc(bytes, count);
    return ~Crc32.Register;
}

}  // namespace

BuildError BuildImage(const Bytes& stub, const Bytes& zip, const SfxSettings& settings, Bytes& image,
                      ImageSummary& summary) {
    size_t recordOffset = 0;
    std::string problem = FindConfigRecord(stub, recordOffset);
    PeLayout pe{};
    if (problem.empty()) problem = ParsePeImage(stub, pe);
    if (!problem.empty()) return Fail(ErrorSource::Stub, problem);
    Bytes strings;
    problem = MakeStringsBlock(settings, strings);
    if (!problem.empty()) return Fail(ErrorSource::Settings, problem);
    ZipArchive archive;
    problem = ParseZipArchive(zip, archive);
    if (!problem.empty()) return Fail(ErrorSource::Archive, problem);

    summary = ImageSummary{};
    uint64_t totalSize = 0;
    for (const ZipEntry& entry : archive.Entries) {
        totalSize += entry.UncompressedSize;
        summary.CompressedSize += entry.CompressedSize;
        if (entry.LocalFlags & FlagEncrypted) summary.EncryptedEntries++;
    }
    if (totalSize > 0xFFFFFFFF) return Fail(ErrorSource::Archive, "the entries hold 4 GiB or more uncompressed");

    image = stub;
    image.resize(static_cast<size_t>(AlignUp(image.size(), pe.FileAlignment)), 0);
    const auto stringsOffset = static_cast<uint32_t>(image.size());
    image.insert(image.end(), strings.begin(), strings.end());
    const auto archiveOffset = static_cast<uint32_t>(image.size());
    const ArchivePlacement placement = AppendArchive(archive, zip, image);
    const uint64_t dataEnd = image.size();
    image.resize(static_cast<size_t>(AlignUp(image.size(), pe.FileAlignment)), 0);
    if (image.size() > 0xFFFFFFFF) return Fail(ErrorSource::Archive, "the image would be 4 GiB or more");
    AppendSection(image, pe, SectionName, stringsOffset, static_cast<uint32_t>(dataEnd - stringsOffset));

    SfxConfigRecord& record = summary.Record;
    record = SfxConfigRecord{};
    record.ArchiveOffset = archiveOffset;
    record.StringsOffset = stringsOffset;
    record.EndRecordOffset = placement.EndRecordOffset;
    record.TotalSize = static_cast<uint32_t>(totalSize);
    record.Flags = settings.Flags & ~static_cast<uint32_t>(SfxCrcAfterHeaders);
    if (settings.Crc == CrcCoverage::AfterHeaders) record.Flags |= SfxCrcAfterHeaders;
    if (summary.EncryptedEntries) record.Flags |= SfxPasswordProtected;
    record.CompleteMarker = 0xFFFF;
    record.EntryPoint = pe.EntryPoint;
    WriteConfigRecord(image, recordOffset, record);

    // Last, over the final bytes (section table included) with the ImageCrc field still zero.
    summary.CrcStart = settings.Crc == CrcCoverage::AfterHeaders ? pe.SectionTableOffset : 0;
    if (settings.Crc != CrcCoverage::None) {
        record.ImageCrc = Crc32Of(&image[summary.CrcStart], archiveOffset - summary.CrcStart);
        WriteConfigRecord(image, recordOffset, record);
    }
    summary.Entries = archive.Entries.size();
    summary.SizesFilled = placement.SizesFilled;
    return {};
}
