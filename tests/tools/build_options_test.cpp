// Command lines become the right flags and strings, and every limit of the stub is enforced.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include "records/sfx_config.h"
#include "tests/tools/tools_test_support.h"
#include "tools/cli/build_options.h"
#include "tools/output/strings_block.h"

namespace {

using namespace std::string_literals;

// The stub, the output and one archive, which Parse appends after each case's own arguments; the
// cases that expect a refusal call ParseCommandLine directly so that these are not added.
const std::vector<std::string> Required = {"--stub", "s.exe", "--out", "o.exe", "a.zip"};

// Takes the vector by value so the appended arguments never reach the caller's case table; the
// result is ParseCommandLine's error text, empty on success.
std::string Parse(std::vector<std::string> args, CommandLine& line) {
    args.insert(args.end(), Required.begin(), Required.end());
    return ParseCommandLine(args, line);
}

// Returns the block as a std::string so that its embedded NULs compare exactly against the "..."s
// literals of the cases; a block that fails to build is reported here rather than by each caller.
std::string Block(const SfxSettings& settings) {
    Bytes block;
    const std::string error = MakeStringsBlock(settings, block);
    EXPECT_EQ(error, "");
    return std::string(block.begin(), block.end());
}

// One accepted command line with the flags, CRC coverage and strings block it must yield.
struct OptionCase {
    std::vector<std::string> Args;
    uint32_t Flags;
    CrcCoverage Crc;
    std::string Block;  // the strings block: folder, unused, prompt, caption, info
};

// The C++ escapes hide what the command line holds: "Install?\\n" is a backslash and n, which the
// prompt turns into a newline, and "\\\\n" is two backslashes and n, which becomes a literal
// backslash and n, while the folder "C:\\new\\tab" is kept exactly as given. An empty --caption
// still sets SfxCustomCaption, and the last case shows the slot order: "f\0\0p\0C\0i\0".
const OptionCase OptionCases[] = {
    {{}, 0, CrcCoverage::AfterHeaders, std::string(5, '\0')},
    {{"--folder", "."}, 0, CrcCoverage::AfterHeaders, ".\0\0\0\0\0"s},
    {{"--folder", "C:\\new\\tab"}, 0, CrcCoverage::AfterHeaders, "C:\\new\\tab\0\0\0\0\0"s},
    {{"--prompt", "Install?\\nIt takes a minute.\\\\n"}, 0, CrcCoverage::AfterHeaders,
     "\0\0Install?\nIt takes a minute.\\n\0\0\0"s},
    {{"--prompt", "Go on?", "--prompt-buttons", "ok"}, 0, CrcCoverage::AfterHeaders, "\0\0Go on?\0\0\0"s},
    {{"--prompt", "Go on?", "--prompt-buttons", "yesno"}, SfxPromptAsks, CrcCoverage::AfterHeaders,
     "\0\0Go on?\0\0\0"s},
    {{"--prompt", "Go on?", "--prompt-buttons", "okcancel"}, SfxPromptAsks | SfxPromptOkCancel,
     CrcCoverage::AfterHeaders, "\0\0Go on?\0\0\0"s},
    {{"--caption", "Tools 2.1"}, SfxCustomCaption, CrcCoverage::AfterHeaders, "\0\0\0Tools 2.1\0\0"s},
    {{"--caption", ""}, SfxCustomCaption, CrcCoverage::AfterHeaders, std::string(5, '\0')},
    {{"--caption-as-title"}, SfxCaptionAsTitle, CrcCoverage::AfterHeaders, std::string(5, '\0')},
    {{"--info", "Made by\\nKelvor"}, 0, CrcCoverage::AfterHeaders, "\0\0\0\0Made by\nKelvor\0"s},
    {{"--auto"}, SfxAutoMode, CrcCoverage::AfterHeaders, std::string(5, '\0')},
    {{"--overwrite"}, SfxOverwriteWithoutPrompt, CrcCoverage::AfterHeaders, std::string(5, '\0')},
    {{"--keep-existing"}, SfxKeepExisting, CrcCoverage::AfterHeaders, std::string(5, '\0')},
    {{"--password-protected"}, SfxPasswordProtected, CrcCoverage::AfterHeaders, std::string(5, '\0')},
    {{"--crc", "none"}, 0, CrcCoverage::None, std::string(5, '\0')},
    {{"--crc", "whole"}, 0, CrcCoverage::Whole, std::string(5, '\0')},
    {{"--crc", "after-headers"}, 0, CrcCoverage::AfterHeaders, std::string(5, '\0')},
    {{"--auto", "--overwrite", "--caption", "C", "--caption-as-title", "--folder", "f", "--info", "i", "--prompt", "p"},
     SfxAutoMode | SfxOverwriteWithoutPrompt | SfxCustomCaption | SfxCaptionAsTitle, CrcCoverage::AfterHeaders,
     "f\0\0p\0C\0i\0"s},
};

// Besides the mapped settings, each case checks that the appended --stub, --out and archive still
// land in their own fields.
TEST(BuildOptions, MapToFlagsAndStrings) {
    for (const OptionCase& c : OptionCases) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        CommandLine line;
        ASSERT_EQ(Parse(c.Args, line), "");
        EXPECT_EQ(line.Settings.Flags, c.Flags);
        EXPECT_EQ(line.Settings.Crc, c.Crc);
        EXPECT_EQ(Block(line.Settings), c.Block);
        EXPECT_EQ(line.StubPath, "s.exe");
        EXPECT_EQ(line.OutPath, "o.exe");
        EXPECT_EQ(line.Inputs, std::vector<std::string>{"a.zip"});
    }
}

// Each expected text need only appear in the error, so a message may carry more than the case
// names; "-h --help" shows that both spellings count as one option.
TEST(BuildOptions, RefusesBadCommandLines) {
    const struct {
        std::vector<std::string> Args;
        const char* Expected;
    } cases[] = {
        {{"--stub", "s.exe", "--out", "o.exe"}, "nothing to append"},
        {{"--arch", "64", "a.zip"}, "no output"},
        {{"--stub", "s.exe", "a.zip"}, "no output"},
        {{"--stub", "s.exe", "--out", "o.exe", "a.zip", "b.zip", "--set-program"}, "--set-program takes one archive"},
        {{"--stub", "s.exe", "--out", "o.exe", "d", "--level", "-1"}, "--level takes 0 to 9, not '-1'"},
        {{"--stub", "s.exe", "--out", "o.exe", "d", "--level", "10"}, "--level takes 0 to 9, not '10'"},
        {{"--stub", "s.exe", "--out", "o.exe", "d", "--level="}, "--level takes 0 to 9, not ''"},
        {{"--stub", "s.exe", "--out", "o.exe", "d", "--auto=yes"}, "--auto takes no value"},
        {{"--stub", "s.exe", "--out", "o.exe", "d", "--colour=red"}, "unknown option --colour (see --help)"},
        {{"--stub", "s.exe", "--out=o.exe", "--out", "p.exe", "d"}, "--out given twice"},
        {{"-h", "--help"}, "--help given twice"},
        {{"--stub", "s.exe", "--out", "o.exe", "d", "--links", "copy"}, "--links takes refuse, follow or skip, not 'copy'"},
        {{"--stub", "s.exe", "--out", "o.exe", "d", "--mtime", "-5"}, "--mtime takes seconds since 1970-01-01 UTC, not '-5'"},
        {{"--stub", "s.exe", "--out", "o.exe", "d", "--mtime=1.5"}, "--mtime takes seconds since 1970-01-01 UTC, not '1.5'"},
        {{"--stub", "s.exe", "--out", "o.exe", "d", "--password", ""}, "--password needs a non-empty password"},
        {{"--stub", "s.exe", "--out", "o.exe", "a.zip", "--colour"}, "unknown option --colour"},
        {{"--stub", "s.exe", "--out", "o.exe", "a.zip", "--folder"}, "--folder needs a value"},
        {{"--stub", "s.exe", "--out", "o.exe", "a.zip", "--auto", "--auto"}, "--auto given twice"},
        {{"--stub", "s.exe", "--out", "o.exe", "a.zip", "--crc", "half"}, "--crc takes none, whole or after-headers"},
        {{"--stub", "s.exe", "--out", "o.exe", "a.zip", "--prompt-buttons", "yes"}, "--prompt-buttons takes ok"},
        {{"--stub", "s.exe", "--out", "o.exe", "a.zip", "--span-names", "exe"}, "--span-names needs --span"},
        {{"--stub", "s.exe", "--out", "o.exe", "a.zip", "--span", "1M", "--span-names", "com"},
         "--span-names takes zip or exe, not 'com'"},
        {{"--stub", "s.exe", "--out", "o.exe", "a.zip", "--span", "1M", "--set-program"},
         "--set-program and --span exclude each other"},
        {{"--stub", "s.exe", "--out", "o.exe", "a.zip", "--overwrite", "--keep-existing"},
         "--keep-existing and --overwrite exclude each other"},
    };
    // Without Parse, the cases that leave out --out or every input reach the parser exactly as
    // written.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        CommandLine line;
        EXPECT_NE(ParseCommandLine(c.Args, line).find(c.Expected), std::string::npos);
    }
}

// Sizes take a k suffix (1024) or an M suffix (1048576): "1440k" gives 1440 × 1024 = 1474560, and
// "4095M" gives 4293918720. "4096M" and "4294967296" both come to 2^32 and are refused, as are
// "64K", "1.44M", "0" and "-1".
TEST(BuildOptions, SpanTakesASizeAndANaming) {
    const struct {
        std::vector<std::string> Args;
        uint32_t VolumeSize;  // 0: refused, or not a spanned set
        bool Exe, SetProgram;
    } cases[] = {
        {{}, 0, false, false},
        {{"--span", "1457664"}, 1457664, false, false},
        {{"--span", "1440k"}, 1474560, false, false},
        {{"--span", "2M", "--span-names", "exe"}, 2097152, true, false},
        {{"--span", "4095M", "--span-names", "zip"}, 4293918720u, false, false},
        {{"--span", "4294967295"}, 0xFFFFFFFF, false, false},
        {{"--set-program"}, 0, false, true},
        {{"--span", "0"}, 0, false, false},
        {{"--span", "4096M"}, 0, false, false},
        {{"--span", "4294967296"}, 0, false, false},
        {{"--span", "99999999999999999999"}, 0, false, false},
        {{"--span", "1.44M"}, 0, false, false},
        {{"--span", "64K"}, 0, false, false},
        {{"--span", "k"}, 0, false, false},
        {{"--span", "-1"}, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        CommandLine line;
        const std::string error = Parse(c.Args, line);
        // Only a case that names --span and expects size 0 must be refused; the no-argument and
        // --set-program cases also carry 0 but parse cleanly.
        const bool spanning = std::find(c.Args.begin(), c.Args.end(), "--span") != c.Args.end();
        if (spanning && c.VolumeSize == 0) {
            EXPECT_NE(error.find("--span takes a size of 1 byte to 4 GiB - 1"), std::string::npos) << error;
            continue;
        }
        ASSERT_EQ(error, "");
        EXPECT_EQ(line.VolumeSize, c.VolumeSize);
        EXPECT_EQ(line.ExeVolumes, c.Exe);
        EXPECT_EQ(line.SetProgram, c.SetProgram);
    }
}

// --help alone parses without the stub, the output or an input; the list then checks that HelpText
// contains each substring, separators and exit codes included.
TEST(BuildOptions, HelpNeedsNothingElseAndNamesEveryOption) {
    CommandLine line;
    ASSERT_EQ(ParseCommandLine({"--help"}, line), "");
    EXPECT_TRUE(line.Help);
    const std::string help = HelpText();
    for (const char* option : {"--stub", "--out", "--folder", "--prompt ", "--prompt-buttons ok|yesno|okcancel",
                               "--caption ", "--caption-as-title", "--info", "--auto", "--overwrite", "--keep-existing",
                               "--password-protected", "--crc none|whole|after-headers", "--span SIZE",
                               "--span-names zip|exe", "--set-program", "disk1/", "PKBACK# 001", "\\n", "encrypted",
                               "--links refuse|follow|skip", "--mtime SECONDS", "SOURCE_DATE_EPOCH", "random bytes",
                               "--quiet", "--version", "also -h", "or 0 to store them",
                               "exit code\n  0  the files were unzipped", "  1  a failure", "  2  the user cancelled",
                               "-o\n(overwrite existing files), -n (keep them) and -p PASSWORD"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

// Each option line of the help, given a value where it shows one, is taken: the value goes to
// the option, not to the inputs.
TEST(BuildOptions, EveryOptionTheHelpShowsIsTaken) {
    const std::string help = HelpText();
    size_t options = 0;
    // Each option line of the help starts with a newline, two spaces and "--".
    for (size_t at = help.find("\n  --"); at != std::string::npos; at = help.find("\n  --", at + 1)) {
        // Skips the newline and the two spaces and runs to the end of that line.
        const std::string shown = help.substr(at + 3, help.find('\n', at + 1) - at - 3);
        const std::string name = shown.substr(0, shown.find(' '));
        // A value is shown when the character after the space that follows the name is not another
        // space: for "--level N   ..." the value starts at 'N', while "--auto    ..." has only the
        // description column and so gets no value.
        std::string value =
            shown.size() > name.size() && shown[name.size() + 1] != ' ' ? shown.substr(name.size() + 1) : "";
        // Cuts at the first space or '|', so "ok|yesno|okcancel" leaves "ok" and "zip|exe" leaves
        // "zip", the first of the choices.
        value = value.substr(0, value.find_first_of(" |"));
        // Placeholders become sample values that parse; a shown choice such as "ok" is passed as
        // it stands.
        const std::map<std::string, std::string> samples = {
            {"FILE", "f"}, {"TEXT", "t"}, {"SIZE", "1k"}, {"N", "6"}, {"SECONDS", "0"}, {"KEY=VALUE", "Comments=c"}};
        if (samples.count(value)) value = samples.at(value);
        SCOPED_TRACE(name + " " + value);
        std::vector<std::string> args = {name};
        if (!value.empty()) args.push_back(value);
        // These two options are refused on their own, so each gets the option it depends on.
        if (name == "--span-names") args.insert(args.end(), {"--span", "1M"});
        if (name == "--temp") args.insert(args.end(), {"--run", "setup.exe"});
        if (name != "--out") args.insert(args.end(), {"--out", "x"});
        args.push_back("a.zip");
        CommandLine line;
        EXPECT_EQ(ParseCommandLine(args, line), "");
        // Exactly one input proves that the option's value was consumed rather than taken as an
        // archive.
        EXPECT_EQ(line.Inputs, std::vector<std::string>{"a.zip"});
        options++;
    }
    // The number of option lines the help shows; adding or removing one means changing this count.
    EXPECT_EQ(options, 30u);
}

// Sets or clears an environment variable for one scope.
class ScopedEnvironment {
public:
    // The old value is copied before setenv or unsetenv runs, because those calls may invalidate
    // the pointer that getenv returned; a null value unsets the variable.
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        const char* saved = std::getenv(name);
        if (saved) saved_ = saved;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (saved_) setenv(name_, saved_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; every use here passes a
    // string literal.
    const char* name_;
    // Empty when the variable was unset before, so the destructor unsets it again.
    std::optional<std::string> saved_;
};

// The conventions of command lines: "--name=value", -h, --version, and the settings of packing.
TEST(BuildOptions, TakesValuesEitherWayAndThePackingSettings) {
    // These cases show that "--name=value" splits at the first '=' only ("--prompt=a=b" keeps
    // "a=b"). --mtime wins over SOURCE_DATE_EPOCH even when the environment holds no number, and
    // the environment is used only without --mtime. An empty variable counts as unset, and
    // --version parses despite a bad variable.
    const struct {
        std::vector<std::string> Args;
        const char* SourceDateEpoch;  // the environment's; null: unset
        std::optional<int> Level;
        LinkMode Links;
        std::optional<int64_t> SourceDate;
        bool Quiet, Help, Version;
    } cases[] = {
        {{}, nullptr, {}, LinkMode::Follow, {}, false, false, false},
        {{"--level", "0"}, nullptr, 0, LinkMode::Follow, {}, false, false, false},
        {{"--level=9", "--prompt=a=b"}, nullptr, 9, LinkMode::Follow, {}, false, false, false},
        {{"--links", "refuse"}, nullptr, {}, LinkMode::Refuse, {}, false, false, false},
        {{"--links=skip", "--quiet"}, nullptr, {}, LinkMode::Skip, {}, true, false, false},
        {{"--links=follow"}, nullptr, {}, LinkMode::Follow, {}, false, false, false},
        {{"--mtime", "0"}, nullptr, {}, LinkMode::Follow, 0, false, false, false},
        {{"--mtime=1700000000"}, "5", {}, LinkMode::Follow, 1700000000, false, false, false},
        {{"--mtime=1700000000"}, "not a time", {}, LinkMode::Follow, 1700000000, false, false, false},
        {{}, "1700000000", {}, LinkMode::Follow, 1700000000, false, false, false},
        {{}, "", {}, LinkMode::Follow, {}, false, false, false},
        {{"-h"}, nullptr, {}, LinkMode::Follow, {}, false, true, false},
        {{"--version"}, "not a time", {}, LinkMode::Follow, {}, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args) + (c.SourceDateEpoch ? c.SourceDateEpoch : ""));
        // Declared inside the loop body, so the variable is restored after every case and cannot
        // leak into the next one.
        ScopedEnvironment epoch("SOURCE_DATE_EPOCH", c.SourceDateEpoch);
        CommandLine line;
        ASSERT_EQ(Parse(c.Args, line), "");
        EXPECT_EQ(line.Level, c.Level);
        EXPECT_EQ(line.Walk.Links, c.Links);
        EXPECT_EQ(line.Walk.SourceDate, c.SourceDate);
        EXPECT_EQ(line.Quiet, c.Quiet);
        EXPECT_EQ(line.Help, c.Help);
        EXPECT_EQ(line.Version, c.Version);
        EXPECT_EQ(line.OutPath, "o.exe");
        EXPECT_EQ(line.Inputs, std::vector<std::string>{"a.zip"});
    }
    // With no --mtime, the variable is read and a non-numeric value is refused with this exact
    // text.
    ScopedEnvironment epoch("SOURCE_DATE_EPOCH", "2024-01-01");
    CommandLine line;
    EXPECT_EQ(Parse({}, line), "SOURCE_DATE_EPOCH takes seconds since 1970-01-01 UTC, not '2024-01-01'");
}

TEST(BuildOptions, VersionIsTheProjects) {
    const Bytes bytes = ReadBytes(std::string(KELVOR_SOURCE) + "/CMakeLists.txt");
    const std::string project(bytes.begin(), bytes.end());
    // Searches only after "project(" so that an earlier " VERSION " elsewhere in the file is not
    // taken.
    const size_t at = project.find(" VERSION ", project.find("project("));
    ASSERT_NE(at, std::string::npos);
    // The 9 skips " VERSION "; from "project(x VERSION 1.2.3 LANGUAGES CXX)" this takes "1.2.3".
    const std::string version = project.substr(at + 9, project.find_first_of(" )", at + 9) - at - 9);
    EXPECT_EQ(VersionText(), "sfxbuild " + version + "\n");
}

TEST(StringsBlock, HoldsTheStubsLimitsAndNoMore) {
    const struct {
        // Member pointers let one loop fill and grow each text field of a fresh SfxSettings.
        std::string SfxSettings::*Text;
        size_t Limit;
        const char* Option;
    } slots[] = {{&SfxSettings::Folder, 260, "--folder"},
                 {&SfxSettings::Prompt, 513, "--prompt"},
                 {&SfxSettings::Caption, 64, "--caption"},
                 {&SfxSettings::Info, 511, "--info"}};
    for (const auto& slot : slots) {
        SCOPED_TRACE(slot.Option);
        SfxSettings settings;
        Bytes block;
        // Only this slot is filled, so the block is the text plus five terminators; with Folder at
        // 260 the block is 265 bytes.
        settings.*slot.Text = std::string(slot.Limit, 'x');
        EXPECT_EQ(MakeStringsBlock(settings, block), "");
        EXPECT_EQ(block.size(), slot.Limit + 5);
        // One character past the limit must be refused, and the error must name the option and the
        // new length, 261 for --folder.
        settings.*slot.Text += 'x';
        const std::string error = MakeStringsBlock(settings, block);
        const std::string expected = std::string(slot.Option) + " text is " + std::to_string(slot.Limit + 1);
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}

// Every text stays within its own limit, yet the sizes sum to 260 + 513 + 64 + 414 = 1251
// characters, plus five terminators, for 1256 bytes. One more character of Info makes 1257 bytes,
// which is refused, although the four limits alone would allow 1348 characters.
TEST(StringsBlock, RefusesTextsThatTogetherPassTheBlockSize) {
    SfxSettings settings;
    Bytes block;
    settings.Folder = std::string(260, 'f');
    settings.Prompt = std::string(513, 'p');
    settings.Caption = std::string(64, 'c');
    settings.Info = std::string(414, 'i');  // 1,251 characters and five terminators: exactly 1,256
    EXPECT_EQ(MakeStringsBlock(settings, block), "");
    EXPECT_EQ(block.size(), 1256u);
    settings.Info += 'i';
    EXPECT_NE(MakeStringsBlock(settings, block).find("1257 bytes"), std::string::npos);
}

}  // namespace
