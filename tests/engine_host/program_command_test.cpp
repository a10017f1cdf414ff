// The program run after unzipping: its kind, its name and arguments, the command line that starts it.
#include <gtest/gtest.h>
#include "engine/program_command.h"

namespace {

// The kind comes from the last extension in any case. A name with no dot, or whose last extension
// is another, is Unknown.
TEST(ProgramCommand, KindFollowsTheExtensionInAnyCase) {
    const struct {
        const char* Name;
        ProgramKind Kind;
    } cases[] = {
        {"setup.exe", ProgramKind::Direct},      {"SUB\\SETUP.EXE", ProgramKind::Direct},
        {"install.cmd", ProgramKind::Script},    {"install.Bat", ProgramKind::Script},
        {"product.msi", ProgramKind::Installer}, {"readme.txt", ProgramKind::Unknown},
        {"setup.exe.txt", ProgramKind::Unknown}, {"exe", ProgramKind::Unknown},
        {"setupexe", ProgramKind::Unknown},      {"", ProgramKind::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(KindOfProgram(c.Name), c.Kind) << c.Name;
}

// The name must start at the first character. Quoted, it runs to the closing quote or the end;
// unquoted, to the first blank. Blanks before the arguments are skipped. Empty names are refused,
// as are names that with their terminator overflow the 16-byte buffer: 16 characters fail, 15 fit.
TEST(ProgramCommand, SplitsTheNameFromItsArguments) {
    const struct {
        const char* Command;
        const char* Name;       // null: refused
        const char* Arguments;
    } cases[] = {
        {"setup.exe", "setup.exe", ""},
        {"setup.exe /S  /D={folder}", "setup.exe", "/S  /D={folder}"},
        {"\"my setup.exe\"   /q", "my setup.exe", "/q"},
        {"\"sub\\a b.cmd\"x", "sub\\a b.cmd", "x"},
        {"\"open.exe", "open.exe", ""},
        {"", nullptr, nullptr},
        {" setup.exe", nullptr, nullptr},
        {"\"\" /S", nullptr, nullptr},
        {"0123456789ab.exe /S", nullptr, nullptr},  // 16 characters: no room for the terminator
        {"0123456789a.exe /S", "0123456789a.exe", "/S"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        char name[16];
        const char* arguments = SplitRunCommand(c.Command, name, sizeof name);
        if (!c.Name) {
            EXPECT_EQ(arguments, nullptr);
            continue;
        }
        ASSERT_NE(arguments, nullptr);
        EXPECT_STREQ(name, c.Name);
        EXPECT_STREQ(arguments, c.Arguments);
    }
}

// The path of a direct program is always quoted. Only the exact "{folder}" is replaced, and the
// folder is quoted when it holds a blank or '&'. Scripts run through cmd.exe inside outer quotes,
// with a relative name prefixed ".\". Installers go through msiexec, and Unknown is refused.
TEST(ProgramCommand, CommandLinesQuoteThePathAndTheFolderWhereCmdWouldSplitThem) {
    const struct {
        ProgramKind Kind;
        const char* Program;
        const char* Arguments;
        const char* Folder;
        const char* Line;  // null: refused
    } cases[] = {
        {ProgramKind::Direct, "C:\\t\\setup.exe", "", "C:\\t", "\"C:\\t\\setup.exe\""},
        {ProgramKind::Direct, "C:\\t\\setup.exe", "/D={folder} {folder}", "C:\\t",
         "\"C:\\t\\setup.exe\" /D=C:\\t C:\\t"},
        {ProgramKind::Direct, "C:\\my t\\s.exe", "/D={folder}", "C:\\my t", "\"C:\\my t\\s.exe\" /D=\"C:\\my t\""},
        {ProgramKind::Direct, "C:\\A&B\\s.exe", "{folder}", "C:\\A&B", "\"C:\\A&B\\s.exe\" \"C:\\A&B\""},
        {ProgramKind::Direct, "C:\\t\\s.exe", "{Folder} {folder", "C:\\t", "\"C:\\t\\s.exe\" {Folder} {folder"},
        {ProgramKind::Script, "x.cmd", "a \"b c\"", "C:\\t", "cmd.exe /d /v:off /s /c \"\".\\x.cmd\" a \"b c\"\""},
        {ProgramKind::Script, "sub\\x.bat", "", "C:\\p%OS%", "cmd.exe /d /v:off /s /c \"\".\\sub\\x.bat\"\""},
        {ProgramKind::Script, "\\\\s\\t\\x.cmd", "", "\\\\s\\t", "cmd.exe /d /v:off /s /c \"\"\\\\s\\t\\x.cmd\"\""},
        {ProgramKind::Installer, "C:\\t\\p.msi", "/qn", "C:\\t", "msiexec.exe /i \"C:\\t\\p.msi\" /qn"},
        {ProgramKind::Unknown, "C:\\t\\r.txt", "", "C:\\t", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Program);
        char line[80];
        const bool made = ComposeCommandLine(c.Kind, c.Program, c.Arguments, c.Folder, line, sizeof line);
        ASSERT_EQ(made, c.Line != nullptr);
        if (made) EXPECT_STREQ(line, c.Line);
    }
    // A line that would not fit is refused whole, never cut: 20 bytes hold 19 characters and
    // the terminator, not 20.
    char line[20];
    // Twelve characters of quoted path, a blank and "abcdef" make 19, which fits.
    EXPECT_TRUE(ComposeCommandLine(ProgramKind::Direct, "C:\\t\\s.exe", "abcdef", "C:\\t", line, sizeof line));
    EXPECT_STREQ(line, "\"C:\\t\\s.exe\" abcdef");
    // "abcdefg" makes 20 characters. The doubled folder expands to "C:\tC:\t", making 21.
    EXPECT_FALSE(ComposeCommandLine(ProgramKind::Direct, "C:\\t\\s.exe", "abcdefg", "C:\\t", line, sizeof line));
    EXPECT_FALSE(ComposeCommandLine(ProgramKind::Direct, "C:\\t\\s.exe", "{folder}{folder}", "C:\\t", line, sizeof line));
}

// A '%' in the name, the arguments or a folder actually placed on the line is found; a folder that
// never reaches the line does not count.
TEST(ProgramCommand, AScriptLineThatCmdWouldExpandIsFound) {
    const struct {
        const char* Name;
        const char* Arguments;
        const char* Folder;
        bool Expands;
    } cases[] = {
        {"x.cmd", "/q {folder}", "C:\\t", false},
        {"x.cmd", "/q", "C:\\p%OS%", false},  // the folder stays off the line
        {"x.cmd", "/q {folder}", "C:\\p%OS%", true},
        {"x.cmd", "100%", "C:\\t", true},
        {"%OS%.cmd", "", "C:\\t", true},
        {"sub%\\x.cmd", "", "C:\\t", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptLineExpands(c.Name, c.Arguments, c.Folder), c.Expands) << c.Name << " " << c.Arguments;
}

}  // namespace
