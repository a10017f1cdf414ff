// Packs files into entries the stub reads: sizes known in advance, no descriptors, no ZIP64.
#include "tools/folder_archive.h"
#include <zlib.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include "engine/utf8_name.h"
#include "tools/deflate_data.h"
#include "tools/zip_encrypt.h"
#include "tools/zip_format.h"
#include "tools/zip_writer.h"

namespace {

constexpr uint64_t Limit32 = 0xFFFFFFFF;
constexpr size_t MaxEntries = 0xFFFF;
constexpr uint32_t DosFolder = 0x10, DosFile = 0x20;
const char* const NeedsZip64 = ", which would need ZIP64; the stub reads no ZIP64";

std::string ReadWhole(const PackItem& item, Bytes& data) {
    errno = 0;
    std::ifstream file(item.Source, std::ios::binary);
    if (!file) return item.Source.u8string() + ": cannot read: " + (errno ? std::strerror(errno) : "open failed");
    data.resize(item.Size);
    file.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (static_cast<uint64_t>(file.gcount()) != item.Size || file.peek() != std::char_traits<char>::eof())
        return item.Source.u8string() + ": cannot read: its size changed while it was read";
    if (file.bad()) return item.Source.u8string() + ": cannot read: read error";
    return "";
}

// The file's data as stored: deflated unless that does not make it smaller.
void Compress(const Bytes& data, int level, WrittenEntry& entry) {
    entry.Crc = static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
    entry.UncompressedSize = static_cast<uint32_t>(data.size());
    if (!data.empty()) {
        Bytes deflated = DeflateRaw(data.data(), data.size(), level);
        if (deflated.size() < data.size()) {
            entry.Method = MethodDeflated;
            entry.Data = std::move(deflated);
            return;
        }
    }
    entry.Data = data;
}

}  // namespace

std::string PackItems(const std::vector<PackItem>& items, const PackSettings& settings, Bytes& zip) {
    if (items.size() > MaxEntries)
        return std::to_string(items.size()) + " files and folders, more than " + std::to_string(MaxEntries) +
               NeedsZip64;
    uint64_t total = 0;
    for (const PackItem& item : items) {
        if (item.Size > Limit32) return item.Source.u8string() + ": 4 GiB or more" + NeedsZip64;
        total += item.Size;
    }

    std::vector<WrittenEntry> entries;
    uint64_t done = 0, archiveSize = 0;
    Bytes data;
    for (const PackItem& item : items) {
        WrittenEntry entry;
        entry.Name = item.Name;
        // Names come from the file system as UTF-8; marked so, they unzip exactly on any code page.
        if (std::any_of(item.Name.begin(), item.Name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            entry.Flags |= FlagUtf8Name;
        entry.DosDate = item.Time.Date;
        entry.DosTime = item.Time.Time;
        entry.ExternalAttributes = item.Folder ? DosFolder : DosFile;
        if (!item.Folder) {
            const std::string problem = ReadWhole(item, data);
            if (!problem.empty()) return problem;
            Compress(data, settings.Level, entry);
            // Like Info-ZIP, an empty file stays plain: there is nothing to hide.
            if (!settings.Password.empty() && !data.empty()) {
                entry.Flags |= FlagEncrypted;
                entry.Data = EncryptEntryData(entry.Data, settings.Password, entry.Crc);
            }
            done += item.Size;
            if (settings.Progress) settings.Progress(done, total);
        }
        // A local header and a central one, each with the name; the end record follows.
        archiveSize += 2 * (CentralHeaderSize + entry.Name.size()) + entry.Data.size();
        if (archiveSize + EndRecordSize > Limit32)
            return item.Source.u8string() + ": the archive passes 4 GiB here" + NeedsZip64;
        entries.push_back(std::move(entry));
    }
    zip = WriteZip(entries);
    return "";
}
