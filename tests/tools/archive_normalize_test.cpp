// ZIP64 archives rewritten without their ZIP64 fields when every value fits 32 bits, refused
// when one does not; entries the builder cannot recompress refused, naming them.
#include <gtest/gtest.h>
#include "tests/tools/zip_maker.h"
#include "tools/zip/archive_normalize.h"
#include "tools/zip/zip_archive.h"

namespace {

Bytes Zip64Extra(const std::vector<uint64_t>& values) {
    Bytes extra;
    AppendU16(extra, 0x0001);
    AppendU16(extra, static_cast<uint16_t>(8 * values.size()));
    for (const uint64_t value : values) {
        AppendU32(extra, static_cast<uint32_t>(value));
        AppendU32(extra, static_cast<uint32_t>(value >> 32));
    }
    return extra;
}

Bytes Joined(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The model NormalizeArchive leaves must be what reading its output back makes: the steps after
// it take that model, and never read the archive again.
void ExpectModelOf(const ZipArchive& model, const Bytes& written) {
    ZipArchive read;
    ASSERT_EQ(ReadZipArchive(written, ZipSource::WholeArchive, read), "");
    ASSERT_EQ(model.Entries.size(), read.Entries.size());
    for (size_t i = 0; i < read.Entries.size(); i++) {
        const ZipEntry& a = model.Entries[i];
        const ZipEntry& b = read.Entries[i];
        SCOPED_TRACE(b.Name);
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(a.LocalFlags, b.LocalFlags);
        EXPECT_EQ(a.Method, b.Method);
        EXPECT_EQ(a.Crc, b.Crc);
        EXPECT_EQ(a.CompressedSize, b.CompressedSize);
        EXPECT_EQ(a.UncompressedSize, b.UncompressedSize);
        EXPECT_EQ(a.LocalOffset, b.LocalOffset);
        EXPECT_EQ(a.LocalHeader, b.LocalHeader);
        EXPECT_EQ(a.CentralHeader, b.CentralHeader);
        EXPECT_EQ(a.DataOffset, b.DataOffset);
        EXPECT_EQ(a.LocalZip64, b.LocalZip64);
        EXPECT_EQ(a.CentralZip64, b.CentralZip64);
    }
    EXPECT_EQ(model.End.At, read.End.At);
    const EndRecord& x = model.End.Record;
    const EndRecord& y = read.End.Record;
    EXPECT_EQ(std::vector<uint32_t>({x.Disk, x.CentralDisk, x.DiskEntries, x.Entries, x.CentralSize, x.CentralOffset}),
              std::vector<uint32_t>({y.Disk, y.CentralDisk, y.DiskEntries, y.Entries, y.CentralSize, y.CentralOffset}));
    EXPECT_EQ(model.End.Zip64, read.End.Zip64);
    EXPECT_EQ(model.Comment, read.Comment);
}

// The archive read into its model, then made fit, as sfxbuild does; the model checked against
// the output whenever there is one.
std::string ReadAndNormalize(const Bytes& zip, Bytes& normalized, ArchiveChanges& changes) {
    ZipArchive archive;
    std::string problem = ReadZipArchive(zip, ZipSource::WholeArchive, archive);
    if (problem.empty()) problem = NormalizeArchive(archive, zip, normalized, changes);
    if (problem.empty() && !normalized.empty()) ExpectModelOf(archive, normalized);
    return problem;
}

void AppendU64(Bytes& out, uint64_t value) {
    AppendU32(out, static_cast<uint32_t>(value));
    AppendU32(out, static_cast<uint32_t>(value >> 32));
}

// A ZIP64 end record and its locator before the end record, which keeps 0xFFFF entries.
void AddZip64End(MadeZip& zip, uint64_t entries) {
    Bytes& data = zip.Data;
    const uint32_t centralSize = GetU32(&data[zip.End + 12]), centralOffset = GetU32(&data[zip.End + 16]);
    Bytes records;
    AppendU32(records, 0x06064b50);
    AppendU64(records, 44);
    AppendU16(records, 45);
    AppendU16(records, 45);
    AppendU32(records, 0);
    AppendU32(records, 0);
    AppendU64(records, entries);
    AppendU64(records, entries);
    AppendU64(records, centralSize);
    AppendU64(records, centralOffset);
    AppendU32(records, 0x07064b50);
    AppendU32(records, 0);
    AppendU64(records, zip.End);
    AppendU32(records, 1);
    PutU16(&data[zip.End + 8], 0xFFFF);
    PutU16(&data[zip.End + 10], 0xFFFF);
    data.insert(data.begin() + static_cast<long>(zip.End), records.begin(), records.end());
    zip.End += records.size();
}

// Sizes in both headers left to the ZIP64 extra field, as Info-ZIP zip writes from a pipe.
void MarkSizes(MadeZip& zip, size_t entry) {
    for (const size_t at : {zip.Local[entry] + 18, zip.Local[entry] + 22, zip.Central[entry] + 20,
                            zip.Central[entry] + 24})
        PutU32(&zip.Data[at], 0xFFFFFFFF);
}

TEST(ArchiveNormalize, DropsZip64FieldsAndKeepsEveryOtherByte) {
    const Bytes times = ExtraField(0x5455, 5);
    MadeEntry first{"a.txt", "first entry"};
    first.LocalExtra = Joined(Zip64Extra({11, 11}), times);
    first.CentralExtra = Joined(times, Zip64Extra({11, 11}));
    MadeEntry second = Deflated("dir/b.txt", "second, deflated and described");
    second.Flags = 8;
    second.LocalExtra = Zip64Extra({0, 0});
    MadeEntry plain{"c.txt", "no ZIP64 here"};
    plain.CentralExtra = times;
    MadeZip zip = MakeZip({first, second, plain});
    MarkSizes(zip, 0);
    PutU32(&zip.Data[zip.Local[1] + 18], 0xFFFFFFFF);
    PutU32(&zip.Data[zip.Local[1] + 22], 0xFFFFFFFF);
    const MadeZip original = zip;
    AddZip64End(zip, 3);

    ZipArchive before;
    ASSERT_NE(ParseZipArchive(zip.Data, before), "");
    Bytes normalized;
    ArchiveChanges changes{};
    ASSERT_EQ(ReadAndNormalize(zip.Data, normalized, changes), "");
    EXPECT_TRUE(changes.Zip64Dropped);
    EXPECT_EQ(changes.Recompressed, 0u);
    ZipArchive after;
    ASSERT_EQ(ParseZipArchive(normalized, after), "");
    ASSERT_EQ(after.Entries.size(), 3u);
    const struct {
        const char* Name;
        uint16_t Flags;
        uint32_t Size;
        Bytes LocalExtra, CentralExtra;
    } expected[] = {{"a.txt", 0, 11, times, times},
                    {"dir/b.txt", 8, 30, {}, {}},
                    {"c.txt", 0, 13, {}, times}};
    for (size_t i = 0; i < 3; i++) {
        const ZipEntry& entry = after.Entries[i];
        SCOPED_TRACE(entry.Name);
        EXPECT_EQ(entry.Name, expected[i].Name);
        EXPECT_EQ(entry.LocalFlags, expected[i].Flags);
        EXPECT_EQ(entry.UncompressedSize, expected[i].Size);
        EXPECT_EQ(entry.Crc, GetU32(&original.Data[original.Central[i] + 16]));
        const size_t nameEnd = 30 + entry.Name.size();
        EXPECT_EQ(Bytes(entry.LocalHeader.begin() + static_cast<long>(nameEnd), entry.LocalHeader.end()),
                  expected[i].LocalExtra);
        EXPECT_EQ(Bytes(entry.CentralHeader.begin() + 46 + static_cast<long>(entry.Name.size()),
                        entry.CentralHeader.end()),
                  expected[i].CentralExtra);
        // Version, flags, method, time and date as they were.
        const unsigned char* source = &original.Data[original.Local[i]];
        EXPECT_EQ(Bytes(source + 4, source + 14), Bytes(entry.LocalHeader.begin() + 4, entry.LocalHeader.begin() + 14));
    }
}

TEST(ArchiveNormalize, LeavesAnArchiveWithoutZip64OrOtherMethodsAlone) {
    MadeEntry entry{"a.txt"};
    entry.CentralExtra = ExtraField(0x5455, 5);
    Bytes normalized{1};
    ArchiveChanges changes{};
    EXPECT_EQ(ReadAndNormalize(MakeZip({entry, Deflated("b.txt", "b")}).Data, normalized, changes), "");
    EXPECT_TRUE(normalized.empty());
    EXPECT_FALSE(changes.Zip64Dropped);
}

TEST(ArchiveNormalize, RefusesWhatOnlyZip64OrThePasswordCouldHold) {
    const std::string needs = ", which needs ZIP64; the stub reads only archives and entries below 4 GiB";
    const struct {
        const char* Case;
        void (*Craft)(MadeZip&);
        std::vector<MadeEntry> Entries;
        std::string Line;
    } cases[] = {
        {"an entry of 4 GiB",
         [](MadeZip& zip) {
             PutU32(&zip.Data[zip.Central[0] + 24], 0xFFFFFFFF);
             AddZip64End(zip, 1);
         },
         {{"big", "data", 0, 0, {}, Zip64Extra({0x100000000})}},
         "entry \"big\": 4294967296 bytes" + needs},
        {"a local header 5 GiB in",
         [](MadeZip& zip) { PutU32(&zip.Data[zip.Central[0] + 42], 0xFFFFFFFF); },
         {{"far", "data", 0, 0, {}, Zip64Extra({0x140000000})}},
         "entry \"far\": local header at offset 5368709120" + needs},
        {"70,000 entries", [](MadeZip& zip) { AddZip64End(zip, 70000); }, {{"a"}},
         "70000 entries, which needs ZIP64; the stub reads at most 65,535"},
        {"encrypted BZip2", [](MadeZip&) {}, {{"secret.txt", "data", 12, 1}},
         "entry \"secret.txt\": encrypted, in compression method 12 (BZip2); the builder cannot recompress it "
         "without the password"},
        // Both headers come out with one method, and recompressed with one descriptor bit.
        {"headers disagreeing on the method", [](MadeZip& zip) { PutU16(&zip.Data[zip.Local[0] + 8], 8); },
         {{"packed.txt", "data", 12}},
         "entry \"packed.txt\": local and central headers disagree on method or encryption (damaged archive)"},
        {"headers disagreeing on the descriptor", [](MadeZip& zip) { PutU16(&zip.Data[zip.Local[0] + 6], 8); },
         {{"packed.txt", "data", 12}},
         "entry \"packed.txt\": local and central headers disagree on whether a data descriptor follows (damaged "
         "archive)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        MadeZip zip = MakeZip(c.Entries);
        c.Craft(zip);
        Bytes normalized;
        ArchiveChanges changes{};
        EXPECT_EQ(ReadAndNormalize(zip.Data, normalized, changes), c.Line);
        EXPECT_TRUE(normalized.empty());
    }
}

TEST(ArchiveNormalize, ReadsZip64ValuesIntoTheModel) {
    MadeEntry first{"a.txt", "first entry"};
    first.LocalExtra = Zip64Extra({11, 11});
    first.CentralExtra = Zip64Extra({11, 11});
    MadeZip zip = MakeZip({first, {"b.txt"}});
    MarkSizes(zip, 0);
    const uint32_t secondOffset = GetU32(&zip.Data[zip.Central[1] + 42]);
    const Bytes secondExtra = Zip64Extra({secondOffset});
    PutU32(&zip.Data[zip.Central[1] + 42], 0xFFFFFFFF);
    PutU16(&zip.Data[zip.Central[1] + 30], static_cast<uint16_t>(secondExtra.size()));
    zip.Data.insert(zip.Data.begin() + static_cast<long>(zip.Central[1] + 46 + 5), secondExtra.begin(),
                    secondExtra.end());
    PutU32(&zip.Data[zip.End + secondExtra.size() + 12], GetU32(&zip.Data[zip.End + secondExtra.size() + 12]) + 12);
    zip.End += secondExtra.size();
    AddZip64End(zip, 2);

    ZipArchive archive;
    ASSERT_EQ(ReadZipArchive(zip.Data, ZipSource::WholeArchive, archive), "");
    EXPECT_TRUE(archive.End.Zip64);
    ASSERT_EQ(archive.Entries.size(), 2u);
    const struct {
        uint32_t Size, LocalOffset;
        bool LocalZip64, CentralZip64;
    } expected[] = {{11, 0, true, true}, {4, secondOffset, false, true}};
    for (size_t i = 0; i < 2; i++) {
        const ZipEntry& entry = archive.Entries[i];
        SCOPED_TRACE(entry.Name);
        EXPECT_EQ(entry.CompressedSize, expected[i].Size);
        EXPECT_EQ(entry.UncompressedSize, expected[i].Size);
        EXPECT_EQ(entry.LocalOffset, expected[i].LocalOffset);
        EXPECT_EQ(entry.LocalZip64, expected[i].LocalZip64);
        EXPECT_EQ(entry.CentralZip64, expected[i].CentralZip64);
    }
}

// One reader refuses damage, so normalizing says what the checks would, in one line naming the
// entry, with ZIP64 records or without.
TEST(ArchiveNormalize, RefusesDamageAsTheChecksDo) {
    const struct {
        const char* Case;
        void (*Craft)(MadeZip&);
        std::vector<MadeEntry> Entries;
        std::string Line;
    } cases[] = {
        {"another name in the local header", [](MadeZip& zip) { zip.Data[zip.Local[1] + 30] = 'B'; },
         {{"a.txt"}, {"b.txt"}}, "entry \"b.txt\": the local header holds another name (damaged archive)"},
        {"another CRC in the local header of an entry to recompress",
         [](MadeZip& zip) { zip.Data[zip.Local[0] + 14] ^= 1; }, {{"packed.txt", "data", 12}},
         "entry \"packed.txt\": local and central headers disagree on CRC or sizes (damaged archive)"},
        {"a ZIP64 size missing",
         [](MadeZip& zip) {
             PutU32(&zip.Data[zip.Central[0] + 20], 0xFFFFFFFF);
             PutU32(&zip.Data[zip.Central[0] + 24], 0xFFFFFFFF);
         },
         {{"a.txt", "data", 0, 0, {}, Zip64Extra({4})}},
         "entry \"a.txt\": ZIP64 sizes or offset missing from its extra field (damaged archive)"},
        {"a ZIP64 size missing from the local header",
         [](MadeZip& zip) { PutU32(&zip.Data[zip.Local[0] + 18], 0xFFFFFFFF); }, {{"a.txt"}},
         "entry \"a.txt\": ZIP64 sizes missing from its local header's extra field (damaged archive)"},
        {"a ZIP64 archive whose directory is cut",
         [](MadeZip& zip) {
             AddZip64End(zip, 2);
             zip.Data[zip.Central[1]] = 'X';
         },
         {{"a.txt"}, {"b.txt"}}, "central directory entry 2: no central header where one should be (damaged archive)"},
        {"a locator pointing at nothing",
         [](MadeZip& zip) {
             AddZip64End(zip, 1);
             PutU32(&zip.Data[zip.End - 12], 0);
         },
         {{"a.txt"}}, "ZIP64 archive whose locator points at no ZIP64 end record (damaged archive)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        MadeZip zip = MakeZip(c.Entries);
        c.Craft(zip);
        Bytes normalized;
        ArchiveChanges changes{};
        EXPECT_EQ(ReadAndNormalize(zip.Data, normalized, changes), c.Line);
        EXPECT_TRUE(normalized.empty());
        ZipArchive archive;
        EXPECT_EQ(ParseZipArchive(zip.Data, archive), c.Line);
    }
}

}  // namespace
