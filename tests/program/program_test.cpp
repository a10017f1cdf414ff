// The stub as its users meet it, under Wine: its dialog, its boxes and its exit code.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstddef>
#include "tests/program/program_support.h"

namespace {

TEST(Program, AttendedRunFromTheDialog) {
    TempFolder folder;
    const std::string image = MakeFixtureImage(folder, "info-zip-6.zip");
    DrivenProgram program;
    HWND dialog = StartToDialog(program, image);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WindowText(dialog), "Kelvor Self-Extractor - setup.exe");
    EXPECT_EQ(ControlText(dialog, InstructionTextId),
              "To unzip all files in setup.exe to the specified folder press the Unzip button.");
    const std::string target = folder / "out";
    UnzipInto(dialog, target);
    EXPECT_TRUE(program.Answer("6 file(s) unzipped successfully", IDOK)) << program.Transcript();
    EXPECT_EQ(ControlText(dialog, StatusLineId), "6 file(s) unzipped successfully");
    EXPECT_EQ(ReadFileBytes(target + "\\notes\\deep\\chapter-2.txt"), ReadFileBytes(FixtureFile("sample/notes/deep/chapter-2.txt")));
    // After a run Enter means Close.
    EXPECT_EQ(LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)), IDCANCEL);
    PostMessageA(GetDlgItem(dialog, FolderEditId), WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_EQ(program.WaitForExit(), Unzipped);
}

// Help and About answer with a box and leave the dialog as it was; Browse opens the system's
// folder browser, whose cancel leaves the folder box alone.
TEST(Program, HelpAboutAndBrowse) {
    TempFolder folder;
    const std::string image = MakeFixtureImage(folder, "info-zip-1.zip", {}, nullptr, "sample-setup.exe");
    DrivenProgram program;
    HWND dialog = StartToDialog(program, image);
    ASSERT_NE(dialog, nullptr);
    PostMessageA(dialog, WM_COMMAND, 104, 0);
    ASSERT_TRUE(program.Answer(
        "To unzip all files in sample-setup.exe press the \"Unzip\" button. Files will be unzipped to the folder "
        "specified in the \"Unzip To Folder\" field. This folder will be created if it does not exist.\n\nYou can "
        "also unzip this file with a standard zip utility like Kelvor or PKUNZIP.",
        IDOK))
        << program.Transcript();
    PostMessageA(dialog, WM_COMMAND, 112, 0);
    HWND about = program.WaitForBox();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(ControlText(about, 0xFFFF).rfind("This self-extracting Zip file was created by\n", 0), 0u);
    Press(about, IDOK);

    TypeText(dialog, FolderEditId, "C:\\Chosen");
    ASSERT_NE(GetDlgItem(dialog, 115), nullptr);
    PostMessageA(dialog, WM_COMMAND, 115, 0);
    HWND browser = program.WaitForWindowTitled("Browse for Folder");
    ASSERT_NE(browser, nullptr);
    PostMessageA(browser, WM_COMMAND, IDCANCEL, 0);
    for (int waited = 0; waited < 5000 && IsWindow(browser); waited += 50) Sleep(50);
    EXPECT_EQ(ControlText(dialog, FolderEditId), "C:\\Chosen");
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(program.WaitForExit(), Cancelled);
}

struct StopCase {
    const char* Name;
    const char* Arguments;
    void (*Damage)(Bytes&);
    CrcCoverage Crc;
    const char* Box;
    long Exit;
};

const char HeaderCorrupt[] = "Kelvor Self-Extractor header corrupt.  Possible cause:  bad disk or file transfer error";
const char Damaged[] =
    "Zip file is damaged, truncated, or has been changed since it was created.   If you downloaded this file, try "
    "downloading again.";

uint32_t Le32(const Bytes& image, size_t at) {
    return image[at] | image[at + 1] << 8 | image[at + 2] << 16 | static_cast<uint32_t>(image[at + 3]) << 24;
}
void PutLe32(Bytes& image, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++) image[at + i] = static_cast<unsigned char>(value >> 8 * i);
}

// The record's fields, patched in an image.
size_t RecordAt(const Bytes& image) {
    const unsigned char key[8] = {'H', 'Z', 'Q', 0x01, 's', 'f', 'x', 0x02};
    return static_cast<size_t>(std::search(image.begin(), image.end(), key, key + 8) - image.begin());
}
uint32_t RecordField(const Bytes& image, size_t offset) { return Le32(image, RecordAt(image) + offset); }
constexpr size_t ArchiveOffsetField = offsetof(SfxConfigRecord, ArchiveOffset);
constexpr size_t EndRecordOffsetField = offsetof(SfxConfigRecord, EndRecordOffset);

void ChangeCoveredByte(Bytes& image) { image[0x300] ^= 1; }
void MarkIncomplete(Bytes& image) {
    const size_t at = RecordAt(image) + offsetof(SfxConfigRecord, CompleteMarker);
    image[at] = image[at + 1] = 0;
}
void RecordOtherEntryPoint(Bytes& image) { image[RecordAt(image) + offsetof(SfxConfigRecord, EntryPoint)] ^= 0x10; }
// What a file infector does: the header's entry point moved to a jump, put in the slack
// after the code, back to the real entry point.
void ChangeHeaderEntryPoint(Bytes& image) {
    const uint32_t pe = Le32(image, 0x3C);
    const uint32_t entry = Le32(image, pe + 40);
    const uint32_t sections = pe + 24 + (image[pe + 20] | image[pe + 21] << 8);
    for (uint32_t at = sections; at < sections + 40u * image[pe + 6]; at += 40) {
        const uint32_t virtualSize = Le32(image, at + 8), address = Le32(image, at + 12);
        if (entry < address || entry >= address + virtualSize) continue;
        ASSERT_LE(virtualSize + 5, Le32(image, at + 16)) << "no slack after the code";
        ASSERT_LE(virtualSize % 0x1000 + 5, 0x1000u) << "the slack is not mapped";
        const uint32_t cave = address + virtualSize, file = Le32(image, at + 20) + virtualSize;
        image[file] = 0xE9;
        PutLe32(image, file + 1, entry - (cave + 5));
        PutLe32(image, pe + 40, cave);
        return;
    }
    FAIL() << "no section holds the entry point";
}
void CutBeforeEndRecord(Bytes& image) { image.resize(RecordField(image, EndRecordOffsetField) + 2); }
// One byte more at the archive's start: the end record is no longer where the record says.
void MoveEndRecord(Bytes& image) { image.insert(image.begin() + RecordField(image, ArchiveOffsetField), 0); }

const StopCase StopCases[] = {
    {"info", " -noauto C:\\x-info", nullptr, CrcCoverage::None, "About this archive", Unzipped},
    {"changed byte", "", ChangeCoveredByte, CrcCoverage::Whole, HeaderCorrupt, Failed},
    {"incomplete", "", MarkIncomplete, CrcCoverage::None,
     "This is an incomplete self-extractor;\nplease re-create the file and try again.", Failed},
    {"other entry point recorded", "", RecordOtherEntryPoint, CrcCoverage::None, Damaged, Failed},
    {"entry point changed, no image CRC", "", ChangeHeaderEntryPoint, CrcCoverage::None, Damaged, Failed},
    {"entry point changed, image CRC", "", ChangeHeaderEntryPoint, CrcCoverage::AfterHeaders, HeaderCorrupt,
     Failed},
    {"moved end record", "", MoveEndRecord, CrcCoverage::Whole, Damaged, Failed},
    {"cut before the end record", "", CutBeforeEndRecord, CrcCoverage::Whole, Damaged, Failed},
};

// The image a stop case starts: an information text, the case's CRC coverage and damage.
std::string MakeStopImage(const TempFolder& folder, const StopCase& c) {
    SfxSettings settings;
    settings.Info = "About this archive";
    settings.Crc = c.Crc;
    return MakeFixtureImage(folder, "info-zip-1.zip", settings, c.Damage);
}

TEST(Program, StopsBeforeTheDialogWithOneBox) {
    for (const StopCase& c : StopCases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        const std::string image = MakeStopImage(folder, c);
        DrivenProgram program;
        ASSERT_TRUE(program.Start(Quoted(image) + c.Arguments));
        HWND box = program.WaitForBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(ControlText(box, 0xFFFF), c.Box);
        EXPECT_EQ(WindowText(box), "Kelvor Self-Extractor");
        Press(box, IDOK);
        EXPECT_EQ(program.WaitForExit(), c.Exit);
    }
}

// Unattended, each stop ends the program without a box, its text one line on the console; so
// does -info, even inside the folder given with -auto.
TEST(Program, UnattendedStopsBeforeTheDialogWithOneLine) {
    for (const StopCase& c : StopCases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        const std::string image = MakeStopImage(folder, c);
        DrivenProgram program;
        ASSERT_TRUE(program.Start(Quoted(image) + (c.Damage ? " -auto" : " -auto C:\\x -info")));
        EXPECT_EQ(program.WaitForExit(), c.Exit);
        std::string line = c.Box;
        std::replace(line.begin(), line.end(), '\n', ' ');
        EXPECT_EQ(program.ConsoleLines(), std::vector<std::string>{line});
    }
}

TEST(Program, OverwriteQuestionsAndAnEmptyFolder) {
    TempFolder folder;
    const std::string image = MakeFixtureImage(folder, "info-zip-6.zip");
    const std::string target = folder / "out";
    CreateDirectoryA(target.c_str(), nullptr);
    const Bytes old{'o', 'l', 'd'};
    WriteFileBytes(target + "\\readme.txt", old);
    DrivenProgram program;
    HWND dialog = StartToDialog(program, image);
    ASSERT_NE(dialog, nullptr);
    UnzipInto(dialog, "");
    ASSERT_TRUE(program.Answer("No folder specified.", IDOK)) << program.Transcript();

    // No keeps the old file and goes on; the run completes.
    const std::string question = "File " + target + "\\readme.txt already exists.  Overwrite file?";
    UnzipInto(dialog, target);
    ASSERT_TRUE(program.Answer(question, IDNO)) << program.Transcript();
    ASSERT_TRUE(program.Answer("5 file(s) unzipped successfully", IDOK)) << program.Transcript();
    EXPECT_EQ(ReadFileBytes(target + "\\readme.txt"), old);

    // Yes replaces it; every other file is asked about too.
    WriteFileBytes(target + "\\readme.txt", old);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    for (const char* name : {"readme.txt", "notes\\deep\\chapter-2.txt", "notes\\chapter-1.txt", "empty.txt",
                             "data\\table.bin", "large\\log.txt"})
        ASSERT_TRUE(program.Answer("File " + target + "\\" + name + " already exists.  Overwrite file?", IDYES))
            << program.Transcript();
    ASSERT_TRUE(program.Answer("6 file(s) unzipped successfully", IDOK)) << program.Transcript();
    EXPECT_EQ(ReadFileBytes(target + "\\readme.txt"), ReadFileBytes(FixtureFile("sample/readme.txt")));

    // Cancel at the next question ends the run and the program, with "Unzip Aborted".
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(program.Answer(question, IDCANCEL)) << program.Transcript();
    EXPECT_EQ(program.WaitForExit(), Cancelled);
}

}  // namespace
