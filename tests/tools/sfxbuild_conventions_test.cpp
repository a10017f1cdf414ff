// sfxbuild's command line as other programs have it: -h, --version, --name=value, --level 0, plurals.
#include <gtest/gtest.h>
#include <filesystem>
#include "tests/tools/tools_test_support.h"
#include "tools/cli/build_options.h"

namespace {

// Each case runs the built program and needs exit code 0 with output exactly equal to the help or
// version text; the third case shows that -h is answered even after --out and before a folder that
// does not exist, so the folder is never looked at.
TEST(SfxbuildConventions, HelpAndVersionNeedNothingElse) {
    const struct {
        std::vector<std::string> Args;
        std::string Output;
    } cases[] = {
        {{"-h"}, HelpText()},
        {{"--help"}, HelpText()},
        {{"--out", "x.exe", "-h", "missing-folder"}, HelpText()},
        {{"--version"}, VersionText()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        const CommandResult result = RunCommand(Sfxbuild(c.Args));
        EXPECT_EQ(result.ExitCode, 0);
        EXPECT_EQ(result.Output, c.Output);
    }
}

// Each file's method in the image, from its central header.
std::vector<uint16_t> Methods(const std::string& image) {
    // Collects the 16-bit compression method at offset 10 of each central header, skipping names
    // that end in '/' (folders), so the list lines up with the case's files; 0 is stored and 8 is
    // deflate.
    std::vector<uint16_t> methods;
    for (const SourceEntry& entry : ReadSource(ReadBytes(image)))
        if (entry.Name.back() != '/') methods.push_back(GetU16(&entry.CentralHeader[10]));
    return methods;
}

// Options given as --name=value; --level 0 stores what would deflate; the summary counts in words.
TEST(SfxbuildConventions, ValuesAfterAnEqualsSignLevelZeroAndPlurals) {
    ASSERT_FALSE(LoadTestStub().empty());
    // 4000 'a' bytes deflate to far fewer than 4000, so level 1 gives method 8, while level 0 must
    // keep both counts at 4000 for each file, e.g. 8000 for two files.
    const std::string text(4000, 'a');
    const struct {
        std::vector<std::string> Files;
        std::vector<std::string> Options;  // OUT is the image
        std::vector<uint16_t> Methods;
        std::string Summary;
    } cases[] = {
        {{"one"}, {"--out=OUT", "--level=0"}, {0}, "  1 entry (0 encrypted), 4000 bytes uncompressed, 4000 compressed\n"},
        {{"one", "two"}, {"--out", "OUT", "--level", "0"}, {0, 0},
         "  2 entries (0 encrypted), 8000 bytes uncompressed, 8000 compressed\n"},
        {{"one"}, {"--out=OUT", "--level=1"}, {8}, "  1 entry (0 encrypted), 4000 bytes uncompressed, "},
        {{"one"}, {"--out=OUT", "--password=pw", "--level", "0"}, {0}, "  1 entry (1 encrypted), 4000 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Options));
        TempFolder temp;
        std::filesystem::create_directory(temp.Path("in"));
        for (const std::string& file : c.Files) WriteBytes(temp.Path("in/" + file), Bytes(text.begin(), text.end()));
        std::vector<std::string> args = {"--stub=" + TestStubPath()};
        // Swaps the OUT placeholder for the temp image path, whether it sits inside "--out=OUT" or
        // stands as the argument after "--out", so both spellings write the file that is checked
        // below.
        for (std::string option : c.Options) args.push_back(option == "--out=OUT" ? "--out=" + temp.Path("setup.exe")
                                                           : option == "OUT"       ? temp.Path("setup.exe")
                                                                                   : option);
        args.push_back(temp.Path("in"));
        const CommandResult built = RunCommand(Sfxbuild(args));
        ASSERT_EQ(built.ExitCode, 0) << built.Output;
        // The summary is matched as a substring; the level-1 and password cases give only a
        // prefix, which leaves the compressed count unchecked.
        EXPECT_NE(built.Output.find(c.Summary), std::string::npos) << built.Output;
        EXPECT_EQ(Methods(temp.Path("setup.exe")), c.Methods);
        // unzip tests every entry with password pw, and the same command serves the cases with no
        // encryption.
        EXPECT_EQ(RunCommand("unzip -tq -P pw " + ShellQuoted(temp.Path("setup.exe"))).ExitCode, 0);
    }
}

}  // namespace
