// The full archiver's program in its registered value, and its command line for the file.
#include <gtest/gtest.h>
#include <cstring>
#include "records/sfx_config.h"
#include "ui/full_archiver.h"

namespace {

// The files of the machine these cases imagine: the archiver installed under a folder with a
// blank, files planted where a cut at a blank or a search would find them.
bool IsFile(const char* path) {
    // These exact strings are the only paths that exist here. "C:\Program" and "C:\Program.exe"
    // catch a search that cuts an unquoted value at its first blank. The relative and
    // drive-relative names exist too, so refusing them proves the refusal does not rest on
    // absence.
    for (const char* file : {"C:\\Program Files\\Kelvor\\kelvor.exe", "C:\\Program", "C:\\Program.exe",
                             "C:\\Kelvor\\kelvor.exe", "\\\\server\\tools\\kelvor.exe", "kelvor.exe",
                             "Kelvor\\kelvor.exe", "C:kelvor.exe"})
        if (std::strcmp(path, file) == 0) return true;
    return false;
}

// An unquoted value with blanks still resolves to the installed program, not to "C:\Program".
// Extra blanks and trailing switches are ignored. UNC paths are accepted. Missing files and an
// empty value give false. Relative names and "C:kelvor.exe" are refused although IsFile reports
// them present.
TEST(ArchiverCommand, ProgramFoundInTheRegisteredValue) {
    struct Case {
        const char* Value;
        const char* Program;  // null: none found
    };
    const char* const installed = "C:\\Program Files\\Kelvor\\kelvor.exe";
    const Case cases[] = {
        {"C:\\Program Files\\Kelvor\\kelvor.exe %1", installed},
        {"C:\\Program Files\\Kelvor\\kelvor.exe", installed},
        {"C:\\Program Files\\Kelvor\\kelvor.exe  \"%1\"  /open ", installed},
        {"\"C:\\Program Files\\Kelvor\\kelvor.exe\" \"%1\"", installed},
        {"\"C:\\Program Files\\Kelvor\\kelvor.exe\"", installed},
        {"C:\\Kelvor\\kelvor.exe \"%1\" /open", "C:\\Kelvor\\kelvor.exe"},
        {"\\\\server\\tools\\kelvor.exe %1", "\\\\server\\tools\\kelvor.exe"},
        {"\"C:\\Program Files\\Missing\\kelvor.exe\" %1", nullptr},
        {"C:\\Missing Kelvor\\kelvor.exe %1", nullptr},
        {"kelvor.exe %1", nullptr},
        {"\"kelvor.exe\" %1", nullptr},
        {"Kelvor\\kelvor.exe %1", nullptr},
        {"C:kelvor.exe %1", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        char program[RegistryValueSize] = "";
        EXPECT_EQ(FindArchiverProgram(c.Value, IsFile, program), c.Program != nullptr) << c.Value;
        if (c.Program) EXPECT_STREQ(program, c.Program) << c.Value;
    }
}

// The program is quoted only when it contains a blank, and the own path always is. SfxSpanned
// alone swaps the path's extension for ".zip", e.g. "A:\SETUP.EXE" to "A:\SETUP.zip". Adding
// SfxSpannedVolumesExe keeps the path as given.
TEST(ArchiverCommand, ProgramThenOwnPathQuoted) {
    struct Case {
        const char* Program;
        uint32_t Flags;
        const char* Command;
    };
    const Case cases[] = {
        {"C:\\Kelvor\\kelvor.exe", 0, "C:\\Kelvor\\kelvor.exe \"A:\\SETUP.EXE\""},
        {"C:\\Program Files\\Kelvor\\kelvor.exe", 0, "\"C:\\Program Files\\Kelvor\\kelvor.exe\" \"A:\\SETUP.EXE\""},
        {"C:\\kelvor.exe", SfxSpanned, "C:\\kelvor.exe \"A:\\SETUP.zip\""},
        {"C:\\kelvor.exe", SfxSpanned | SfxSpannedVolumesExe, "C:\\kelvor.exe \"A:\\SETUP.EXE\""},
    };
    for (const Case& c : cases) {
        char command[CommandLineSize];
        ComposeArchiverCommand(c.Program, "A:\\SETUP.EXE", c.Flags, command);
        EXPECT_STREQ(command, c.Command) << c.Program;
    }
}

TEST(ArchiverCommand, LongestProgramAndPathFit) {
    // The program is 3 + 128 + 1 + 128 = 260 characters, holding a blank so it gets quoted. With
    // the 260-character path, the command is 1 + 260 + 1 + 1 + 1 + 260 + 1 = 525 characters plus
    // the terminator.
    const std::string program = "C:\\" + std::string(128, 'v') + ' ' + std::string(128, 'v'), path(260, 'p');
    ASSERT_EQ(program.size(), RegistryValueSize - 1);
    char command[CommandLineSize];
    ComposeArchiverCommand(program.c_str(), path.c_str(), 0, command);
    EXPECT_EQ(std::string(command), '"' + program + "\" \"" + path + '"');
}

}  // namespace
