// --run and --temp: the program is a file of the archive the stub can start, kept in string 2.
#include <gtest/gtest.h>
#include <zlib.h>
#include <filesystem>
#include "tests/tools/tools_test_support.h"
#include "tests/tools/zip_maker.h"

namespace {

// The strings block's second string and the record's flags.
struct RunSettings {
    std::string Command;
    uint32_t Flags;
};

RunSettings ReadRunSettings(const std::string& image) {
    const Bytes bytes = ReadBytes(image);
    RecordView record{};
    EXPECT_TRUE(ReadRecord(bytes, record));
    const auto* strings = reinterpret_cast<const char*>(&bytes[record.StringsOffset]);
    const std::string first(strings);
    return {std::string(strings + first.size() + 1), record.Flags};
}

TEST(RunOption, TheCommandGoesIntoTheImageAsWritten) {
    ASSERT_FALSE(LoadTestStub().empty());
    TempFolder temp;
    std::filesystem::create_directories(temp.Path("in/Sub Folder"));
    WriteBytes(temp.Path("in/Sub Folder/Set Up.EXE"), Bytes{'M', 'Z'});
    WriteBytes(temp.Path("in/install.cmd"), Bytes{'@'});
    const struct {
        std::vector<std::string> Options;
        RunSettings Expected;
    } cases[] = {
        {{}, {"", 0}},
        {{"--run", "install.cmd /quiet {folder}"}, {"install.cmd /quiet {folder}", 0x200000}},
        {{"--run=\"sub folder\\set up.exe\" /S", "--temp"}, {"\"sub folder\\set up.exe\" /S", 0x600000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Options));
        std::vector<std::string> args = {"--stub", TestStubPath(), "--out", temp.Path("setup.exe")};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.push_back(temp.Path("in"));
        const CommandResult result = RunCommand(Sfxbuild(args));
        ASSERT_EQ(result.ExitCode, 0) << result.Output;
        const RunSettings found = ReadRunSettings(temp.Path("setup.exe"));
        EXPECT_EQ(found.Command, c.Expected.Command);
        EXPECT_EQ(found.Flags & 0xE00000, c.Expected.Flags);
    }
}

// Each refusal is one line, and no image is written.
TEST(RunOption, RefusesWhatTheImageCouldNotStart) {
    ASSERT_FALSE(LoadTestStub().empty());
    TempFolder temp;
    const std::string archive = temp.Path("in.zip"), out = temp.Path("setup.exe");
    WriteBytes(archive, MakeZip({MadeEntry{"setup.exe"}, MadeEntry{"tools/", ""}, MadeEntry{"tools.exe/", ""},
                                 MadeEntry{"readme.txt"}, MadeEntry{"caf\xC3\xA9.exe"}})
                            .Data);
    const struct {
        std::vector<std::string> Options;
        std::string Line;
    } cases[] = {
        {{"--run", "missing.exe"}, "sfxbuild: options: --run: the archive holds no file 'missing.exe'"},
        {{"--run", "tools.exe"}, "sfxbuild: options: --run: 'tools.exe' is a folder of the archive, not a file"},
        {{"--run", "../setup.exe"}, "sfxbuild: options: --run: '../setup.exe' is not a name inside the folder"},
        {{"--run", "C:\\setup.exe"}, "sfxbuild: options: --run: 'C:\\setup.exe' is not a name inside the folder"},
        {{"--run", "readme.txt"}, "sfxbuild: options: --run: 'readme.txt' is not a .exe, .cmd, .bat or .msi file"},
        {{"--run", "caf\xC3\xA9.exe"}, "sfxbuild: options: --run: the program's name 'caf\xC3\xA9.exe' holds a byte"},
        {{"--run", "\"setup.exe /S"}, "sfxbuild: options: --run: the program's name has no closing quote"},
        {{"--run", " setup.exe"}, "sfxbuild: options: --run: no program name of 1 to 200 characters"},
        {{"--temp"}, "sfxbuild: usage: --temp needs --run"},
        {{"--run", ""}, "sfxbuild: usage: --run needs a program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        std::vector<std::string> args = {"--stub", TestStubPath(), "--out", out};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.push_back(archive);
        const CommandResult result = RunCommand(Sfxbuild(args));
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Output.compare(0, c.Line.size(), c.Line), 0) << result.Output;
        EXPECT_EQ(std::count(result.Output.begin(), result.Output.end(), '\n'), 1) << result.Output;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // The same program found, in another case and with the other separator.
    const CommandResult accepted = RunCommand(Sfxbuild({"--stub", TestStubPath(), "--out", out, "--run",
                                                        "SETUP.EXE /S", archive}));
    EXPECT_EQ(accepted.ExitCode, 0) << accepted.Output;
}

// A Unicode Path field may name the file the stub writes: --run names that file, not the
// header's name beside it.
TEST(RunOption, NamesTheFileTheImageWrites) {
    ASSERT_FALSE(LoadTestStub().empty());
    TempFolder temp;
    const std::string archive = temp.Path("in.zip"), out = temp.Path("setup.exe");
    auto field = [](const std::string& header, const std::string& name) {
        Bytes bytes = {0x75, 0x70, static_cast<unsigned char>(5 + name.size()), 0, 1};
        AppendU32(bytes, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(header.data()),
                                                     static_cast<uInt>(header.size()))));
        bytes.insert(bytes.end(), name.begin(), name.end());
        return bytes;
    };
    // Written as install.exe; written as tool.exe, bit 11 making the field count for nothing.
    WriteBytes(archive, MakeZip({MadeEntry{"old.exe", "MZ", 0, 0, field("old.exe", "install.exe"),
                                           field("old.exe", "install.exe")},
                                 MadeEntry{"tool.exe", "MZ", 0, 0x800, field("tool.exe", "other.exe"),
                                           field("tool.exe", "other.exe")}})
                            .Data);
    const struct {
        const char* Program;
        bool Accepted;
    } cases[] = {{"install.exe", true}, {"old.exe", false}, {"tool.exe", true}, {"other.exe", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Program);
        const CommandResult result =
            RunCommand(Sfxbuild({"--stub", TestStubPath(), "--out", out, "--run", c.Program, archive}));
        EXPECT_EQ(result.ExitCode, c.Accepted ? 0 : 1) << result.Output;
        if (!c.Accepted)
            EXPECT_EQ(result.Output, "sfxbuild: options: --run: the archive holds no file '" + std::string(c.Program) +
                                         "'\n");
        std::filesystem::remove(out);
    }
}

}  // namespace
