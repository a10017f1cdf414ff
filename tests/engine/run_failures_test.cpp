// Runs that must stop: unsafe names, damaged archives, bad targets, and the user's abort.
#include <gtest/gtest.h>
#include <windows.h>
#include "codec/inflate.h"
#include "engine/entry_output.h"
#include "records/message_table.h"
#include "runtime/fatal_error.h"
#include "runtime/program_state.h"
#include "tests/engine_support/engine_harness.h"
#include "tests/engine_support/scripted_boxes.h"

namespace {

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string Formatted(int index, const std::string& arg) {
    char text[600];
    wsprintfA(text, MessageText(index), arg.c_str());
    return text;
}

class RunFailures : public ::testing::Test {
protected:
    // The expected texts come from the message table, so it must be unpacked first.
    void SetUp() override {
        SetUpProgram();
        ResetBoxes();
    }
    // Runs zip into a fresh folder; expects one error box and RunAborted.
    std::string FailWith(const Bytes& zip, const std::string& target) {
        EXPECT_EQ(RunArchive(zip, "fail.zip", target), RunAborted);
        EXPECT_EQ(BoxesSeen.size(), 1u);
        return BoxesSeen.empty() ? "" : BoxesSeen[0].Text;
    }
    TempFolder target;
};

// Names that would land outside the target, open a device, or end at a NUL byte that the
// path stops at: refused before anything of the entry exists. The box names what comes
// before a NUL.
TEST_F(RunFailures, UnsafeNamesAreRefusedBeforeAnythingIsCreated) {
    using namespace std::string_literals;
    const std::string names[] = {"../escape.txt", "a/../../escape.txt", "..\\escape.txt", "sub/.. /escape.txt",
                                 "C:escape.txt",  "x.txt:stream",       "//srv/share/x",  "\\\\srv\\share\\x",
                                 "../escaped-dir/", "sub/.../x",        "CON",            "nul.txt",
                                 "sub/COM1",      "aux",                "LPT1.log",       "CONIN$",
                                 "con .txt",      "COM1/x.txt",         "sub/nul.txt/",   "prn/",
                                 "\0abc"s,        "a\0/"s,              "a\0/b.txt"s,     "sub\0/x.txt"s};
    for (const std::string& name : names) {
        SCOPED_TRACE(testing::PrintToString(name));
        TempFolder outer;
        const std::string inner = outer / "inner";
        CreateDirectoryA(inner.c_str(), nullptr);
        ResetBoxes();
        Bytes zip = MakeZip({{"fine.txt", Text("fine"), 0}, {name, Text("bad"), 0}});
        EXPECT_EQ(FailWith(zip, inner), Formatted(MsgUnsafeName, name));
        EXPECT_EQ(ListTree(outer.Path()), (std::vector<std::string>{"inner/", "inner/fine.txt"}));
    }
}

TEST_F(RunFailures, DamagedArchives) {
    const Bytes good = MakeZip({{"one.txt", Text(std::string(5000, 'x')), 0}, {"two.txt", Text("two"), 8}});
    char path[MAX_PATH];
    GetTempPathA(MAX_PATH, path);
    const std::string own = std::string(path) + "fail.zip";

    // Cut inside the first entry's data: a short read of entry data, code 2.
    Bytes cut(good.begin(), good.begin() + 3000);
    EXPECT_EQ(FailWith(cut, target.Path()), Formatted(MsgReadError, own) + " <2>");

    // Cut before a signature: code 9.
    Bytes noSignature(good.begin(), good.begin() + 30 + 7 + 5000 + 2);
    TempFolder second;
    EXPECT_EQ(FailWith(noSignature, second.Path()), Formatted(MsgReadError, own) + " <9>");

    // Bytes that are no header where one belongs: the listed entry is not where it should be.
    Bytes junk = good;
    junk[30 + 7 + 5000] = 'X';
    TempFolder third;
    EXPECT_EQ(FailWith(junk, third.Path()), MessageText(MsgImageDamaged));
    EXPECT_TRUE(ListTree(third.Path()).empty());
    // Without an end record the walk finds them itself.
    junk.resize(junk.size() - 22);
    TempFolder walked;
    EXPECT_EQ(FailWith(junk, walked.Path()), MessageText(MsgInvalidHeader));

    // An encrypted entry too short to hold its header.
    CraftedEntry tiny{"tiny.txt", Text("abc"), 0};
    tiny.Flags = 1;
    TempFolder fourth;
    EXPECT_EQ(FailWith(MakeZip({tiny}), fourth.Path()), MessageText(MsgInvalidHeader));
}

TEST_F(RunFailures, TargetsThatCannotBeUsed) {
    const Bytes zip = MakeZip({{"f.txt", Text("x"), 0}});
    // A drive that does not exist is named by its letter alone.
    char missing[] = "Q:\\out";
    for (char letter = 'Q'; letter <= 'Y'; letter++) {
        const char root[] = {letter, ':', '\\', '\0'};
        if (GetDriveTypeA(root) <= DRIVE_NO_ROOT_DIR) {
            missing[0] = letter;
            break;
        }
    }
    EXPECT_EQ(FailWith(zip, missing), Formatted(MsgInvalidDrive, std::string(1, missing[0])));

    // A file standing where a folder must be made.
    const std::string blocker = target / "blocker";
    HANDLE f = CreateFileA(blocker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(f);
    ResetBoxes();
    EXPECT_EQ(FailWith(MakeZip({{"sub/f.txt", Text("x"), 0}}), blocker),
              Formatted(MsgCannotCreateFolder, blocker + "\\sub"));

    // A joined path longer than the path buffer holds.
    ResetBoxes();
    std::string deep = target.Path();
    while (deep.size() < 200) {
        deep += "\\deep-folder-name";
        CreateDirectoryA(deep.c_str(), nullptr);
    }
    EXPECT_EQ(FailWith(MakeZip({{std::string(100, 'n'), Text("x"), 0}}), deep), MessageText(MsgNameTooLong));
}

TEST_F(RunFailures, AbortAskedDuringARun) {
    // A window of this thread stands in for the dialog: a click on it asks the question.
    MainWindow = CreateWindowA("STATIC", "dialog", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    Bytes big(300000);
    for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<unsigned char>(i * 31 >> 3);
    const Bytes zip = MakeZip({{"big.bin", big, 8}, {"after.txt", Text("after"), 0}});

    PostMessageA(MainWindow, WM_LBUTTONDOWN, 0, 0);
    ScriptAnswers({IDNO});
    EXPECT_EQ(RunArchive(zip, "abort.zip", target.Path()), RunCompleted);
    ASSERT_EQ(BoxesSeen.size(), 1u);
    EXPECT_EQ(BoxesSeen[0].Text, "Abort unzip operation?");
    EXPECT_EQ(BoxesSeen[0].Type, unsigned{MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2});
    EXPECT_EQ(ReadFileBytes(target / "big.bin"), big);  // No goes on from the same byte

    TempFolder second;
    PostMessageA(MainWindow, WM_LBUTTONDOWN, 0, 0);
    ScriptAnswers({IDYES});
    EXPECT_EQ(RunArchive(zip, "abort.zip", second.Path()), RunAborted);
    EXPECT_EQ(BoxesSeen.size(), 1u);
    // The partial file is closed: it can be deleted.
    EXPECT_TRUE(FileExists(second / "big.bin"));
    EXPECT_FALSE(FileExists(second / "after.txt"));
    EXPECT_TRUE(DeleteFileA((second / "big.bin").c_str()));
    EXPECT_EQ(EntryOutput.File, 0);
    DestroyWindow(MainWindow);
    MainWindow = nullptr;
}

TEST_F(RunFailures, InputAimedElsewhereIsSwallowed) {
    MainWindow = CreateWindowA("STATIC", "dialog", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND other = CreateWindowA("STATIC", "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    PostMessageA(other, WM_LBUTTONDOWN, 0, 0);
    PostMessageA(MainWindow, WM_CHAR, 'x', 0);  // bit 31 clear: dropped without a question
    Bytes data(10000, 'd');
    EXPECT_EQ(RunArchive(MakeZip({{"d.bin", data, 0}}), "s.zip", target.Path()), RunCompleted);
    EXPECT_TRUE(BoxesSeen.empty());
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    DestroyWindow(other);
    DestroyWindow(MainWindow);
    MainWindow = nullptr;
}

TEST_F(RunFailures, WalkerDetails) {
    // Sizes only in a descriptor: the local header's zero sizes are used, as the walker must.
    CraftedEntry described{"d.txt", Text("described"), 0};
    described.Flags = 8;
    // A directory entry with data is skipped by its compressed size.
    CraftedEntry dirWithData{"a/b/", Text("zz"), 0};
    dirWithData.UncompressedSize = 0;
    Bytes zip = MakeZip({described, dirWithData, {"a/b/c.txt", Text("c"), 0}});
    // A spanning marker first is passed over.
    Bytes file = {'P', 'K', '0', '0'};
    zip = PlacedAt(zip, 4);
    file.insert(file.end(), zip.begin(), zip.end());
    ASSERT_EQ(RunArchive(file, "w.zip", target.Path()), RunCompleted);
    EXPECT_TRUE(BoxesSeen.empty());
    EXPECT_EQ(ListTree(target.Path()), (std::vector<std::string>{"a/", "a/b/", "a/b/c.txt", "d.txt"}));
    EXPECT_EQ(ReadFileBytes(target / "d.txt"), Text("described"));
}

}  // namespace
