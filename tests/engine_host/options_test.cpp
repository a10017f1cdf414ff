// The command line: the argument string, "-info", AUTO and NOAUTO with their folder.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "engine/target_path.h"
#include "startup/parse_options.h"

namespace {

TEST(Options, ArgumentString) {
    const std::pair<const char*, const char*> cases[] = {
        {"\"C:\\My Files\\setup.exe\" -auto", " -auto"}, {"setup.exe -auto", "-auto"}, {"setup.exe", ""},
        {"\"C:\\no closing quote -auto", ""},               {"", ""}};
    for (auto [line, arguments] : cases) EXPECT_STREQ(ArgumentString(line), arguments) << line;
}

TEST(Options, InfoAnywhereAndCaseSensitive) {
    EXPECT_TRUE(HasInfoOption("-info"));
    EXPECT_TRUE(HasInfoOption("-auto C:\\x-information"));
    EXPECT_FALSE(HasInfoOption("-INFO"));
    EXPECT_FALSE(HasInfoOption("-inf"));
}

struct OptionCase {
    const char* Arguments;
    bool AutoBefore;
    bool AutoAfter;
    const char* Folder;  // TargetFolder afterwards; it starts as "C:\\Default"
};

TEST(Options, AutoAndNoAuto) {
    const OptionCase cases[] = {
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
    for (const OptionCase& c : cases) {
        char arguments[256];
        std::strcpy(arguments, c.Arguments);
        std::strcpy(TargetFolder, "C:\\Default");
        EXPECT_EQ(ParseOptions(arguments, c.AutoBefore), c.AutoAfter) << c.Arguments;
        EXPECT_STREQ(TargetFolder, c.Folder) << c.Arguments;
    }
}

TEST(Options, LongFolderIsCutToFit) {
    std::string arguments = "-auto " + std::string(400, 'f');
    EXPECT_TRUE(ParseOptions(arguments.data(), false));
    EXPECT_EQ(std::string(TargetFolder), std::string(TargetFolderSize - 1, 'f'));
}

}  // namespace
