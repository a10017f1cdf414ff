// Folder and entry names in a double-byte code page, where the second byte of a character may
// be a backslash that byte-wise path handling would take for a separator. Runs in code page
// 932: ctest's double_byte_folders starts these tests under a Japanese locale.
#include <gtest/gtest.h>
#include <cstdlib>
#include "tests/program/program_support.h"
#include "ui/format_text.h"

namespace {

// Tests that need one code page skip in another, so a locale that failed to take would turn a run
// into skips: each ctest run names the code page it set up, and this fails when it is not the one.
TEST(CodePage, IsTheOneThisRunSetUp) {
    const char* expected = std::getenv("KELVOR_CODE_PAGE");
    if (!expected) GTEST_SKIP() << "KELVOR_CODE_PAGE names the code page ctest sets up";
    EXPECT_EQ(GetACP(), std::strtoul(expected, nullptr, 10));
}

// U+8868 in code page 932: its second byte is that of a backslash.
const char BackslashByteName[] = "\x95\x5C";

class DoubleByte : public testing::Test {
protected:
    void SetUp() override {
        if (GetACP() != 932) GTEST_SKIP() << "needs code page 932, as ctest's double_byte_folders runs it";
    }
};

// A folder whose name ends in a character with a backslash byte is refused before anything
// is written; the dialog waits for another.
TEST_F(DoubleByte, ATypedFolderWithABackslashByteIsRefused) {
    TempFolder folder;
    DrivenProgram program;
    HWND dialog = StartToDialog(program, MakeFixtureImage(folder, "info-zip-1.zip"));
    ASSERT_NE(dialog, nullptr);
    UnzipInto(dialog, folder / BackslashByteName);
    ASSERT_TRUE(program.Answer(
        "The selected folder contains unsupported\ncharacters, please choose a different folder.", IDOK))
        << program.Transcript();
    for (int waited = 0; waited < 5000 && !IsWindowEnabled(GetDlgItem(dialog, IDOK)); waited += 50) Sleep(50);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    EXPECT_EQ(ListTree(folder.Path()), std::vector<std::string>{"setup.exe"});
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(program.WaitForExit(), Failed);  // the last Unzip ended in an error box
}

// Unattended, nobody would type another: the program ends, the refusal on the console.
TEST_F(DoubleByte, AnUnattendedFolderWithABackslashByteEndsTheProgram) {
    TempFolder folder;
    DrivenProgram program;
    ASSERT_TRUE(program.Start(Quoted(MakeFixtureImage(folder, "info-zip-1.zip")) + " -auto " +
                              Quoted(folder / BackslashByteName)));
    EXPECT_EQ(program.WaitForExit(), Failed) << program.Transcript();
    EXPECT_EQ(program.ConsoleLines(), std::vector<std::string>{"The selected folder contains unsupported characters, "
                                                               "please choose a different folder."});
    EXPECT_EQ(ListTree(folder.Path()), std::vector<std::string>{"setup.exe"});
}

// Names whose characters end in a backslash byte: a file stays a file, a folder is named by
// its whole characters.
TEST_F(DoubleByte, EntryNamesWithABackslashByte) {
    const std::string name = BackslashByteName;
    const struct {
        std::string Entry;
        std::vector<std::string> Written;
    } cases[] = {
        {name, {name}},
        {"d/" + name, {"d/", "d/" + name}},
        {name + "/f.txt", {name + "/", name + "/f.txt"}},
        {"d" + name + "/", {"d" + name + "/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Entry);
        TempFolder folder;
        const Bytes data = c.Entry.back() == '/' ? Bytes{} : Bytes{'x'};  // a folder holds none
        const std::string image = MakeImage(folder, MakeZip({{c.Entry, data, 0}})), target = folder / "out";
        DrivenProgram program;
        ASSERT_TRUE(program.Start(Quoted(image) + " -auto " + Quoted(target)));
        EXPECT_EQ(program.WaitForExit(), Unzipped) << program.Transcript();
        EXPECT_EQ(ListTree(target), c.Written);
    }
}

// A text too long for its buffer is cut after a whole character, never inside one.
TEST_F(DoubleByte, FormattedTextIsCutAtAWholeCharacter) {
    char buffer[8];
    FormatText(buffer, 4, "%s", (std::string("ab") + BackslashByteName).c_str());
    EXPECT_STREQ(buffer, "ab");
    FormatText(buffer, 5, "%s", (std::string("ab") + BackslashByteName).c_str());
    EXPECT_STREQ(buffer, "ab" "\x95\x5C");
}

}  // namespace
