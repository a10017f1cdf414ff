// Spanned sets under Wine, disk by disk in floppy drives: A: has no label, so every disk is
// asked for and taken with Ignore; B: is labelled as disk 1 for good, so asking for disk 2
// there finds the wrong disk. The test swaps the disk's files while the program asks.
#include <gtest/gtest.h>
#include <algorithm>
#include "tests/program/program_support.h"
#include "tools/output/set_program.h"
#include "tools/output/spanned_set.h"

namespace {

const char DiskMissing[] = "The disk in the drive appears to be\nmissing or has an incorrect label.\nInsert disk number ";

std::string Missing(int disk) { return DiskMissing + std::to_string(disk) + "."; }

struct SpannedFiles {
    Bytes Stored, Deflated, Small;
};

SpannedFiles Contents() {
    SpannedFiles files;
    uint32_t state = 7;
    auto next = [&state] { return (state = state * 1103515245 + 12345) >> 16; };
    for (int i = 0; i < 150000; i++) files.Stored.push_back(static_cast<unsigned char>(next()));
    for (int i = 0; i < 200000; i++) files.Deflated.push_back(static_cast<unsigned char>('a' + next() % 16));
    files.Small = Bytes(300, 's');
    return files;
}

Bytes SpannedArchive(const SpannedFiles& files) {
    CraftedEntry stored{"stored.bin", files.Stored};
    stored.Method = 0;
    return MakeZip({stored, {"folder/deflated.txt", files.Deflated}, {"small.txt", files.Small}});
}

// A set whose first entry's data is cut by disk 1's end exactly at a read block's end (32 KB
// in) and by disk 2's end inside a block.
std::vector<DiskFile> BuildSet(const Bytes& zip, bool exe) {
    const Bytes stub = ReadFileBytes(KELVOR_STUB);
    std::vector<DiskFile> files;
    SetSummary summary;
    EXPECT_EQ(BuildSpannedSet(stub, zip, {}, {0xFFFFFFFF, exe}, files, summary).Text, "");
    const uint32_t dataOffset = summary.Entries.at(0).DataOffset;
    files.clear();
    EXPECT_EQ(BuildSpannedSet(stub, zip, {}, {dataOffset + 32768, exe}, files, summary).Text, "");
    const auto& cuts = summary.Entries.at(0).Cuts;
    EXPECT_GE(cuts.size(), 2u);
    if (cuts.size() >= 2) {
        EXPECT_EQ(cuts[0], 32768u);
        EXPECT_NE(cuts[1] % 32768, 0u);
    }
    EXPECT_GE(summary.Disks, 4);
    return files;
}

// The disk in the drive: whatever SETUP files the last one had are gone, the program's own
// file included (moved aside, since it is running).
void InsertDisk(char drive, const std::vector<DiskFile>& files, uint16_t disk) {
    static int moved;
    const std::string root = std::string(1, drive) + ":\\";
    for (const char* extension : {".EXE", ".ZIP"}) {
        const std::string path = root + "SETUP" + extension;
        if (!DeleteFileA(path.c_str()))
            MoveFileExA(path.c_str(), (root + "gone-" + std::to_string(++moved) + ".bin").c_str(), 0);
    }
    for (const DiskFile& file : files)
        if (file.Disk == disk) WriteFileBytes(root + "SETUP" + file.Extension, file.Data);
}

void EmptyDrive(char drive) {
    const std::string root = std::string(1, drive) + ":\\";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((root + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && found.cFileName[0] != '.')
            DeleteFileA((root + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

bool IsFloppy(char drive) {
    const char root[] = {drive, ':', '\\', '\0'};
    return GetDriveTypeA(root) == DRIVE_REMOVABLE;
}

// Starts A:\SETUP.EXE with disk 1 in the drive and unzips into target, taking disk 1 with
// Ignore at start and again as the run begins; the dialog, or null.
HWND UnzipFromDriveA(DrivenProgram& program, const std::vector<DiskFile>& files, const std::string& target) {
    EmptyDrive('A');
    InsertDisk('A', files, 1);
    if (!program.Start("A:\\SETUP.EXE") || !program.Answer(Missing(1), IDIGNORE)) return nullptr;
    HWND dialog = program.WaitForDialogWith(FolderEditId);
    if (!dialog) return nullptr;
    UnzipInto(dialog, target);
    return program.Answer(Missing(1), IDIGNORE) ? dialog : nullptr;
}

// Each disk from the second on, put in the drive as the program asks for it.
bool InsertEveryDisk(DrivenProgram& program, const std::vector<DiskFile>& files) {
    for (uint16_t disk = 2; disk <= files.back().Disk; disk++)
        if (!program.Answer(Missing(disk), IDIGNORE, [&] { InsertDisk('A', files, disk); })) return false;
    return true;
}

TEST(SpannedSet, ExtractsDiskByDisk) {
    ASSERT_TRUE(IsFloppy('A')) << "drive A: is no floppy drive: make the Wine prefix with scripts/wine-prefix";
    const SpannedFiles contents = Contents();
    const Bytes zip = SpannedArchive(contents);
    for (bool exe : {true, false}) {
        SCOPED_TRACE(exe ? ".EXE volumes" : ".ZIP volumes");
        const std::vector<DiskFile> files = BuildSet(zip, exe);
        TempFolder folder;
        const std::string target = folder / "out";
        DrivenProgram program;
        HWND dialog = UnzipFromDriveA(program, files, target);
        ASSERT_NE(dialog, nullptr) << program.Transcript();
        ASSERT_TRUE(InsertEveryDisk(program, files)) << program.Transcript();
        ASSERT_TRUE(program.Answer("3 file(s) unzipped successfully", IDOK)) << program.Transcript();
        EXPECT_EQ(ReadFileBytes(target + "\\stored.bin"), contents.Stored);
        EXPECT_EQ(ReadFileBytes(target + "\\folder\\deflated.txt"), contents.Deflated);
        EXPECT_EQ(ReadFileBytes(target + "\\small.txt"), contents.Small);
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(program.WaitForExit(), Unzipped);
    }
}

// A stored file that holds, where disk 2 begins, what looks like a local header of its own.
void PlantHeader(Bytes& data, size_t at) {
    CraftedEntry planted{"planted.txt", Bytes{'h', 'e', 'l', 'l', 'o'}};
    planted.Method = 0;
    const Bytes zip = MakeZip({planted});
    const size_t length = 30 + planted.Name.size() + planted.Data.size();
    std::copy(zip.begin(), zip.begin() + length, data.begin() + at);
}

// Answering No for a file whose data runs over several disks: the walk follows the data
// there and goes on with the next entry, taking nothing inside the data for a header.
TEST(SpannedSet, AnEntrySkippedAcrossDisks) {
    ASSERT_TRUE(IsFloppy('A')) << "drive A: is no floppy drive: make the Wine prefix with scripts/wine-prefix";
    SpannedFiles contents = Contents();
    PlantHeader(contents.Stored, 32768);
    const std::vector<DiskFile> files = BuildSet(SpannedArchive(contents), true);
    TempFolder folder;
    const std::string target = folder / "out";
    CreateDirectoryA(target.c_str(), nullptr);
    const Bytes old{'o', 'l', 'd'};
    WriteFileBytes(target + "\\stored.bin", old);

    DrivenProgram program;
    HWND dialog = UnzipFromDriveA(program, files, target);
    ASSERT_NE(dialog, nullptr) << program.Transcript();
    ASSERT_TRUE(program.Answer("File " + target + "\\stored.bin already exists.  Overwrite file?", IDNO))
        << program.Transcript();
    ASSERT_TRUE(InsertEveryDisk(program, files)) << program.Transcript();
    ASSERT_TRUE(program.Answer("2 file(s) unzipped successfully", IDOK)) << program.Transcript();
    EXPECT_EQ(ReadFileBytes(target + "\\stored.bin"), old);
    EXPECT_FALSE(FileExists(target + "\\planted.txt"));
    EXPECT_EQ(ReadFileBytes(target + "\\folder\\deflated.txt"), contents.Deflated);
    EXPECT_EQ(ReadFileBytes(target + "\\small.txt"), contents.Small);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(program.WaitForExit(), Unzipped);
}

// Each volume of a set that another tool split (set.z01, set.z02, ..., set.zip) on a disk of
// its own as SETUP.ZIP, with the program beside the first.
std::vector<DiskFile> SplitSetDisks() {
    std::vector<DiskFile> files;
    const std::string folder = KELVOR_SPLIT_SET;
    for (uint16_t disk = 1;; disk++) {
        char name[16];
        wsprintfA(name, "\\set.z%02u", disk);
        if (!FileExists(folder + name)) break;
        files.push_back({disk, ".ZIP", ReadFileBytes(folder + name)});
    }
    const Bytes last = ReadFileBytes(folder + "\\set.zip");
    files.push_back({static_cast<uint16_t>(files.size() + 1), ".ZIP", last});
    DiskFile program{1, ".EXE", {}};
    SetSummary summary;
    EXPECT_EQ(BuildSetProgram(ReadFileBytes(KELVOR_STUB), last, {}, program.Data, summary).Text, "");
    EXPECT_EQ(summary.Disks, files.size());
    files.insert(files.begin(), program);
    return files;
}

// Runs disk 1's program from drive A:, inserts every disk when asked, and compares each file
// of the sample tree the set was made from.
void UnzipsTheSampleDiskByDisk(const std::vector<DiskFile>& files) {
    TempFolder folder;
    const std::string target = folder / "out";
    DrivenProgram program;
    HWND dialog = UnzipFromDriveA(program, files, target);
    ASSERT_NE(dialog, nullptr) << program.Transcript();
    ASSERT_TRUE(InsertEveryDisk(program, files)) << program.Transcript();
    ASSERT_TRUE(program.Answer("6 file(s) unzipped successfully", IDOK)) << program.Transcript();
    for (const char* name : {"readme.txt", "notes/deep/chapter-2.txt", "notes/chapter-1.txt", "empty.txt",
                             "data/table.bin", "large/log.txt"}) {
        std::string local = name;
        std::replace(local.begin(), local.end(), '/', '\\');
        EXPECT_EQ(ReadFileBytes(target + "\\" + local), ReadFileBytes(FixtureFile(std::string("sample/") + name)))
            << name;
    }
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(program.WaitForExit(), Unzipped);
}

TEST(SpannedSet, ASetSplitByAnotherTool) {
    ASSERT_TRUE(IsFloppy('A')) << "drive A: is no floppy drive: make the Wine prefix with scripts/wine-prefix";
    const std::vector<DiskFile> files = SplitSetDisks();
    ASSERT_GE(files.back().Disk, 4);
    UnzipsTheSampleDiskByDisk(files);
}

// The disks of a set that tests/e2e/signed_image.sh wrote with sfxbuild and signed disk 1's program of.
std::vector<DiskFile> SignedSetDisks() {
    std::vector<DiskFile> files;
    for (uint16_t disk = 1;; disk++) {
        const std::string folder = SignedImageFile("set/disk" + std::to_string(disk));
        if (folder.empty()) break;
        const size_t before = files.size();
        for (const char* extension : {".EXE", ".ZIP"})
            if (FileExists(folder + "/SETUP" + extension))
                files.push_back({disk, extension, ReadFileBytes(folder + "/SETUP" + extension)});
        if (files.size() == before) break;
    }
    return files;
}

TEST(SignedImage, SpannedSetWithDiskOnesProgramSigned) {
    ASSERT_TRUE(IsFloppy('A')) << "drive A: is no floppy drive: make the Wine prefix with scripts/wine-prefix";
    const std::vector<DiskFile> files = SignedSetDisks();
    ASSERT_FALSE(files.empty()) << "run through tests/e2e/signed_image.sh, which signs the set";
    ASSERT_GE(files.back().Disk, 2);
    UnzipsTheSampleDiskByDisk(files);
}

TEST(SpannedSet, RunsThatEndEarly) {
    ASSERT_TRUE(IsFloppy('A') && IsFloppy('B')) << "drives A: and B: must be floppy drives: scripts/wine-prefix";
    const std::vector<DiskFile> files = BuildSet(SpannedArchive(Contents()), false);
    TempFolder folder;

    // Each is a missing disk: a failure, also where the user gave up on it.
    {   // Abort when asked for disk 2.
        DrivenProgram program;
        ASSERT_NE(UnzipFromDriveA(program, files, folder / "aborted"), nullptr) << program.Transcript();
        ASSERT_TRUE(program.Answer(Missing(2), IDABORT)) << program.Transcript();
        EXPECT_EQ(program.WaitForExit(), Failed);
    }
    {   // A disk without the volume file, taken with Ignore.
        DrivenProgram program;
        ASSERT_NE(UnzipFromDriveA(program, files, folder / "no-volume"), nullptr) << program.Transcript();
        ASSERT_TRUE(program.Answer(Missing(2), IDIGNORE, [] { InsertDisk('A', {}, 2); })) << program.Transcript();
        ASSERT_TRUE(program.Answer(
            "Kelvor Self-Extractor header corrupt.  Possible cause:  bad disk or file transfer error", IDOK))
            << program.Transcript();
        EXPECT_EQ(program.WaitForExit(), Failed);
    }
    {   // B: holds disk 1 for good: disk 1 is taken without a word, disk 2 is asked for until Cancel.
        EmptyDrive('B');
        InsertDisk('B', files, 1);
        DrivenProgram program;
        HWND dialog = StartToDialog(program, "B:\\SETUP.EXE");
        ASSERT_NE(dialog, nullptr);
        UnzipInto(dialog, folder / "wrong-disk");
        ASSERT_TRUE(program.Answer("Please insert disk 2 in drive B:.", IDOK)) << program.Transcript();
        ASSERT_TRUE(program.Answer("Please insert disk 2 in drive B:.", IDCANCEL)) << program.Transcript();
        EXPECT_EQ(program.WaitForExit(), Failed);
    }
    {   // Unattended, nobody will put disk 2 in: the run ends at once, saying so.
        EmptyDrive('B');
        InsertDisk('B', files, 1);
        DrivenProgram program;
        ASSERT_TRUE(program.Start("B:\\SETUP.EXE -auto " + Quoted(folder / "unattended")));
        EXPECT_EQ(program.WaitForExit(), Failed) << program.Transcript();
        EXPECT_EQ(program.ConsoleLines(), std::vector<std::string>{"Please insert disk 2 in drive B:."});
    }
    // Unattended in a drive without a label, only disk 1 there: disk 2's volume file would be disk
    // 1's again, so the run ends at once asking for disk 2, whatever the volumes' kind.
    for (bool exe : {false, true}) {
        SCOPED_TRACE(exe ? ".EXE volumes" : ".ZIP volumes");
        const std::vector<DiskFile> set = exe ? BuildSet(SpannedArchive(Contents()), true) : files;
        EmptyDrive('A');
        InsertDisk('A', set, 1);
        DrivenProgram program;
        ASSERT_TRUE(program.Start("A:\\SETUP.EXE -auto " + Quoted(folder / (exe ? "exe-volumes" : "zip-volumes"))));
        EXPECT_EQ(program.WaitForExit(), Failed) << program.Transcript();
        std::string line = Missing(2);
        std::replace(line.begin(), line.end(), '\n', ' ');
        EXPECT_EQ(program.ConsoleLines(), std::vector<std::string>{line});
    }
}

}  // namespace
