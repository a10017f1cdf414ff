// Extraction runs on crafted archives: what lands on disk, the boxes and the RunResult.
#include <gtest/gtest.h>
#include <windows.h>
#include "ui/progress_view.h"
#include "records/message_table.h"
#include "runtime/fatal_error.h"
#include "tests/engine_support/engine_harness.h"
#include "tests/engine_support/scripted_boxes.h"

namespace {

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Pattern(size_t size) {
    Bytes b(size);
    for (size_t i = 0; i < size; i++) b[i] = static_cast<unsigned char>((i * 7) ^ (i >> 5));
    return b;
}

class ExtractRunTest : public ::testing::Test {
protected:
    void SetUp() override { ResetBoxes(); }
    TempFolder target;
};

TEST_F(ExtractRunTest, StoredDeflatedFoldersAndEmptyFiles) {
    const Bytes big = Pattern(100000);
    Bytes zip = MakeZip({{"top.txt", Text("top"), 0},
                         {"dir/", {}, 0},
                         {"dir/sub/deep.bin", big},
                         {"empty.txt", {}, 8},
                         {"/lead.txt", Text("leading separator dropped"), 8},
                         {"back\\slash.txt", Text("backslash"), 0}});
    // The archive may start anywhere in the file.
    Bytes file(777, 0xCC);
    zip = PlacedAt(zip, 777);
    file.insert(file.end(), zip.begin(), zip.end());
    RunOptions options;
    options.ArchiveOffset = 777;
    ASSERT_EQ(RunArchive(file, "image.exe", target.Path(), options), RunCompleted);
    EXPECT_TRUE(BoxesSeen.empty());
    EXPECT_EQ(RunProgress.FilesDone, 5u);
    EXPECT_EQ(ListTree(target.Path()), (std::vector<std::string>{"back/", "back/slash.txt", "dir/", "dir/sub/",
                                                                  "dir/sub/deep.bin", "empty.txt", "lead.txt", "top.txt"}));
    EXPECT_EQ(ReadFileBytes(target / "dir\\sub\\deep.bin"), big);
    EXPECT_EQ(ReadFileBytes(target / "top.txt"), Text("top"));
    EXPECT_TRUE(ReadFileBytes(target / "empty.txt").empty());
    // Only full 2048-byte blocks are counted.
    EXPECT_EQ(RunProgress.BytesDone, 100000u / 2048 * 2048);
}

TEST_F(ExtractRunTest, DosTimeIsStampedAsLocalTime) {
    CraftedEntry e{"stamped.txt", Text("x"), 0};
    e.DosTime = 0x6A48;
    e.DosDate = 0x5A8C;
    CraftedEntry bad{"clamped.txt", Text("y"), 0};
    bad.DosTime = 0xFFFF;                // 31:63:62 becomes 23:59:58
    bad.DosDate = (45 << 9) | (2 << 5) | 30;  // 30 February 2025 becomes the 28th
    ASSERT_EQ(RunArchive(MakeZip({e, bad}), "t.zip", target.Path()), RunCompleted);
    EXPECT_EQ(LocalDosTimeOf(target / "stamped.txt"), 0x5A8Cu << 16 | 0x6A48u);
    EXPECT_EQ(LocalDosTimeOf(target / "clamped.txt"), ((45u << 9) | (2u << 5) | 28u) << 16 | 0xBF7Du);
}

struct FailureCase {
    const char* Name;
    std::vector<CraftedEntry> Entries;
    int Result;
    std::string Box;  // the text of the one box, with the archive's path for %s where it names the file
    std::vector<std::string> Left;  // what stays on disk
};

TEST_F(ExtractRunTest, FailuresEndTheRunWithTheirBox) {
    CraftedEntry method12{"m12.txt", Text("data"), 12};
    CraftedEntry badCrc{"crc.txt", Text("checked"), 8};
    badCrc.WrongCrc = true;
    CraftedEntry encrypted{"secret.txt", Text("hidden"), 8};
    encrypted.Password = "right";
    // Sizes only in the descriptor: written empty, then its data is met where a signature belongs.
    CraftedEntry streamed{"streamed.txt", Text("data longer than a descriptor"), 0};
    streamed.Flags = 8;
    streamed.ZeroLocalSizes = true;
    const std::string longName(201, 'n');
    const std::vector<FailureCase> cases = {
        {"unsupported method", {{"ok.txt", Text("ok"), 0}, method12}, RunAborted, "Unsupported compression method", {"m12.txt", "ok.txt"}},
        {"bad CRC", {badCrc}, RunAborted, "", {"crc.txt"}},
        {"name over 200 bytes", {{longName, Text("x"), 0}}, RunAborted, MessageText(MsgNameTooLong), {}},
        {"name of no bytes", {{"", Text("x"), 0}}, RunAborted, MessageText(MsgInvalidHeader), {}},
        {"no password", {{"before.txt", Text("b"), 0}, encrypted}, RunAborted, "No password specified", {"before.txt"}},
        // Zero sizes in the local header are not the listed entry: refused before it is written.
        {"descriptor sizes only", {streamed}, RunAborted, MessageText(MsgImageDamaged), {}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder out;
        ResetBoxes();
        EXPECT_EQ(RunArchive(MakeZip(c.Entries), "f.zip", out.Path()), c.Result);
        ASSERT_EQ(BoxesSeen.size(), 1u);
        if (!c.Box.empty()) EXPECT_EQ(BoxesSeen[0].Text, c.Box);
        EXPECT_EQ(BoxesSeen[0].Type, unsigned{MB_ICONERROR});
        EXPECT_EQ(ListTree(out.Path()), c.Left);
    }
}

TEST_F(ExtractRunTest, BadCrcNamesBothValues) {
    CraftedEntry e{"crc.txt", Text("checked"), 8};
    e.WrongCrc = true;
    ASSERT_EQ(RunArchive(MakeZip({e}), "f.zip", target.Path()), RunAborted);
    char expected[500];
    const uint32_t right = CrcOf(Text("checked"));
    wsprintfA(expected, MessageText(MsgBadCrc), (target / "crc.txt").c_str(), right, right ^ 0x10000u);
    ASSERT_EQ(BoxesSeen.size(), 1u);
    EXPECT_EQ(BoxesSeen[0].Text, expected);
    EXPECT_EQ(ReadFileBytes(target / "crc.txt"), Text("checked"));  // complete, stamped, kept
}

TEST_F(ExtractRunTest, Passwords) {
    CraftedEntry encrypted{"secret.bin", Pattern(5000), 8};
    encrypted.Password = "right";
    CraftedEntry stored{"plain.bin", Pattern(3000), 0};
    stored.Password = "right";
    stored.Flags = 8;  // the check byte is the time's high byte
    CraftedEntry empty{"empty.bin", {}, 0};
    empty.Password = "right";  // a header and no data
    const Bytes zip = MakeZip({encrypted, stored, empty});

    RunOptions right;
    right.Password = "right";
    ASSERT_EQ(RunArchive(zip, "p.zip", target.Path(), right), RunCompleted);
    EXPECT_TRUE(BoxesSeen.empty());
    EXPECT_EQ(ReadFileBytes(target / "secret.bin"), Pattern(5000));
    EXPECT_EQ(ReadFileBytes(target / "plain.bin"), Pattern(3000));
    EXPECT_TRUE(FileExists(target / "empty.bin"));

    TempFolder other;
    RunOptions wrong;
    wrong.Password = "wrong";
    EXPECT_EQ(RunArchive(zip, "p.zip", other.Path(), wrong), RunAborted);
    ASSERT_EQ(BoxesSeen.size(), 1u);
    EXPECT_EQ(BoxesSeen[0].Text, "Incorrect password specified");
    EXPECT_TRUE(ListTree(other.Path()).empty());  // refused before its file is created
}

TEST_F(ExtractRunTest, OverwriteQuestion) {
    const Bytes zip = MakeZip({{"a.txt", Text("new a"), 0}, {"b.txt", Text("new b"), 8}, {"c.txt", Text("new c"), 0}});
    ASSERT_EQ(RunArchive(zip, "o.zip", target.Path()), RunCompleted);
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        HANDLE f = CreateFileA((target / name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD n;
        WriteFile(f, "old", 3, &n, nullptr);
        CloseHandle(f);
    }
    // Yes replaces, No skips just that entry, Cancel ends the run with 1.
    ScriptAnswers({IDYES, IDNO, IDCANCEL});
    EXPECT_EQ(RunArchive(zip, "o.zip", target.Path()), RunCancelled);
    ASSERT_EQ(BoxesSeen.size(), 3u);
    char expected[320];
    wsprintfA(expected, MessageText(MsgOverwriteQuestion), (target / "a.txt").c_str());
    EXPECT_EQ(BoxesSeen[0].Text, expected);
    EXPECT_EQ(BoxesSeen[0].Type, unsigned{MB_YESNOCANCEL});
    EXPECT_EQ(ReadFileBytes(target / "a.txt"), Text("new a"));
    EXPECT_EQ(ReadFileBytes(target / "b.txt"), Text("old"));
    EXPECT_EQ(ReadFileBytes(target / "c.txt"), Text("old"));

    RunOptions overwrite;
    overwrite.OverwriteWithoutPrompt = true;
    EXPECT_EQ(RunArchive(zip, "o.zip", target.Path(), overwrite), RunCompleted);
    EXPECT_TRUE(BoxesSeen.empty());
    EXPECT_EQ(ReadFileBytes(target / "c.txt"), Text("new c"));
}

}  // namespace
