// An entry that replaces an existing file: the old file stays exactly as it was unless the
// new one was written whole and its CRC matched, and no file of the run's own is left behind.
#include <gtest/gtest.h>
#include <cstdlib>
#include "codec/crc32.h"
#include "codec/zip_crypt.h"
#include "records/sfx_config.h"
#include "tests/program/program_support.h"

namespace {

const std::string Original = "ORIGINAL USER DATA";
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A password other than right whose check byte the entry's encryption header still passes:
// about one wrong password in 256 does.
std::string WrongPasswordPassingTheCheck(const Bytes& zip, const CraftedEntry& entry) {
    BuildCrcTable();  // the keys advance through CRC steps
    const unsigned char* header = &zip[30 + entry.Name.size()];
    const unsigned char check = static_cast<unsigned char>(CrcOf(entry.Data) >> 24);
    for (int i = 0;; i++) {
        const std::string candidate = "wrong-" + std::to_string(i);
        if (VerifyEncryptionHeader(header, candidate.c_str(), check) == 0) return candidate;
    }
}

struct ReplaceCase {
    const char* Name;
    Bytes Zip;
    std::string Password;  // given on the command line when not empty
    const char* Box;       // how the console line the run ends with begins
    long Exit;
};

std::vector<ReplaceCase> ReplaceCases() {
    const Bytes big(3 << 20, 'b');
    CraftedEntry encrypted{"keep.txt", Text(std::string(5000, 'n')), 8};
    encrypted.Password = "right-password";
    const Bytes encryptedZip = MakeZip({encrypted});
    CraftedEntry badCrc{"keep.txt", Text("new data"), 8};
    badCrc.WrongCrc = true;
    CraftedEntry method12{"keep.txt", Text("new data"), 12};
    // Cut inside the data, with no end record left: the walk reads past the file's end.
    const Bytes cut = [&] {
        Bytes zip = MakeZip({{"keep.txt", big, 0}});
        zip.resize(30 + 8 + 100000);
        return zip;
    }();
    return {
        {"a wrong password that passes the check byte", encryptedZip,
         WrongPasswordPassingTheCheck(encryptedZip, encrypted), "ZIP damaged: file ", Failed},
        {"a CRC that does not match", MakeZip({badCrc}), "", "ZIP damaged: file ", Failed},
        {"compression method 12", MakeZip({method12}), "", "Unsupported compression method", Failed},
        {"data running past the file's end", cut, "", "Error reading ", Failed},
    };
}

TEST(Replace, AFailedEntryLeavesTheOldFileAsItWas) {
    for (const ReplaceCase& c : ReplaceCases()) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        const std::string target = folder / "out";
        CreateDirectoryA(target.c_str(), nullptr);
        WriteFileBytes(target + "\\keep.txt", Text(Original));
        const std::string image = MakeImageAround(folder, c.Zip, c.Password.empty() ? 0 : SfxPasswordProtected);

        DrivenProgram program;
        const std::string password = c.Password.empty() ? "" : " -p " + Quoted(c.Password);
        ASSERT_TRUE(program.Start(Quoted(image) + " -o" + password + " -auto " + Quoted(target)));
        EXPECT_EQ(program.WaitForExit(), c.Exit) << program.Transcript();
        const std::vector<std::string> lines = program.ConsoleLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind(c.Box, 0), 0u) << lines[0];
        EXPECT_EQ(ReadFileBytes(target + "\\keep.txt"), Text(Original));
        EXPECT_EQ(ListTree(target), std::vector<std::string>{"keep.txt"});
    }
}

// The user's abort during the entry: the click waits in the queue behind the command, so the
// entry's first poll finds it.
TEST(Replace, AnAbortDuringTheEntryLeavesTheOldFile) {
    TempFolder folder;
    const std::string target = folder / "out";
    CreateDirectoryA(target.c_str(), nullptr);
    WriteFileBytes(target + "\\keep.txt", Text(Original));
    const std::string image = MakeImageAround(folder, MakeZip({{"keep.txt", Bytes(3 << 20, 'n'), 0}}));
    DrivenProgram program;
    HWND dialog = StartToDialog(program, image);
    ASSERT_NE(dialog, nullptr);
    SendMessageA(GetDlgItem(dialog, OverwriteBoxId), BM_SETCHECK, BST_CHECKED, 0);
    UnzipInto(dialog, target);
    ClickOn(dialog);
    ASSERT_TRUE(program.Answer("Abort unzip operation?", IDYES)) << program.Transcript();
    EXPECT_EQ(program.WaitForExit(), Cancelled) << program.Transcript();
    EXPECT_EQ(ReadFileBytes(target + "\\keep.txt"), Text(Original));
    EXPECT_EQ(ListTree(target), std::vector<std::string>{"keep.txt"});
}

// A replaced file is a new file in the old one's place: another hard link to the old data
// keeps it, and nothing else of the run stays in the folder.
TEST(Replace, ACheckedEntryTakesTheOldFilesPlace) {
    TempFolder folder;
    const std::string target = folder / "out", elsewhere = folder / "elsewhere.txt";
    CreateDirectoryA(target.c_str(), nullptr);
    WriteFileBytes(elsewhere, Text(Original));
    ASSERT_TRUE(CreateHardLinkA((target + "\\keep.txt").c_str(), elsewhere.c_str(), nullptr));
    const Bytes fresh = Text("the entry's data");
    const std::string image = MakeImageAround(folder, MakeZip({{"keep.txt", fresh, 8}}), SfxOverwriteWithoutPrompt);

    DrivenProgram program;
    ASSERT_TRUE(program.Start(Quoted(image) + " -auto " + Quoted(target)));
    EXPECT_EQ(program.WaitForExit(), Unzipped) << program.Transcript();
    EXPECT_EQ(ReadFileBytes(target + "\\keep.txt"), fresh);
    EXPECT_EQ(ReadFileBytes(elsewhere), Text(Original));
    EXPECT_EQ(LocalDosTimeOf(target + "\\keep.txt"), 0x5A8Cu << 16 | 0x6A48u);
    EXPECT_EQ(ListTree(target), std::vector<std::string>{"keep.txt"});
}

// A disk that fills while the replacement is written. The drive is a small file system that
// tests/e2e/full_disk.sh mounts and names in KELVOR_FULL_DISK.
TEST(FullDisk, AReplacementThatDoesNotFitLeavesTheOldFile) {
    const char* drive = std::getenv("KELVOR_FULL_DISK");
    if (!drive) GTEST_SKIP() << "no size-limited drive: " << (std::getenv("KELVOR_FULL_DISK_MISSING") ?: "not set up");
    TempFolder folder;
    const std::string target = std::string(drive) + "\\out", kept = target + "\\keep.txt";
    CreateDirectoryA(target.c_str(), nullptr);
    WriteFileBytes(kept, Text(Original));
    const std::string image = MakeImageAround(folder, MakeZip({{"keep.txt", Bytes(1 << 20, 'n'), 0}}));

    DrivenProgram program;
    ASSERT_TRUE(program.Start(Quoted(image) + " -o -auto " + Quoted(target)));
    EXPECT_EQ(program.WaitForExit(), Failed) << program.Transcript();
    EXPECT_EQ(program.ConsoleLines(),
              std::vector<std::string>{"Error writing to " + kept + ".  Possible cause: disk full."});
    EXPECT_EQ(ReadFileBytes(kept), Text(Original));
    EXPECT_EQ(ListTree(target), std::vector<std::string>{"keep.txt"});
    DeleteFileA(kept.c_str());
    RemoveDirectoryA(target.c_str());
}

}  // namespace
