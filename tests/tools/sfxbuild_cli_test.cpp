// The sfxbuild program: options reach the image, and every failure is one line naming its file.
#include <gtest/gtest.h>
#include <filesystem>
#include "tests/tools/tools_test_support.h"
#include "tests/tools/zip_maker.h"

namespace {

using namespace std::string_literals;

std::string Sfxbuild(const std::vector<std::string>& args) {
    std::string command = ShellQuoted(KELVOR_SFXBUILD);
    for (const std::string& arg : args) command += " " + ShellQuoted(arg);
    return command;
}

TEST(SfxbuildProgram, PutsEveryOptionIntoTheImage) {
    ASSERT_FALSE(LoadTestStub().empty());
    TempFolder temp;
    const std::string out = temp.Path("setup.exe");
    const CommandResult result = RunCommand(Sfxbuild(
        {"--stub", KELVOR_TEST_STUB, "--out", out, "--folder", ".", "--prompt", "Hi\\nthere", "--prompt-buttons",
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

TEST(SfxbuildProgram, FailsWithOneLineNamingTheFile) {
    TempFolder temp;
    const std::string out = temp.Path("setup.exe"), text = temp.Path("notes.txt"), unsafe = temp.Path("unsafe.zip");
    WriteBytes(text, Bytes{'h', 'i'});
    WriteBytes(unsafe, MakeZip({MadeEntry{"../evil.txt"}}).Data);
    const std::string stub = KELVOR_TEST_STUB, good = ArchiveFixture("info-zip-1.zip");
    const struct {
        std::vector<std::string> Args;
        std::string Line;  // the start of the one line on stderr
    } cases[] = {
        {{}, "sfxbuild: usage: no stub"},
        {{"--stub", stub, "--out", out, good, "--bogus"}, "sfxbuild: usage: unknown option --bogus"},
        {{"--stub", stub, "--out", out, temp.Path("none.zip")}, "sfxbuild: " + temp.Path("none.zip") + ": "},
        {{"--stub", stub, "--out", out, text}, "sfxbuild: " + text + ": no end of central directory record"},
        {{"--stub", stub, "--out", out, unsafe}, "sfxbuild: " + unsafe + ": entry \"../evil.txt\": unsafe name"},
        {{"--stub", good, "--out", out, good}, "sfxbuild: " + good + ": no configuration record"},
        {{"--stub", stub, "--out", out, "--caption", std::string(65, 'c'), good},
         "sfxbuild: options: --caption text is 65 characters long"},
        {{"--stub", stub, "--out", temp.Path("no/such/setup.exe"), good},
         "sfxbuild: " + temp.Path("no/such/setup.exe") + ": "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        const CommandResult result = RunCommand(Sfxbuild(c.Args));
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Output.compare(0, c.Line.size(), c.Line), 0) << result.Output;
        EXPECT_EQ(std::count(result.Output.begin(), result.Output.end(), '\n'), 1) << result.Output;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
