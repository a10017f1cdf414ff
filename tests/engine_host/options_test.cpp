// The command line: the argument string, the run switches, "-info", AUTO and NOAUTO with their
// folder.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "engine/path_buffers.h"
#include "records/sfx_config.h"
#include "startup/parse_options.h"

namespace {

TEST(Options, ArgumentString) {
    const std::pair<const char*, const char*> cases[] = {
        {"\"C:\\My Files\\setup.exe\" -auto", " -auto"}, {"setup.exe -auto", "-auto"}, {"setup.exe", ""},
        {"\"C:\\no closing quote -auto", ""},               {"", ""}};
    // A quoted program name ends at its closing quote and the rest keeps its leading blank. An
    // unquoted name ends at its first blank, which is skipped. An unclosed quote or an empty line
    // leaves nothing.
    for (auto [line, arguments] : cases) EXPECT_STREQ(ArgumentString(line), arguments) << line;
}

TEST(Options, InfoAnywhereAndCaseSensitive) {
    // "-info" is matched with exact case anywhere in the text, even inside "x-information".
    EXPECT_TRUE(HasInfoOption("-info"));
    EXPECT_TRUE(HasInfoOption("-auto C:\\x-information"));
    EXPECT_FALSE(HasInfoOption("-INFO"));
    EXPECT_FALSE(HasInfoOption("-inf"));
}

// AutoBefore is the image's own setting passed in; AutoAfter is the decision returned.
struct OptionCase {
    const char* Arguments;
    bool AutoBefore;
    bool AutoAfter;
    const char* Folder;  // TargetFolder afterwards; it starts as "C:\\Default"
};

// The option word must come first after blanks and may start with '-' or '/' in any case. AUTO
// takes a folder that is quoted to its closing quote (or the end), or else runs unquoted to the
// end, blanks included. Letters right after AUTO become the folder, as "MATIC" shows. NOAUTO
// ignores trailing letters. Anything else keeps AutoBefore.
const OptionCase AutoCases[] = {
    {"-auto", false, true, "C:\\Default"},
    {"/Auto", false, true, "C:\\Default"},
    {" -AUTO   ", false, true, "C:\\Default"},
    {"-auto \"C:\\My Folder\\x\" trailing", false, true, "C:\\My Folder\\x"},
    {"-auto C:\\My Folder", false, true, "C:\\My Folder"},
    {"-auto \"C:\\No Close", false, true, "C:\\No Close"},
    {"-AUTOMATIC", false, true, "MATIC"},
    {"-noauto", true, false, "C:\\Default"},
    {"-NOAUTOX", true, false, "C:\\Default"},
    {"-no", true, true, "C:\\Default"},
    {"C:/path -auto", false, false, "C:\\Default"},
    {"nothing here", true, true, "C:\\Default"},
    {"-other", false, false, "C:\\Default"},
};

TEST(Options, AutoAndNoAuto) {
    for (const OptionCase& c : AutoCases) {
        char arguments[256];
        std::strcpy(arguments, c.Arguments);
        // Starting from a known folder shows which cases leave TargetFolder untouched.
        std::strcpy(TargetFolder, "C:\\Default");
        EXPECT_EQ(ParseOptions(arguments, c.AutoBefore), c.AutoAfter) << c.Arguments;
        EXPECT_STREQ(TargetFolder, c.Folder) << c.Arguments;
    }
}

// The scan made before the texts exist decides as ParseOptions does, on every case.
TEST(Options, UnattendedKnownBeforeTheTextsAsParseOptionsDecides) {
    // The early scan must not change the argument text, and it must give the same answer as the
    // full parse.
    for (const OptionCase& c : AutoCases) {
        char arguments[256];
        std::strcpy(arguments, c.Arguments);
        EXPECT_EQ(UnattendedByArguments(arguments, c.AutoBefore), c.AutoAfter) << c.Arguments;
        EXPECT_STREQ(arguments, c.Arguments);
        EXPECT_EQ(UnattendedByArguments(arguments, c.AutoBefore), ParseOptions(arguments, c.AutoBefore)) << c.Arguments;
    }
}

struct SwitchCase {
    const char* Arguments;
    ExistingFiles Existing;
    const char* Password;  // null: none
    const char* Rest;      // where the option word is looked for
};

// Only leading -o, -n and -p switches are taken, and the last of -o or -n wins. A password is read
// by its length. It may be quoted (to the closing quote or the end) or unquoted (to the next
// blank), so "pass-info" stays whole and "-p  -auto" takes "-auto". A bare trailing "-p" is left
// in the rest. The rest starts at the blank before the first non-switch word. "-open" is not a
// switch, and nothing after the option word is taken.
TEST(Options, RunSwitchesBeforeTheOptionWord) {
    const SwitchCase cases[] = {
        {" -o -p \"my secret\" -auto \"C:\\dest\"", ExistingFiles::Overwrite, "my secret", " -auto \"C:\\dest\""},
        {"-n -auto", ExistingFiles::Keep, nullptr, " -auto"},
        {"/O /N /p s3cret", ExistingFiles::Keep, "s3cret", ""},
        {"-n -o -P pass-info -noauto", ExistingFiles::Overwrite, "pass-info", " -noauto"},
        {"-p \"no close", ExistingFiles::AsBuilt, "no close", ""},
        {"-auto -o", ExistingFiles::AsBuilt, nullptr, "-auto -o"},
        {"-open -auto", ExistingFiles::AsBuilt, nullptr, "-open -auto"},
        {"-noauto", ExistingFiles::AsBuilt, nullptr, "-noauto"},
        {"-o C:\\dest", ExistingFiles::Overwrite, nullptr, " C:\\dest"},
        {"-n -p", ExistingFiles::Keep, nullptr, " -p"},
        {"-p  -auto", ExistingFiles::AsBuilt, "-auto", ""},
        {"", ExistingFiles::AsBuilt, nullptr, ""},
    };
    for (const SwitchCase& c : cases) {
        char arguments[256];
        std::strcpy(arguments, c.Arguments);
        RunSwitches switches;
        const char* rest = TakeRunSwitches(arguments, switches);
        EXPECT_STREQ(rest, c.Rest) << c.Arguments;
        EXPECT_EQ(switches.Existing, c.Existing) << c.Arguments;
        EXPECT_EQ(switches.Password ? std::string(switches.Password, switches.PasswordLength) : "<none>",
                  c.Password ? c.Password : "<none>")
            << c.Arguments;
    }
}

// The example of the documentation, whole: the switches, then AUTO with its quoted folder.
TEST(Options, SwitchesThenAutoWithAFolder) {
    char arguments[] = " -o -p \"my secret\" -auto \"C:\\My dest\"";
    std::strcpy(TargetFolder, "C:\\Default");
    RunSwitches switches;
    const char* rest = TakeRunSwitches(arguments, switches);
    EXPECT_EQ(switches.Existing, ExistingFiles::Overwrite);
    ASSERT_NE(switches.Password, nullptr);
    EXPECT_EQ(std::string(switches.Password, switches.PasswordLength), "my secret");
    EXPECT_TRUE(UnattendedByArguments(rest, false));
    EXPECT_TRUE(ParseOptions(rest, false));
    EXPECT_STREQ(TargetFolder, "C:\\My dest");
}

// A choice from the command line always wins. AsBuilt overwrites only when
// SfxOverwriteWithoutPrompt is set without SfxKeepExisting.
TEST(Options, TheCommandLineWinsOverTheImagesChoice) {
    const struct {
        ExistingFiles Choice;
        uint32_t Flags;
        bool Overwrites;
    } cases[] = {
        {ExistingFiles::AsBuilt, 0, false},
        {ExistingFiles::AsBuilt, SfxOverwriteWithoutPrompt, true},
        {ExistingFiles::AsBuilt, SfxKeepExisting, false},
        {ExistingFiles::AsBuilt, SfxOverwriteWithoutPrompt | SfxKeepExisting, false},
        {ExistingFiles::Overwrite, SfxKeepExisting, true},
        {ExistingFiles::Overwrite, 0, true},
        {ExistingFiles::Keep, SfxOverwriteWithoutPrompt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OverwritesExisting(c.Choice, c.Flags), c.Overwrites)
            << static_cast<int>(c.Choice) << " " << c.Flags;
}

TEST(Options, LongFolderIsCutToFit) {
    std::string arguments = "-auto " + std::string(400, 'f');
    // A 400-character folder still counts as AUTO; it is cut to TargetFolderSize - 1 characters
    // and terminated.
    EXPECT_TRUE(ParseOptions(arguments.data(), false));
    EXPECT_EQ(std::string(TargetFolder), std::string(TargetFolderSize - 1, 'f'));
}

}  // namespace
