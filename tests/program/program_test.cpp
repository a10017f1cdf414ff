// The stub as its users meet it, under Wine: its dialog, its boxes and its exit code.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <string>
#include "tests/engine_support/engine_harness.h"
#include "tests/ui_driver/ui_driver.h"
#include "tools/image_builder.h"

namespace {

enum : int { InstructionTextId = 101, FolderEditId = 106, StatusLineId = 109, PasswordEditId = 402 };

// Builds the real stub and a fixture archive into folder\setup.exe.
std::string MakeImage(const TempFolder& folder, const char* archive, const SfxSettings& settings = {},
                      void (*damage)(Bytes&) = nullptr) {
    Bytes image;
    ImageSummary summary;
    const Bytes zip = ReadFileBytes(std::string(KELVOR_FIXTURES) + "/archives/" + archive);
    EXPECT_EQ(BuildImage(ReadFileBytes(KELVOR_STUB), zip, settings, image, summary).Text, "");
    if (damage) damage(image);
    const std::string path = folder / "setup.exe";
    WriteFileBytes(path, image);
    return path;
}

void UnzipInto(HWND dialog, const std::string& folder) {
    TypeText(dialog, FolderEditId, folder);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

// The next box must show text; it is answered with button.
void AnswerBox(const DrivenProgram& program, const std::string& text, int button) {
    HWND box = program.WaitForBox();
    ASSERT_NE(box, nullptr) << "no box showing: " << text;
    EXPECT_EQ(ControlText(box, 0xFFFF), text);
    Press(box, button);
}

TEST(Program, AttendedRunFromTheDialog) {
    TempFolder folder;
    const std::string image = MakeImage(folder, "info-zip-6.zip");
    DrivenProgram program;
    ASSERT_TRUE(program.Start("\"" + image + "\""));
    HWND dialog = program.WaitForDialogWith(FolderEditId);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WindowText(dialog), "Kelvor Self-Extractor - setup.exe");
    EXPECT_EQ(ControlText(dialog, InstructionTextId),
              "To unzip all files in setup.exe to the specified folder press the Unzip button.");
    const std::string target = folder / "out";
    UnzipInto(dialog, target);
    AnswerBox(program, "6 file(s) unzipped successfully", IDOK);
    Sleep(200);
    EXPECT_EQ(ControlText(dialog, StatusLineId), "6 file(s) unzipped successfully");
    // After a run Enter means Close.
    EXPECT_EQ(LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)), IDCANCEL);
    EXPECT_EQ(ReadFileBytes(target + "\\notes\\deep\\chapter-2.txt"),
              ReadFileBytes(std::string(KELVOR_FIXTURES) + "/sample/notes/deep/chapter-2.txt"));
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(program.WaitForExit(), 0);
}

struct StopCase {
    const char* Name;
    const char* Arguments;
    void (*Damage)(Bytes&);
    const char* Box;
};

void ChangeCoveredByte(Bytes& image) { image[0x300] ^= 1; }

// The record's fields, patched in an image built without a CRC.
size_t RecordAt(const Bytes& image) {
    const unsigned char key[8] = {'H', 'Z', 'Q', 0x01, 's', 'f', 'x', 0x02};
    return static_cast<size_t>(std::search(image.begin(), image.end(), key, key + 8) - image.begin());
}
void MarkIncomplete(Bytes& image) { image[RecordAt(image) + 42] = image[RecordAt(image) + 43] = 0; }
void RecordOtherEntryPoint(Bytes& image) { image[RecordAt(image) + 54] ^= 0x10; }

TEST(Program, StopsBeforeTheDialogWithOneBox) {
    const StopCase cases[] = {
        {"info", " -auto C:\\x -info", nullptr, "About this archive"},
        {"changed byte", "", ChangeCoveredByte,
         "Kelvor Self-Extractor header corrupt.  Possible cause:  bad disk or file transfer error"},
        {"incomplete", "", MarkIncomplete,
         "This is an incomplete self-extractor;\nplease re-create the file and try again."},
        {"other entry point", "", RecordOtherEntryPoint,
         "Zip file is damaged, truncated, or has been changed since it was created.   If you downloaded this file, try "
         "downloading again."},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        SfxSettings settings;
        settings.Info = "About this archive";
        if (c.Damage != ChangeCoveredByte) settings.Crc = CrcCoverage::None;
        const std::string image = MakeImage(folder, "info-zip-1.zip", settings, c.Damage);
        DrivenProgram program;
        ASSERT_TRUE(program.Start("\"" + image + "\"" + c.Arguments));
        HWND box = program.WaitForBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(ControlText(box, 0xFFFF), c.Box);
        EXPECT_EQ(WindowText(box), "Kelvor Self-Extractor");
        Press(box, IDOK);
        EXPECT_EQ(program.WaitForExit(), 0);
    }
}

TEST(Program, PasswordAskedInUnattendedMode) {
    TempFolder folder;
    const std::string image = MakeImage(folder, "info-zip-encrypted.zip");
    const std::string target = folder / "out";
    DrivenProgram program;
    ASSERT_TRUE(program.Start("\"" + image + "\" /Auto \"" + target + "\""));
    HWND password = program.WaitForDialogWith(PasswordEditId);
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(WindowText(password), "Kelvor Self-Extractor - Password");
    TypeText(password, PasswordEditId, "Kelvor-test-1");
    Press(password, IDOK);
    EXPECT_EQ(program.WaitForExit(20000), 0);
    EXPECT_EQ(ReadFileBytes(target + "\\readme.txt"), ReadFileBytes(std::string(KELVOR_FIXTURES) + "/sample/readme.txt"));
}

TEST(Program, OverwriteQuestionsAndAnEmptyFolder) {
    TempFolder folder;
    const std::string image = MakeImage(folder, "info-zip-6.zip");
    const std::string target = folder / "out";
    CreateDirectoryA(target.c_str(), nullptr);
    WriteFileBytes(target + "\\readme.txt", Bytes{'o', 'l', 'd'});
    DrivenProgram program;
    ASSERT_TRUE(program.Start("\"" + image + "\""));
    HWND dialog = program.WaitForDialogWith(FolderEditId);
    ASSERT_NE(dialog, nullptr);
    UnzipInto(dialog, "");
    AnswerBox(program, "No folder specified.", IDOK);
    Sleep(200);

    // No keeps the old file and goes on; the run completes.
    UnzipInto(dialog, target);
    AnswerBox(program, "File " + target + "\\readme.txt already exists.  Overwrite file?", IDNO);
    AnswerBox(program, "5 file(s) unzipped successfully", IDOK);
    EXPECT_EQ(ReadFileBytes(target + "\\readme.txt"), (Bytes{'o', 'l', 'd'}));

    // Cancel at the next question ends the run and the program, with "Unzip Aborted".
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    HWND box = program.WaitForBox();
    ASSERT_NE(box, nullptr);
    Press(box, IDCANCEL);
    EXPECT_EQ(program.WaitForExit(), 0);
}

// The start-up prompt with Yes and No, under the custom caption: No ends the program at once.
TEST(Program, StartupPromptAnsweredNo) {
    TempFolder folder;
    SfxSettings settings;
    settings.Prompt = "Unzip the sample?";
    settings.Caption = "Sample";
    settings.Flags = SfxCustomCaption | SfxPromptAsks;
    const std::string image = MakeImage(folder, "info-zip-1.zip", settings);
    DrivenProgram program;
    ASSERT_TRUE(program.Start("\"" + image + "\""));
    HWND box = program.WaitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ControlText(box, 0xFFFF), "Unzip the sample?");
    EXPECT_EQ(WindowText(box), "Sample");
    EXPECT_NE(GetDlgItem(box, IDYES), nullptr);
    Press(box, IDNO);
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_EQ(program.WaitForDialogWith(FolderEditId, 300), nullptr);
}

}  // namespace
