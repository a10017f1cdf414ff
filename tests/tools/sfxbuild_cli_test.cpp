// The sfxbuild program: options reach the image, and every failure is one line naming its file.
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include "tests/tools/tools_test_support.h"
#include "tests/tools/zip_maker.h"

namespace {

using namespace std::string_literals;

// sfxbuild on a fixture archive with options, the image written as temp's SETUP.EXE.
CommandResult BuildSetup(const TempFolder& temp, const std::vector<std::string>& options) {
    std::vector<std::string> args = {"--stub", TestStubPath(), "--out", temp.Path("SETUP.EXE")};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(ArchiveFixture("info-zip-6.zip"));
    return RunCommand(Sfxbuild(args));
}

TEST(SfxbuildProgram, PutsEveryOptionIntoTheImage) {
    ASSERT_FALSE(LoadTestStub().empty());
    TempFolder temp;
    const std::string out = temp.Path("setup.exe");
    const CommandResult result = RunCommand(Sfxbuild(
        {"--stub", TestStubPath(), "--out", out, "--folder", ".", "--prompt", "Hi\\nthere", "--prompt-buttons",
         "okcancel", "--caption", "Cap", "--caption-as-title", "--info", "Info", "--auto", "--overwrite",
         "--password-protected", "--crc", "after-headers", ArchiveFixture("info-zip-6.zip")}));
    ASSERT_EQ(result.ExitCode, 0) << result.Output;
    EXPECT_NE(result.Output.find("11 entries"), std::string::npos) << result.Output;

    const Bytes image = ReadBytes(out);
    RecordView record{};
    ASSERT_TRUE(ReadRecord(image, record));
    EXPECT_EQ(record.Flags, 0x2u | 0x10 | 0x100 | 0x200 | 0x800 | 0x40000 | 0x80000 | 0x100000);
    EXPECT_EQ(std::string(image.begin() + record.StringsOffset, image.begin() + record.ArchiveOffset),
              ".\0\0Hi\nthere\0Cap\0Info\0"s);
}

uint32_t FlagsOf(const std::string& path) {
    RecordView record{};
    EXPECT_TRUE(ReadRecord(ReadBytes(path), record)) << path;
    return record.Flags;
}

TEST(SfxbuildProgram, SpanWritesOneFolderPerDiskAndListsTheLabels) {
    ASSERT_FALSE(LoadTestStub().empty());
    const struct {
        std::vector<std::string> Options;
        uint32_t Flags;
        std::vector<std::string> DiskOne;  // the files in disk1/, the program first
        std::string Volume;                // on the other disks
    } cases[] = {
        {{"--span", "2k"}, 0x1800, {"SETUP.EXE", "SETUP.ZIP"}, "SETUP.ZIP"},
        {{"--span", "2k", "--span-names", "zip"}, 0x1800, {"SETUP.EXE", "SETUP.ZIP"}, "SETUP.ZIP"},
        {{"--span", "16k", "--span-names", "exe"}, 0x9800, {"SETUP.EXE"}, "SETUP.EXE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Options));
        TempFolder temp;
        const CommandResult result = BuildSetup(temp, c.Options);
        ASSERT_EQ(result.ExitCode, 0) << result.Output;

        unsigned disks = 0;
        while (std::filesystem::exists(temp.Path("disk" + std::to_string(disks + 1)))) disks++;
        ASSERT_GE(disks, 2u);
        EXPECT_NE(result.Output.find("spanned over " + std::to_string(disks) + " disks"), std::string::npos)
            << result.Output;
        EXPECT_FALSE(std::filesystem::exists(temp.Path("SETUP.EXE")));
        for (unsigned disk = 1; disk <= disks; disk++) {
            SCOPED_TRACE(disk);
            const std::string folder = temp.Path("disk" + std::to_string(disk));
            const std::vector<std::string> names = disk == 1 ? c.DiskOne : std::vector<std::string>{c.Volume};
            char label[16];
            std::snprintf(label, sizeof label, "PKBACK# %03u", disk);
            std::string line = "  disk " + std::to_string(disk) + ", label " + label + ":";
            const char* separator = " ";
            for (const std::string& name : names) {
                const std::string path = folder + "/" + name;
                line += separator + path + " (" + std::to_string(std::filesystem::file_size(path)) + " bytes)";
                separator = ", ";
            }
            EXPECT_NE(result.Output.find(line + "\n"), std::string::npos) << line << "\n" << result.Output;
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}),
                      static_cast<long>(names.size()));
        }
        EXPECT_EQ(FlagsOf(temp.Path("disk1/SETUP.EXE")), c.Flags);
    }
}

// Code signing rewrites two header fields and appends the signature at the file's end.
TEST(SfxbuildProgram, SaysWhenASignedImageWouldNotWork) {
    ASSERT_FALSE(LoadTestStub().empty());
    const char headersCovered[] = "note: signed, this image would refuse to start (header corrupt)";
    const char volumeInProgram[] = "note: disk 1's SETUP.EXE holds the first volume";
    const struct {
        std::vector<std::string> Options;
        const char* Note;  // null: none
    } cases[] = {
        {{}, nullptr},
        {{"--crc", "after-headers"}, nullptr},
        {{"--crc", "none"}, nullptr},
        {{"--crc", "whole"}, headersCovered},
        {{"--span", "2k"}, nullptr},
        {{"--span", "2k", "--crc", "whole"}, headersCovered},
        {{"--span", "16k", "--span-names", "exe"}, volumeInProgram},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Options));
        TempFolder temp;
        const CommandResult result = BuildSetup(temp, c.Options);
        ASSERT_EQ(result.ExitCode, 0) << result.Output;
        if (c.Note)
            EXPECT_NE(result.Output.find(c.Note), std::string::npos) << result.Output;
        else
            EXPECT_EQ(result.Output.find("note:"), std::string::npos) << result.Output;
    }
}

TEST(SfxbuildProgram, SetProgramWritesOnlyDiskOnesProgram) {
    ASSERT_FALSE(LoadTestStub().empty());
    TempFolder temp;
    const std::string set = temp.Path("set.zip");
    ASSERT_TRUE(std::filesystem::create_directory(temp.Path("out")));
    ASSERT_EQ(RunCommand("zip -q " + ShellQuoted(ArchiveFixture("info-zip-0.zip")) + " --out " + ShellQuoted(set) +
                         " -s 64k")
                  .ExitCode,
              0);
    const CommandResult result = RunCommand(
        Sfxbuild({"--stub", TestStubPath(), "--out", temp.Path("out/setup.exe"), "--set-program", set}));
    ASSERT_EQ(result.ExitCode, 0) << result.Output;
    EXPECT_EQ(result.Output.find(temp.Path("out/disk1/setup.EXE") + ": "), 0u) << result.Output;
    EXPECT_NE(result.Output.find("a set of 4 disks"), std::string::npos) << result.Output;
    EXPECT_NE(result.Output.find("  disk 4, label PKBACK# 004: the set's volume 4 as " +
                                 temp.Path("out/disk4/setup.ZIP") + "\n"),
              std::string::npos)
        << result.Output;
    EXPECT_EQ(FlagsOf(temp.Path("out/disk1/setup.EXE")), 0x1800u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path("out")), {}), 1);
}

TEST(SfxbuildProgram, FailsWithOneLineNamingTheFile) {
    TempFolder temp;
    const std::string out = temp.Path("setup.exe"), text = temp.Path("notes.txt"), unsafe = temp.Path("unsafe.zip");
    WriteBytes(text, Bytes{'h', 'i'});
    WriteBytes(unsafe, MakeZip({MadeEntry{"../evil.txt"}}).Data);
    const std::string nul = temp.Path("nul.zip"), escape = temp.Path("escape.zip");
    WriteBytes(nul, MakeZip({MadeEntry{"a\0b.txt"s}}).Data);
    WriteBytes(escape, MakeZip({MadeEntry{"a\x1B[2J.txt"}}).Data);
    const std::string stub = TestStubPath(), good = ArchiveFixture("info-zip-1.zip");
    const struct {
        std::vector<std::string> Args;
        std::string Line;  // the start of the one line on stderr
    } cases[] = {
        {{}, "sfxbuild: usage: no output"},
        {{"--stub", stub, "--out", out, good, "--bogus"}, "sfxbuild: usage: unknown option --bogus"},
        {{"--stub", stub, "--out", out, temp.Path("none.zip")}, "sfxbuild: " + temp.Path("none.zip") + ": "},
        {{"--stub", stub, "--out", out, "--set-program", text},
         "sfxbuild: " + text + ": no end of central directory record"},
        {{"--stub", stub, "--out", out, unsafe}, "sfxbuild: " + unsafe + ": entry \"../evil.txt\": unsafe name"},
        {{"--stub", stub, "--out", out, nul}, "sfxbuild: " + nul + ": entry \"a\\x00b.txt\": unsafe name"},
        {{"--stub", good, "--out", out, good}, "sfxbuild: " + good + ": no configuration record"},
        {{"--stub", stub, "--out", out, "--caption", std::string(65, 'c'), good},
         "sfxbuild: options: --caption text is 65 characters long"},
        {{"--stub", stub, "--out", temp.Path("no/such/setup.exe"), good},
         "sfxbuild: " + temp.Path("no/such") + ": cannot write setup.exe there: No such file or directory"},
        {{"--stub", stub, "--out", out, "--span", "40", good}, "sfxbuild: options: volumes of 40 bytes cannot hold"},
        // A terminal's control bytes in a name are shown, never sent.
        {{"--stub", stub, "--out", out, "--span", "38", escape},
         "sfxbuild: options: volumes of 38 bytes cannot hold the 43-byte local header of entry \"a\\x1B[2J.txt\"\n"},
        {{"--stub", stub, "--out", out, "--span-names", "exe", good}, "sfxbuild: usage: --span-names needs --span"},
        {{"--stub", stub, "--out", out, "--set-program", good}, "sfxbuild: " + good + ": a single-volume archive"},
        {{"--stub", stub, "--out", temp.Path("no/such/setup.exe"), "--span", "64k", good},
         "sfxbuild: " + temp.Path("no/such") + ": cannot write setup.exe there: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        const CommandResult result = RunCommand(Sfxbuild(c.Args));
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Output.compare(0, c.Line.size(), c.Line), 0) << result.Output;
        EXPECT_EQ(std::count(result.Output.begin(), result.Output.end(), '\n'), 1) << result.Output;
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_FALSE(std::filesystem::exists(temp.Path("disk1")));
    }
}

}  // namespace
