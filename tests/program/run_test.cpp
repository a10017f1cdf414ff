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

struct UnattendedPasswordCase {
    const char* Name;
    const char* Typed;  // null: Cancel
    const char* Box;    // the box that follows, if any
    long Exit;
};

// Unattended, the exit code is all a caller sees of how the password dialog was answered.
TEST(Password, AnsweredInAnUnattendedRun) {
    const UnattendedPasswordCase cases[] = {
        {"right", "Kelvor-test-1", nullptr, Unzipped},
        {"wrong", "wrong", "Incorrect password specified", Failed},
        {"Cancel, then the dialog closed", nullptr, nullptr, Cancelled},
    };
    for (const UnattendedPasswordCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        const std::string image = MakeFixtureImage(folder, "info-zip-encrypted.zip");
        DrivenProgram program;
        ASSERT_TRUE(program.Start(Quoted(image) + " -auto " + Quoted(folder / "out")));
        HWND password = program.WaitForDialogWith(PasswordEditId);
        ASSERT_NE(password, nullptr);
        if (c.Typed) {
            TypeText(password, PasswordEditId, c.Typed);
            Press(password, IDOK);
        } else {
            Press(password, IDCANCEL);
            for (int waited = 0; waited < 5000 && IsWindow(password); waited += 50) Sleep(50);
            HWND dialog = program.WaitForDialogWith(FolderEditId);
            ASSERT_NE(dialog, nullptr);
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        }
        if (c.Box) EXPECT_TRUE(program.Answer(c.Box, IDOK)) << program.Transcript();
        EXPECT_EQ(program.WaitForExit(20000), c.Exit) << program.Transcript();
    }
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
