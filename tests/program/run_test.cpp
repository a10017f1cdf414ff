// Runs of the stub under Wine that the user steers: the password dialog, an abort asked
// for with a click, and the meter in the middle of a run.
#include <gtest/gtest.h>
#include "tests/program/program_support.h"
#include "ui/meter.h"

namespace {

TEST(Password, EmptyOkCancelAndAskedAgainAfterAnEncryptedLastEntry) {
    TempFolder folder;
    const std::string image = MakeFixtureImage(folder, "info-zip-encrypted.zip");
    const std::string target = folder / "out";
    DrivenProgram program;
    HWND dialog = StartToDialog(program, image);
    ASSERT_NE(dialog, nullptr);

    // OK with an empty box does nothing; Cancel stops the command before anything is written.
    UnzipInto(dialog, target);
    HWND password = program.WaitForDialogWith(PasswordEditId);
    ASSERT_NE(password, nullptr);
    Press(password, IDOK);
    Sleep(300);
    EXPECT_TRUE(IsWindowVisible(password));
    Press(password, IDCANCEL);
    Sleep(300);
    EXPECT_FALSE(IsWindow(password) && IsWindowVisible(password));
    EXPECT_FALSE(FolderExists(target));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));

    // The last entry is encrypted, so every run asks again.
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE(run);
        SendMessageA(GetDlgItem(dialog, OverwriteBoxId), BM_SETCHECK, BST_CHECKED, 0);
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        password = program.WaitForDialogWith(PasswordEditId);
        ASSERT_NE(password, nullptr);
        TypeText(password, PasswordEditId, "Kelvor-test-1");
        Press(password, IDOK);
        ASSERT_TRUE(program.Answer("6 file(s) unzipped successfully", IDOK)) << program.Transcript();
    }
    EXPECT_EQ(ReadFileBytes(target + "\\large\\log.txt"), ReadFileBytes(FixtureFile("sample/large/log.txt")));
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(program.WaitForExit(), Unzipped);
}

struct GivenPasswordCase {
    const char* Name;
    const char* Switches;  // before -auto
    const char* Line;      // the console line the run ends with; null: none
    long Exit;
};

// Unattended, the password comes from the command line, or the run ends at once without a box;
// the exit code and the console line tell what happened.
TEST(Password, GivenToAnUnattendedRun) {
    const GivenPasswordCase cases[] = {
        {"right", " -p Kelvor-test-1", nullptr, Unzipped},
        {"right, quoted, after -n", " -n /P \"Kelvor-test-1\"", nullptr, Unzipped},
        {"wrong", " -p wrong", "Incorrect password specified", Failed},
        {"none", "", "No password specified", Failed},
    };
    for (const GivenPasswordCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        const std::string image = MakeFixtureImage(folder, "info-zip-encrypted.zip"), target = folder / "out";
        DrivenProgram program;
        ASSERT_TRUE(program.Start(Quoted(image) + c.Switches + " -auto " + Quoted(target)));
        EXPECT_EQ(program.WaitForExit(20000), c.Exit) << program.Transcript();
        EXPECT_EQ(program.ConsoleLines(), c.Line ? std::vector<std::string>{c.Line} : std::vector<std::string>{});
        if (c.Exit == Unzipped)
            EXPECT_EQ(ReadFileBytes(target + "\\large\\log.txt"), ReadFileBytes(FixtureFile("sample/large/log.txt")));
    }
}

// Attended, a password on the command line is taken without the dialog.
TEST(Password, GivenOnTheCommandLineSkipsTheDialog) {
    TempFolder folder;
    const std::string image = MakeFixtureImage(folder, "info-zip-encrypted.zip"), target = folder / "out";
    DrivenProgram program;
    HWND dialog = StartToDialog(program, image, " -p Kelvor-test-1");
    ASSERT_NE(dialog, nullptr);
    UnzipInto(dialog, target);
    ASSERT_TRUE(program.Answer("6 file(s) unzipped successfully", IDOK)) << program.Transcript();
    EXPECT_EQ(ReadFileBytes(target + "\\large\\log.txt"), ReadFileBytes(FixtureFile("sample/large/log.txt")));
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(program.WaitForExit(), Unzipped);
}

// An archive large enough that the meter shows from the start: a big stored entry, then a
// small one.
Bytes LargeArchive() {
    CraftedEntry big{"big.bin"};
    big.Method = 0;
    big.Data.resize(3 << 20);
    uint32_t state = 12345;
    for (unsigned char& byte : big.Data) byte = static_cast<unsigned char>((state = state * 1103515245 + 12345) >> 24);
    CraftedEntry last{"last.txt"};
    last.Data = Bytes(5000, 'k');
    return MakeZip({big, last});
}

TEST(Meter, ShownThroughALargeRun) {
    TempFolder folder;
    const std::string image = MakeImage(folder, LargeArchive());
    const std::string target = folder / "out";
    CreateDirectoryA(target.c_str(), nullptr);
    WriteFileBytes(target + "\\last.txt", Bytes{'o', 'l', 'd'});
    DrivenProgram program;
    HWND dialog = StartToDialog(program, image);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, MeterId)));
    UnzipInto(dialog, target);

    // The question about the last entry comes with the meter up and nearly full.
    HWND box = program.WaitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, MeterId)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, StatusLineId)));
    EXPECT_EQ(SendMessageA(GetDlgItem(dialog, MeterId), MTR_GETPOS, 0, 0), 99);
    Press(box, IDYES);
    ASSERT_TRUE(program.Answer("2 file(s) unzipped successfully", IDOK)) << program.Transcript();
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, MeterId)));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, StatusLineId)));
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(program.WaitForExit(), Unzipped);
}

TEST(Abort, AClickDuringARunAsks) {
    TempFolder folder;
    const std::string image = MakeImage(folder, LargeArchive());
    const std::string target = folder / "out";
    DrivenProgram program;
    HWND dialog = StartToDialog(program, image);
    ASSERT_NE(dialog, nullptr);

    // The click waits in the queue behind the command, so the run itself finds it.
    UnzipInto(dialog, target);
    ClickOn(dialog);
    ASSERT_TRUE(program.Answer("Abort unzip operation?", IDNO)) << program.Transcript();
    ASSERT_TRUE(program.Answer("2 file(s) unzipped successfully", IDOK)) << program.Transcript();
    EXPECT_EQ(ReadFileBytes(target + "\\big.bin").size(), 3u << 20);

    SendMessageA(GetDlgItem(dialog, OverwriteBoxId), BM_SETCHECK, BST_CHECKED, 0);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    ClickOn(dialog);
    ASSERT_TRUE(program.Answer("Abort unzip operation?", IDYES)) << program.Transcript();
    EXPECT_EQ(program.WaitForExit(), Cancelled);
}

}  // namespace
