// Packs files into entries the stub reads: no descriptors, no ZIP64. Each local header is written
// first and again over itself once the data's CRC and sizes are known.
#include "tools/input/folder_archive.h"
#include <zlib.h>
#include <algorithm>
#include <functional>
#include "codec/zip_crypt.h"
#include "engine/utf8_name.h"
#include "tools/zip/deflate_data.h"
#include "tools/io/progress_line.h"
#include "tools/zip/zip_encrypt.h"
#include "tools/zip/zip_format.h"
#include "tools/zip/zip_writer.h"

namespace {

constexpr uint64_t Limit32 = 0xFFFFFFFF;
constexpr size_t MaxEntries = 0xFFFF;
constexpr uint32_t DosFolder = 0x10, DosFile = 0x20;
const char* const NeedsZip64 = ", which would need ZIP64; the stub reads no ZIP64";

uint32_t UpdateCrc32(uint32_t crc, const unsigned char* data, size_t n) {
    return static_cast<uint32_t>(crc32_z(crc, data, n));
}

// One file's data on its way into the archive: read, deflated or stored, encrypted when a
// password is set.
class FilePacker {
public:
    FilePacker(const PackItem& item, const PackSettings& settings, ByteSink zip)
        : item_(item), settings_(settings), zip_(zip), source_(file_) {}

    // Fills the entry's method, CRC and sizes; "" or "PATH: why".
    std::string Pack(WrittenEntry& entry) {
        if (!file_.OpenToRead(item_.Source.u8string())) return CannotRead(file_.Reason());
        if (file_.Size() != item_.Size) return CannotRead("its size changed while it was read");
        const uint64_t dataStart = zip_.Size();
        std::string problem = item_.Size <= WholeDeflateLimit ? PackWhole(entry) : PackStream(entry);
        if (!problem.empty()) return problem;
        entry.UncompressedSize = static_cast<uint32_t>(item_.Size);
        entry.CompressedSize = static_cast<uint32_t>(zip_.Size() - dataStart);
        if (encrypt_) entry.Flags |= FlagEncrypted;
        return zip_.Problem();
    }

private:
    std::string CannotRead(const std::string& reason) const {
        return item_.Source.u8string() + ": cannot read: " + reason;
    }

    // The stored bytes of the entry, after the encryption header when there is one.
    void Put(const unsigned char* data, size_t n) {
        if (!encrypt_) {
            zip_.Write(data, n);
            return;
        }
        piece_.assign(data, data + n);
        EncryptInPlace(piece_.data(), n);
        zip_.Write(piece_);
    }

    // Like Info-ZIP, an empty file stays plain: there is nothing to hide.
    void StartData(uint32_t crc) {
        encrypt_ = !settings_.Password.empty() && item_.Size > 0;
        if (encrypt_) zip_.Write(StartEncryption(settings_.Password, crc));
    }

    // Small files in one piece, for the whole-input compressor.
    std::string PackWhole(WrittenEntry& entry) {
        Bytes data;
        std::string problem = source_.ReadAt(0, static_cast<size_t>(item_.Size), data);
        if (!problem.empty()) return CannotRead(file_.Reason());
        AdvanceProgress(data.size());
        entry.Crc = UpdateCrc32(0, data.data(), data.size());
        StartData(entry.Crc);
        if (settings_.Level > 0 && !data.empty()) {
            const Bytes deflated = DeflateRaw(data.data(), data.size(), settings_.Level);
            if (deflated.size() < data.size()) {
                entry.Method = MethodDeflated;
                Put(deflated.data(), deflated.size());
                return "";
            }
        }
        Put(data.data(), data.size());
        return "";
    }

    // Reads the file through take, chunk by chunk, and checks it against crc when one is known.
    std::string ReadThrough(const std::function<void(const unsigned char*, size_t)>& take, uint32_t& crc,
                            bool known) {
        uint32_t found = 0;
        const std::string problem = source_.ForEachChunk(0, item_.Size, [&](const unsigned char* data, size_t n) {
            found = UpdateCrc32(found, data, n);
            take(data, n);
            return zip_.Problem().empty();
        });
        if (!problem.empty()) return CannotRead(file_.Reason());
        if (!zip_.Problem().empty()) return zip_.Problem();
        if (known && found != crc) return CannotRead("it changed while it was read");
        crc = found;
        return "";
    }

    // Larger files deflated as a stream; stored instead when that does not make them smaller.
    // An encrypted entry's header needs the CRC before the data: such files are read twice.
    std::string PackStream(WrittenEntry& entry) {
        const auto none = [](const unsigned char*, size_t) {};
        const bool crcFirst = !settings_.Password.empty();
        std::string problem = crcFirst ? ReadThrough(none, entry.Crc, false) : "";
        const uint64_t dataStart = zip_.Size();
        if (problem.empty() && settings_.Level > 0) {
            StartData(entry.Crc);
            DeflateStream deflater(settings_.Level, [this](const unsigned char* data, size_t n) { Put(data, n); });
            problem = ReadThrough([&](const unsigned char* data, size_t n) { deflater.Add(data, n); }, entry.Crc,
                                  crcFirst);
            if (problem.empty()) deflater.Finish();
            const uint64_t header = encrypt_ ? EncryptionHeaderSize : 0;
            if (problem.empty() && zip_.Size() - dataStart - header < item_.Size) {
                entry.Method = MethodDeflated;
                return "";
            }
            zip_.Truncate(dataStart);
        }
        if (!problem.empty()) return problem;
        StartData(entry.Crc);
        return ReadThrough([this](const unsigned char* data, size_t n) { Put(data, n); }, entry.Crc,
                           crcFirst || settings_.Level > 0);
    }

    const PackItem& item_;
    const PackSettings& settings_;
    ByteSink zip_;
    FileHandle file_;
    ByteSource source_;
    bool encrypt_ = false;
    Bytes piece_;
};

}  // namespace

std::string PackItems(const std::vector<PackItem>& items, const PackSettings& settings, ByteSink zip) {
    if (items.size() > MaxEntries)
        return std::to_string(items.size()) + " files and folders, more than " + std::to_string(MaxEntries) +
               NeedsZip64;
    uint64_t total = 0;
    for (const PackItem& item : items) {
        if (item.Size > Limit32) return item.Source.u8string() + ": 4 GiB or more" + NeedsZip64;
        total += item.Size;
        if (!settings.Password.empty() && item.Size > WholeDeflateLimit) total += item.Size;
    }
    StartProgress("packing", total);

    std::vector<WrittenEntry> entries;
    uint64_t centralSize = 0;
    for (const PackItem& item : items) {
        WrittenEntry entry;
        entry.Name = item.Name;
        // Names come from the file system as UTF-8; marked so, they unzip exactly on any code page.
        if (std::any_of(item.Name.begin(), item.Name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            entry.Flags |= FlagUtf8Name;
        entry.DosDate = item.Time.Date;
        entry.DosTime = item.Time.Time;
        entry.ExternalAttributes = item.Folder ? DosFolder : DosFile;
        entry.LocalOffset = static_cast<uint32_t>(zip.Size());
        zip.Write(LocalHeaderOf(entry));
        if (!item.Folder) {
            const std::string problem = FilePacker(item, settings, zip).Pack(entry);
            if (!problem.empty()) return problem;
            zip.WriteAt(entry.LocalOffset, LocalHeaderOf(entry));
        }
        centralSize += CentralHeaderSize + entry.Name.size();
        if (zip.Size() + centralSize + EndRecordSize > Limit32)
            return item.Source.u8string() + ": the archive passes 4 GiB here" + NeedsZip64;
        entries.push_back(std::move(entry));
    }
    zip.Write(CentralDirectoryOf(entries, static_cast<uint32_t>(zip.Size())));
    return zip.Problem();
}
