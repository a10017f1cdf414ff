// The program for a set that another tool split: its record from the set's last volume, and
// the last volumes it cannot describe refused.
#include <gtest/gtest.h>
#include <zlib.h>
#include "tests/tools/tools_test_support.h"
#include "tests/tools/zip_maker.h"
#include "tools/output/set_program.h"

namespace {

// A last volume as a split set ends: the whole central directory, its end record on disk n.
Bytes LastVolume(const std::vector<MadeEntry>& entries, uint16_t disk, uint16_t centralDisk) {
    MadeZip zip = MakeZip(entries);
    PutU16(&zip.Data[zip.End + 4], disk);
    PutU16(&zip.Data[zip.End + 6], centralDisk);
    return zip.Data;
}

// Two entries, the first encrypted: its data is its 12-byte encryption header and 6 bytes.
Bytes EncryptedLastVolume() {
    MadeZip zip = MakeZip({{"a.txt", std::string(12, 'h') + "secret", 0, 1}, {"b.txt", "open"}});
    PutU32(&zip.Data[zip.Central[0] + 24], 6);
    PutU16(&zip.Data[zip.End + 4], 2);
    PutU16(&zip.Data[zip.End + 6], 2);
    return zip.Data;
}

class SetProgram : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE((stub_ = LoadTestStub()).empty()); }
    Bytes stub_;
};

TEST_F(SetProgram, RecordComesFromTheLastVolume) {
    TempFolder temp;
    const std::string set = temp.Path("set.zip");
    const CommandResult split =
        RunCommand("zip -q " + ShellQuoted(ArchiveFixture("info-zip-0.zip")) + " --out " + ShellQuoted(set) + " -s 64k");
    ASSERT_EQ(split.ExitCode, 0) << split.Output;
    uint32_t total = 0;
    for (const SourceEntry& e : ReadSource(ReadBytes(ArchiveFixture("info-zip-0.zip")))) total += e.UncompressedSize;

    const struct {
        const char* What;
        Bytes Last;
        uint32_t Total, Flags;
        uint16_t Disks;
    } cases[] = {
        {"split by zip -s", ReadBytes(set), total, 0x1800, 4},
        {"encrypted entries", EncryptedLastVolume(), 10, 0x1900, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        SfxSettings settings;
        settings.Folder = ".";
        Bytes program;
        SetSummary summary{};
        ASSERT_EQ(BuildSetProgram(stub_, c.Last, settings, program, summary).Text, "");
        RecordView record{};
        ASSERT_TRUE(ReadRecord(program, record));
        EXPECT_EQ(record.Flags, c.Flags);
        EXPECT_EQ(record.TotalSize, c.Total);
        EXPECT_EQ(record.EndRecordOffset, 0u);
        EXPECT_EQ(record.ArchiveOffset, program.size()) << "no archive bytes in the program";
        EXPECT_EQ(Bytes(program.begin() + record.StringsOffset, program.end()), Bytes({'.', 0, 0, 0, 0, 0}));
        // By default the CRC starts at the section table, after the NT headers.
        const uint32_t nt = GetU32(&program[0x3C]);
        const uint32_t sectionTable = nt + 24 + GetU16(&program[nt + 20]);
        EXPECT_EQ(record.ImageCrc, IndependentImageCrc(program, record.Offset, sectionTable, record.ArchiveOffset));
        EXPECT_EQ(summary.Disks, c.Disks);
        EXPECT_TRUE(summary.Entries.empty());
    }
}

TEST_F(SetProgram, RefusesWhatIsNoWholeDirectoryOfASet) {
    const struct {
        const char* What;
        Bytes Last;
        std::string Expected;
    } cases[] = {
        {"one volume", ReadBytes(ArchiveFixture("info-zip-1.zip")), "a single-volume archive"},
        {"directory begun on an earlier disk", LastVolume({{"a.txt"}}, 2, 1),
         "the central directory starts on an earlier volume"},
        {"unsafe name", LastVolume({{"../a.txt"}}, 2, 2), "entry \"../a.txt\": unsafe name"},
        {"method 12", LastVolume({{"a.txt", "data", 12}}, 2, 2), "entry \"a.txt\": compression method 12"},
        // Its headers lie on volumes the builder does not write: it cannot give them one name.
        {"a Unicode Path field naming another file",
         LastVolume({{"a.txt", "data", 0, 0, {}, UnicodePathField("a.txt", "b.txt")}}, 2, 2),
         "entry \"a.txt\": its Unicode Path field names it \"b.txt\", which not every ZIP tool lists"},
        {"not an archive", Bytes{'h', 'i'}, "no end of central directory record"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Bytes program;
        SetSummary summary{};
        const BuildError error = BuildSetProgram(stub_, c.Last, SfxSettings{}, program, summary);
        EXPECT_EQ(error.Source, ErrorSource::Archive);
        EXPECT_EQ(error.Text.compare(0, c.Expected.size(), c.Expected), 0) << error.Text;
    }
}

}  // namespace
