// Spreading an archive over volumes: which bytes must stay together, and the multi-disk records.
#include "tools/output/spanned_archive.h"
#include <algorithm>
#include "tools/zip/end_record.h"
#include "tools/io/progress_line.h"
#include "tools/zip/zip_format.h"
#include "tools/zip/zip_rewrite.h"
#include "tools/zip/zip_writer.h"

namespace {

// An encrypted entry's data begins with this many header bytes, which travel in the same unit as
// its local header.
constexpr uint32_t EncryptionHeaderSize = 12;

// Places units through the splitter, the spanning marker in front of the first so that disk 1
// always holds a header after it.
class UnitWriter {
public:
    // The marker waits in lead_ until the first Append, so Reserve counts its 4 bytes with the
    // first unit and both always land in the same volume.
    explicit UnitWriter(VolumeSplitter& splitter) : splitter_(splitter) { AppendU32(lead_, DataDescriptorSignature); }

    // Finds room for a unit of n bytes; at is where the unit itself will start.
    bool Reserve(size_t n, const std::string& what, VolumePosition& at) {
        // Room is asked for the marker and the unit together, but at is then moved past the
        // marker: a first unit placed at offset 0 is reported at offset 4.
        if (!splitter_.Reserve(lead_.size() + n, at)) {
            problem_ = Describe(lead_.size() + n, what);
            return false;
        }
        at.Offset += static_cast<uint32_t>(lead_.size());
        return true;
    }

    // The first unit is written in one piece with the marker in front of it. After that lead_ is
    // empty, so later units get no prefix and Reserve adds nothing for them.
    void Append(const Bytes& unit) {
        lead_.insert(lead_.end(), unit.begin(), unit.end());
        splitter_.Append(lead_);
        lead_.clear();
    }

    // Nothing is written when Reserve fails, and Problem then holds the reason.
    bool Put(const Bytes& unit, const std::string& what, VolumePosition& at) {
        if (!Reserve(unit.size(), what, at)) return false;
        Append(unit);
        return true;
    }

    const std::string& Problem() const { return problem_; }

    // Why a unit of n bytes found no room.
    std::string Describe(size_t n, const std::string& what) const {
        const std::string size = std::to_string(splitter_.VolumeSize());
        const std::string most = std::to_string(splitter_.MaxVolumes());
        // A unit that would fit an empty volume failed only because no volume is left to open.
        if (splitter_.Volumes() == splitter_.MaxVolumes() && n <= splitter_.VolumeSize())
            return "the set would need more than " + most + " disks; at most " + most + " can be labelled";
        const std::string unit = "the " + std::to_string(n) + "-byte " + what;
        // On the first volume, a unit that an empty volume could hold was refused because the
        // program part leaves too little room, or no archive byte would come before it.
        if (splitter_.Here().Volume == 0 && splitter_.FirstStart() > 0 && n <= splitter_.VolumeSize())
            return "volumes of " + size + " bytes: the first cannot hold the " +
                   std::to_string(splitter_.FirstStart()) + "-byte program part and " + unit + " after it";
        return "volumes of " + size + " bytes cannot hold " + unit;
    }

private:
    VolumeSplitter& splitter_;
    Bytes lead_;
    std::string problem_;
};

std::string Named(const std::string& record, const ZipEntry& entry) {
    return record + " of entry \"" + ShownName(entry.Name) + "\"";
}

}  // namespace

BuildError SpreadArchive(const ZipArchive& archive, const ByteSource& source, VolumeSplitter& splitter,
                          std::vector<EntrySpan>& spans, unsigned& sizesFilled) {
    UnitWriter writer(splitter);
    // Where each local header starts, in entry order; the central directory headers are rewritten
    // from these.
    std::vector<VolumePosition> locals;
    uint64_t total = 0;
    // The sum of 32-bit compressed sizes is kept in 64 bits, so the progress total cannot wrap.
    for (const ZipEntry& entry : archive.Entries) total += entry.CompressedSize;
    StartProgress("spanning", total);
    for (const ZipEntry& entry : archive.Entries) {
        const uint32_t whole = entry.CompressedSize;
        // The stub reads the encryption header with one exact read, not through its blocks.
        const uint32_t kept = entry.LocalFlags & FlagEncrypted ? std::min(whole, EncryptionHeaderSize) : 0;
        const bool descriptor = (entry.LocalFlags & FlagDescriptor) != 0;
        // After the data the stub seeks over the descriptor, which cannot go on to the next
        // volume either: the data's last byte goes with it.
        const uint32_t tail = descriptor && whole > kept ? 1 : 0;

        // The unit carries the local header and the kept encryption bytes. For example, an
        // encrypted entry of 10 bytes with a descriptor keeps all 10, so tail is 0 and the
        // descriptor joins this unit.
        Bytes unit = LocalHeaderWithSizes(entry, sizesFilled), front;
        std::string problem = source.ReadAt(entry.DataOffset, kept, front);
        if (!problem.empty()) return {ErrorSource::Output, problem};
        unit.insert(unit.end(), front.begin(), front.end());
        // Measured after the kept bytes, so the span's DataOffset points past any encryption
        // header.
        const auto dataStart = static_cast<uint32_t>(unit.size());
        // This happens only when every data byte was kept with the header, including entries with
        // no data at all.
        if (descriptor && !tail) AppendEntryDescriptor(entry, unit);
        VolumePosition at{};
        if (!writer.Put(unit, Named("local header", entry), at)) return {ErrorSource::Settings, writer.Problem()};
        locals.push_back(at);

        // Disk counts from 1 while VolumePosition counts from 0; DataSize leaves out the kept
        // bytes.
        EntrySpan span{entry.Name, static_cast<uint16_t>(at.Volume + 1), at.Offset + dataStart, whole - kept, {}};
        uint32_t before = 0;
        bool fits = true;
        // For an encrypted 100-byte entry with a descriptor, this streams 100 - 12 - 1 = 87 bytes;
        // the last byte is read separately below.
        problem = source.ForEachChunk(entry.DataOffset + kept, whole - kept - tail, [&](const unsigned char* data, size_t n) {
            fits = splitter.AppendData(data, n, before, span.Cuts);
            before += static_cast<uint32_t>(n);
            return fits && splitter.Problem().empty();
        });
        // A read failure is reported before a write failure, and either one before running out of
        // volumes.
        if (problem.empty()) problem = splitter.Problem();
        if (!problem.empty()) return {ErrorSource::Output, problem};
        // A single byte fits any volume, so Describe can only report that the disks have run out.
        if (!fits) return {ErrorSource::Settings, writer.Describe(1, Named("data", entry))};
        if (tail) {
            Bytes end;
            problem = source.ReadAt(entry.DataOffset + whole - 1, 1, end);
            if (!problem.empty()) return {ErrorSource::Output, problem};
            AppendEntryDescriptor(entry, end);
            // Taken before Put, so a move to a new volume by the last byte and descriptor can be
            // detected.
            const size_t volume = splitter.Here().Volume;
            if (!writer.Put(end, Named("last data byte and data descriptor", entry), at)) return {ErrorSource::Settings, writer.Problem()};
            // The data is then cut before its last byte, so the recorded cut equals DataSize - 1.
            if (at.Volume != volume) span.Cuts.push_back(whole - kept - 1);
        }
        spans.push_back(std::move(span));
    }

    std::vector<size_t> centralVolumes;
    VolumePosition firstCentral{};
    uint32_t centralSize = 0;
    for (size_t i = 0; i < archive.Entries.size(); i++) {
        Bytes central;
        // Each central header gets its local header's volume and its offset within that volume.
        AppendCentralHeader(archive.Entries[i].CentralHeader, static_cast<uint16_t>(locals[i].Volume), locals[i].Offset,
                            central);
        VolumePosition at{};
        if (!writer.Put(central, Named("central directory header", archive.Entries[i]), at)) return {ErrorSource::Settings, writer.Problem()};
        if (i == 0) firstCentral = at;
        centralVolumes.push_back(at.Volume);
        centralSize += static_cast<uint32_t>(central.size());
    }

    VolumePosition end{};
    // The record and the archive comment are reserved as one unit, so the comment never continues
    // on another volume.
    if (!writer.Reserve(EndRecordSize + archive.Comment.size(), "end record with the archive comment", end))
        return {ErrorSource::Settings, writer.Problem()};
    // With no entries the central directory is empty and starts where the end record does. The
    // marker is still in lead_ then, so it is written in front of the record.
    if (archive.Entries.empty()) firstCentral = end;
    Bytes record;
    // The count for the end record's disk is how many central headers landed on that volume: 3 of
    // 5 on the last volume gives 3.
    AppendEndRecord({static_cast<uint16_t>(end.Volume), static_cast<uint16_t>(firstCentral.Volume),
                     static_cast<uint16_t>(std::count(centralVolumes.begin(), centralVolumes.end(), end.Volume)),
                     static_cast<uint16_t>(archive.Entries.size()), centralSize, firstCentral.Offset},
                    archive.Comment, record);
    writer.Append(record);
    if (!splitter.Problem().empty()) return {ErrorSource::Output, splitter.Problem()};
    return {};
}
