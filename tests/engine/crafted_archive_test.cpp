// Archives crafted against the walk: entries hidden where ZIP tools see only data, sizes that
// would send it backwards, a stream cut short, encrypted entries too short for their header.
#include <gtest/gtest.h>
#include <windows.h>
#include <zlib.h>
#include "records/message_table.h"
#include "runtime/fatal_error.h"
#include "tests/engine_support/crafted_archives.h"
#include "tests/engine_support/engine_harness.h"
#include "tests/engine_support/scripted_boxes.h"
#include "tests/support/test_data.h"

namespace {

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

class CraftedArchive : public ::testing::Test {
protected:
    void SetUp() override { ResetBoxes(); }
    TempFolder target;
};

// Entries that only a walk through data would find: nothing but the listed entries is written.
TEST_F(CraftedArchive, HiddenEntriesAreNeverWritten) {
    for (const HiddenEntryCase& c : HiddenEntryCases()) {
        SCOPED_TRACE(c.Name);
        TempFolder out;
        ResetBoxes();
        EXPECT_EQ(RunArchive(c.Zip, "hidden.zip", out.Path()), RunCompleted);
        EXPECT_TRUE(BoxesSeen.empty());
        EXPECT_EQ(ListTree(out.Path()), c.Written);
    }
}

// Sizes past the end of the file end the run as damage, and never make the walk go back.
TEST_F(CraftedArchive, SizesPastTheFileEndTheRun) {
    // Read as a signed skip, 32 bytes back: onto its own header, 30 bytes and the name's 2.
    CraftedEntry folder{"l/", {}, 0};
    folder.CompressedSize = 0xFFFFFFE0;
    CraftedEntry extra{"x.txt", Text("x"), 0};
    const Bytes shortExtra = [&] {
        Bytes zip = MakeZip({extra});
        zip[28] = 0xFF;  // an extra field longer than the rest of the file
        zip[29] = 0xFF;
        zip.resize(60);
        return zip;
    }();
    for (const Bytes& zip : {MakeZip({{"a.txt", Text("a"), 0}, folder}), shortExtra}) {
        TempFolder out;
        ResetBoxes();
        EXPECT_EQ(RunArchive(zip, "sizes.zip", out.Path()), RunAborted);
        ASSERT_EQ(BoxesSeen.size(), 1u);
        EXPECT_EQ(BoxesSeen[0].Text, MessageText(MsgImageDamaged));
    }
}

// An archive offset of 4 GiB - 1 is no offset in the file; it once passed as -1, the seek's
// own failure value.
TEST_F(CraftedArchive, AnArchiveOffsetOutsideTheFileIsAnIoError) {
    RunOptions options;
    options.ArchiveOffset = 0xFFFFFFFF;
    EXPECT_EQ(RunArchive(MakeZip({{"a.txt", Text("a"), 0}}), "offset.zip", target.Path(), options), RunAborted);
    ASSERT_EQ(BoxesSeen.size(), 1u);
    EXPECT_EQ(BoxesSeen[0].Text, MessageText(MsgIoError));
    EXPECT_TRUE(ListTree(target.Path()).empty());
}

// A stored entry of 2.5 GiB, answered No: the walk goes on after it, 2.5 GiB forward. The file
// is sparse, so its data takes no disk.
TEST_F(CraftedArchive, SkipsAnEntryOfMoreThan2GiB) {
    constexpr uint64_t BigSize = 0xA0000000;
    CraftedEntry big{"big.bin", {}, 0};
    big.CompressedSize = big.UncompressedSize = static_cast<uint32_t>(BigSize);
    // The archive as written, but for the data: the second entry and the directory stand 2.5 GiB
    // later than MakeZip put them, and so do their offsets.
    Bytes zip = MakeZip({big, {"after.txt", Text("after"), 0}});
    const size_t localSize = 30 + big.Name.size(), end = zip.size() - 22;
    auto addBig = [&](size_t at) { PutLe32(zip, at, GetLe32(zip, at) + static_cast<uint32_t>(BigSize)); };
    addBig(GetLe32(zip, end + 16) + 46 + big.Name.size() + 42);
    addBig(end + 16);
    const Bytes tail(zip.begin() + static_cast<long>(localSize), zip.end());

    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    const std::string path = std::string(base) + "kelvor-big.zip";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD n;
    WriteFile(file, zip.data(), static_cast<DWORD>(localSize), &n, nullptr);
    LONG high = static_cast<LONG>((localSize + BigSize) >> 32);
    SetFilePointer(file, static_cast<LONG>(localSize + BigSize), &high, FILE_BEGIN);
    WriteFile(file, tail.data(), static_cast<DWORD>(tail.size()), &n, nullptr);
    CloseHandle(file);

    WriteFileBytes(target / "big.bin", Text("old"));
    ScriptAnswers({IDNO});
    EXPECT_EQ(RunImageFile(path, target.Path()), RunCompleted);
    DeleteFileA(path.c_str());
    ASSERT_EQ(BoxesSeen.size(), 1u);  // the overwrite question, and no error after it
    EXPECT_EQ(ReadFileBytes(target / "big.bin"), Text("old"));
    EXPECT_EQ(ReadFileBytes(target / "after.txt"), Text("after"));
}

// A deflate stream cut inside a block, whose last byte decodes as more literals for ever when
// read again and again past the data: the entry ends as a bad CRC after a few bytes of lookahead.
TEST_F(CraftedArchive, AStreamCutShortEndsAsABadCrc) {
    const Bytes text = MakeText(100000);
    const Bytes stream = ZlibDeflate(text, 6, Z_FIXED);
    CraftedEntry cut{"cut.txt", text, 8};
    cut.Compressed.assign(stream.begin(), stream.begin() + 100);
    EXPECT_EQ(RunArchive(MakeZip({cut}), "cut.zip", target.Path()), RunAborted);
    ASSERT_EQ(BoxesSeen.size(), 1u);
    EXPECT_EQ(BoxesSeen[0].Text.rfind("ZIP damaged: file ", 0), 0u) << BoxesSeen[0].Text;
    EXPECT_LT(ReadFileBytes(target / "cut.txt").size(), text.size());
}

// Flag bit 0 on an entry whose data cannot hold the 12-byte header: a folder, or a file that is
// skipped, is no reason to stop; a file that is to be decrypted is.
TEST_F(CraftedArchive, EncryptedEntriesTooShortForTheirHeader) {
    CraftedEntry folder{"locked/", {}, 0};
    folder.Flags = 1;
    CraftedEntry skipped{"empty.bin", {}, 0};
    skipped.Flags = 1;
    CraftedEntry after{"after.txt", Text("after"), 0};
    const Bytes zip = MakeZip({folder, skipped, after});
    WriteFileBytes(target / "empty.bin", Text("old"));
    ScriptAnswers({IDNO});
    RunOptions password;
    password.Password = "pw";
    EXPECT_EQ(RunArchive(zip, "short.zip", target.Path(), password), RunCompleted);
    EXPECT_EQ(BoxesSeen.size(), 1u);
    EXPECT_EQ(ListTree(target.Path()), (std::vector<std::string>{"after.txt", "empty.bin", "locked/"}));

    TempFolder fresh;
    ResetBoxes();
    EXPECT_EQ(RunArchive(zip, "short.zip", fresh.Path(), password), RunAborted);
    ASSERT_EQ(BoxesSeen.size(), 1u);
    EXPECT_EQ(BoxesSeen[0].Text, MessageText(MsgInvalidHeader));
    EXPECT_EQ(ListTree(fresh.Path()), std::vector<std::string>{"locked/"});
}

}  // namespace
