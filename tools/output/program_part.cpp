// A build's opening (stub checks, strings, resources, the archive's checks and totals, --run) and
// its end: the record with its image CRC.
#include "tools/output/program_part.h"
#include "codec/crc32.h"
#include "tools/output/config_record.h"
#include "tools/output/image_resources.h"
#include "tools/output/program_to_run.h"
#include "tools/output/strings_block.h"
#include "tools/zip/zip_archive.h"
#include "tools/zip/zip_format.h"

const char AppendedSectionName[9] = "_kelvor_";

namespace {

// Resets the shared Crc32 register first, so no earlier CRC carries over, and returns its
// complement.
uint32_t Crc32Of(const unsigned char* bytes, uint32_t count) {
    BuildCrcTable();
    Crc32.Register = 0xFFFFFFFF;
    UpdateCrc(bytes, count);
    return ~Crc32.Register;
}

// What the appended section holds: a resource tree when the settings change the stub's
// resources, then the strings block.
struct AppendedParts {
    ImageResources Resources;
    Bytes Strings;
};

BuildError PrepareProgram(const Bytes& stub, const SfxSettings& settings, StubLayout& layout, AppendedParts& parts) {
    std::string problem = FindConfigRecord(stub, layout.RecordOffset);
    if (problem.empty()) problem = ParsePeImage(stub, layout.Pe);
    if (!problem.empty()) return {ErrorSource::Stub, problem};
    problem = MakeStringsBlock(settings, parts.Strings);
    if (!problem.empty()) return {ErrorSource::Settings, problem};
    const BuildError error = MakeImageResources(stub, layout.Pe, settings.Resources, parts.Resources);
    if (error.Source != ErrorSource::None) return error;
    // The old tree is cleared: it must not take the record with it.
    for (const FileSpan& span : parts.Resources.StubTree)
        if (span.Offset < layout.RecordOffset + sizeof(SfxConfigRecord) && layout.RecordOffset < span.Offset + span.Size)
            return {ErrorSource::Stub, "its resources overlap its configuration record"};
    return {};
}

BuildError SumEntries(const ZipArchive& archive, ImageSummary& summary) {
    // summary starts afresh; FillRecord keeps the TotalSize set here.
    summary = ImageSummary{};
    uint64_t totalSize = 0;
    for (const ZipEntry& entry : archive.Entries) {
        // Summed in 64 bits and checked only after every entry, so the 4 GiB limit of the record's
        // 32-bit TotalSize is applied to the true total.
        totalSize += entry.UncompressedSize;
        summary.CompressedSize += entry.CompressedSize;
        if (entry.LocalFlags & FlagEncrypted) summary.EncryptedEntries++;
    }
    if (totalSize > 0xFFFFFFFF) return {ErrorSource::Archive, "the entries hold 4 GiB or more uncompressed"};
    summary.Entries = archive.Entries.size();
    summary.NamesRewritten = archive.NamesRewritten;
    summary.Record.TotalSize = static_cast<uint32_t>(totalSize);
    return {};
}

Bytes ProgramWithStrings(const Bytes& stub, const PeLayout& pe, const AppendedParts& parts, uint32_t& stringsOffset) {
    const Bytes& strings = parts.Strings;
    Bytes program = stub;
    program.resize(static_cast<size_t>(AlignUp(program.size(), pe.FileAlignment)), 0);
    const auto sectionOffset = static_cast<uint32_t>(program.size());
    program.insert(program.end(), parts.Resources.Tree.begin(), parts.Resources.Tree.end());
    // With FileAlignment 0x200, a stub of 0x1234 bytes pads to 0x1400, where the section starts; a
    // 0x90-byte tree ends at 0x1490, and 0x30 bytes of strings go at 0x15D0 so that they end at
    // 0x1600, the padding falling before them.
    program.resize(static_cast<size_t>(AlignUp(program.size() + strings.size(), pe.FileAlignment)) - strings.size(),
                   0);
    stringsOffset = static_cast<uint32_t>(program.size());
    program.insert(program.end(), strings.begin(), strings.end());
    const auto sectionSize = static_cast<uint32_t>(program.size() - sectionOffset);
    // Raw and virtual size are both the padded length, 0x200 in that example.
    AppendSection(program, pe, AppendedSectionName, sectionOffset, sectionSize, sectionSize);
    PointAtResources(program, pe, parts.Resources);
    return program;
}

}  // namespace

BuildError OpenBuild(const Bytes& stub, const SfxSettings& settings, ZipArchive& archive, const ByteSource& zip,
                     BuildOpening& opening, ImageSummary& summary) {
    AppendedParts parts;
    BuildError error = PrepareProgram(stub, settings, opening.Layout, parts);
    if (error.Source != ErrorSource::None) return error;
    // The archive is checked only after the stub and settings pass, and --run after
    // CheckZipArchive, so the program is matched against any rewritten names.
    std::string problem = CheckZipArchive(archive, zip);
    if (!problem.empty()) return {ErrorSource::Archive, problem};
    error = SumEntries(archive, summary);
    if (error.Source != ErrorSource::None) return error;
    if (settings.Flags & SfxRunAfterUnzip) {
        problem = CheckProgramToRun(archive, settings.Run);
        if (!problem.empty()) return {ErrorSource::Settings, problem};
    }
    // The program part is laid out last, once every check has passed.
    opening.Program = ProgramWithStrings(stub, opening.Layout.Pe, parts, opening.StringsOffset);
    return {};
}

void FillRecord(Bytes& program, const StubLayout& stub, const SfxSettings& settings, const RecordPlacement& placement,
                ImageSummary& summary) {
    SfxConfigRecord& record = summary.Record;
    // Kept across the reset, which resets every other field, ImageCrc included, so the first write
    // leaves that field zero for the CRC.
    const uint32_t totalSize = record.TotalSize;
    record = SfxConfigRecord{};
    record.ArchiveOffset = placement.ArchiveOffset;
    record.StringsOffset = placement.StringsOffset;
    record.EndRecordOffset = placement.EndRecordOffset;
    record.TotalSize = totalSize;
    // The after-headers bit from the settings' flags is dropped and set again only from
    // settings.Crc.
    record.Flags = (settings.Flags & ~static_cast<uint32_t>(SfxCrcAfterHeaders)) | placement.Flags;
    if (settings.Crc == CrcCoverage::AfterHeaders) record.Flags |= SfxCrcAfterHeaders;
    if (summary.EncryptedEntries) record.Flags |= SfxPasswordProtected;
    record.CompleteMarker = 0xFFFF;
    record.EntryPoint = stub.Pe.EntryPoint;
    summary.StubFormat = stub.Pe.Format;
    WriteConfigRecord(program, stub.RecordOffset, record);

    // Last, over the final bytes (section table included) with the ImageCrc field still zero.
    summary.CrcStart = settings.Crc == CrcCoverage::AfterHeaders ? stub.Pe.SectionTableOffset : 0;
    if (settings.Crc != CrcCoverage::None) {
        // Covers CrcStart up to the archive: with the section table at 0x178 and the archive at
        // 0x1600, that is 0x1488 bytes. The record is then written again with the CRC in it.
        record.ImageCrc = Crc32Of(&program[summary.CrcStart], placement.ArchiveOffset - summary.CrcStart);
        WriteConfigRecord(program, stub.RecordOffset, record);
    }
}
