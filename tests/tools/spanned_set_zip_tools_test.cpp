// Spanned sets that ZIP tools read back: the volumes named as a split archive's parts, joined
// by zip through their disk numbers and offsets, then tested by unzip and listed like the source.
#include <gtest/gtest.h>
#include <cstdio>
#include "tests/tools/tools_test_support.h"
#include "tools/output/spanned_set.h"

namespace {

TEST(SpannedSetZipTools, JoinTheVolumesAndFindEveryEntryIntact) {
    const Bytes stub = LoadTestStub();
    ASSERT_FALSE(stub.empty());
    const struct {
        const char* Fixture;
        bool Exe;
        uint32_t Size;  // with .EXE volumes, on top of the program part
    } cases[] = {
        {"info-zip-encrypted.zip", false, 1000}, {"info-zip-encrypted.zip", true, 700}, {"info-zip-0.zip", false, 30000},
        {"info-zip-0.zip", true, 20000},         {"bsdtar.zip", false, 600},            {"info-zip-9.zip", true, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Fixture) + (c.Exe ? " .EXE" : " .ZIP"));
        const Bytes zip = ReadBytes(ArchiveFixture(c.Fixture));
        std::vector<DiskFile> files;
        SetSummary summary{};
        ASSERT_EQ(BuildSpannedSet(stub, zip, SfxSettings{}, {0xFFFFFFFF, c.Exe}, files, summary).Text, "");
        const uint32_t size = c.Size + (c.Exe ? summary.Image.Record.ArchiveOffset : 0);
        ASSERT_EQ(BuildSpannedSet(stub, zip, SfxSettings{}, {size, c.Exe}, files, summary).Text, "");
        ASSERT_GE(summary.Disks, 2);

        TempFolder temp;
        for (const DiskFile& file : files) {
            if (!c.Exe && file.Extension == ".EXE") continue;
            char name[16];
            std::snprintf(name, sizeof name, "set.z%02u", file.Disk);
            WriteBytes(file.Disk == summary.Disks ? temp.Path("set.zip") : temp.Path(name), file.Data);
        }
        const std::string joined = temp.Path("joined.zip");
        const CommandResult join =
            RunCommand("zip -q -s 0 " + ShellQuoted(temp.Path("set.zip")) + " --out " + ShellQuoted(joined));
        ASSERT_EQ(join.ExitCode, 0) << join.Output;
        const CommandResult test = RunCommand("unzip -t -q -P Kelvor-test-1 " + ShellQuoted(joined));
        EXPECT_EQ(test.Output, "No errors detected in compressed data of " + joined + ".\n");
        EXPECT_EQ(RunCommand("zipinfo -1 " + ShellQuoted(joined)).Output,
                  RunCommand("zipinfo -1 " + ShellQuoted(ArchiveFixture(c.Fixture))).Output);
    }
}

}  // namespace
