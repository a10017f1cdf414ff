// The full archiver's command line from its registered value.
#include <gtest/gtest.h>
#include "image/sfx_config.h"
#include "ui/full_archiver.h"

namespace {

TEST(ArchiverCommand, OwnPathQuotedAfterTheFirstBlank) {
    struct Case {
        const char* Value;
        uint32_t Flags;
        const char* Command;
    };
    const Case cases[] = {
        {"C:\\Kelvor\\kelvor.exe \"%1\" /open", 0, "C:\\Kelvor\\kelvor.exe \"A:\\SETUP.EXE\""},
        {"C:\\Kelvor\\kelvor.exe", 0, "C:\\Kelvor\\kelvor.exe \"A:\\SETUP.EXE\""},
        {"kelvor.exe %1", SfxSpanned, "kelvor.exe \"A:\\SETUP.zip\""},
        {"kelvor.exe %1", SfxSpanned | SfxSpannedVolumesExe, "kelvor.exe \"A:\\SETUP.EXE\""},
    };
    for (const Case& c : cases) {
        char command[CommandLineSize];
        ComposeArchiverCommand(c.Value, "A:\\SETUP.EXE", c.Flags, command);
        EXPECT_STREQ(command, c.Command) << c.Value;
    }
}

TEST(ArchiverCommand, LongestValueAndPathFit) {
    const std::string value(260, 'v'), path(260, 'p');
    char command[CommandLineSize];
    ComposeArchiverCommand(value.c_str(), path.c_str(), 0, command);
    EXPECT_EQ(std::string(command), value + " \"" + path + "\"");
}

}  // namespace
