// What the stub decides before and as its dialog opens: the start-up prompt, captions,
// the instruction text, the proposed folder and unattended mode.
#include <gtest/gtest.h>
#include <cstring>
#include "tests/program/program_support.h"

namespace {

// One start-up prompt setup: the caption and flags put into the image, and what the box and the
// run must show for them. Exit is the code expected after the dialog, if any, is cancelled.
struct PromptCase {
    const char* Name;
    uint32_t Flags;
    const char* Caption;
    const char* Title;      // the box's
    int Buttons[2];         // the box's buttons; 0 for none
    int Answer;
    bool DialogFollows;  // closed at once, before any run
    long Exit;
};

// The cases set the rules. Without SfxPromptAsks the box has only OK, even with SfxPromptOkCancel.
// The caption becomes the box's title only with SfxCustomCaption and a non-empty caption;
// otherwise the title is "Kelvor Self-Extractor". No and Cancel end the program before its dialog
// opens.
TEST(StartupPrompt, ButtonsCaptionAndWhatEachAnswerDoes) {
    const PromptCase cases[] = {
        {"OK only, caption not enabled", 0, "Sample", "Kelvor Self-Extractor", {IDOK, 0}, IDOK, true, Cancelled},
        {"OK and Cancel without asking is OK only", SfxPromptOkCancel, "", "Kelvor Self-Extractor", {IDOK, 0}, IDOK,
         true, Cancelled},
        {"Yes", SfxPromptAsks | SfxCustomCaption, "Sample", "Sample", {IDYES, IDNO}, IDYES, true, Cancelled},
        {"No", SfxPromptAsks | SfxCustomCaption, "Sample", "Sample", {IDYES, IDNO}, IDNO, false, Cancelled},
        {"OK", SfxPromptAsks | SfxPromptOkCancel, "", "Kelvor Self-Extractor", {IDOK, IDCANCEL}, IDOK, true, Cancelled},
        {"Cancel, empty caption", SfxPromptAsks | SfxPromptOkCancel | SfxCustomCaption, "", "Kelvor Self-Extractor",
         {IDOK, IDCANCEL}, IDCANCEL, false, Cancelled},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        SfxSettings settings;
        settings.Prompt = "Unzip the sample?";
        settings.Caption = c.Caption;
        settings.Flags = c.Flags;
        const std::string image = MakeFixtureImage(folder, "info-zip-1.zip", settings);
        DrivenProgram program;
        ASSERT_TRUE(program.Start(Quoted(image)));
        HWND box = program.WaitForBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(ControlText(box, 0xFFFF), "Unzip the sample?");
        EXPECT_EQ(WindowText(box), c.Title);
        // All four button IDs are checked. A 0 in Buttons matches none of them, so every button
        // not listed must be absent.
        for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
            const bool wanted = id == c.Buttons[0] || id == c.Buttons[1];
            EXPECT_EQ(GetDlgItem(box, id) != nullptr, wanted) << "button " << id;
        }
        Press(box, c.Answer);
        // A case that expects no dialog waits only 500 ms, since it checks that the dialog is
        // absent.
        HWND dialog = program.WaitForDialogWith(FolderEditId, c.DialogFollows ? 10000 : 500);
        EXPECT_EQ(dialog != nullptr, c.DialogFollows);
        // Cancelling the dialog before any run is why every case expects Cancelled.
        if (dialog) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(program.WaitForExit(), c.Exit);
    }
}

// One image name and caption setting, with the dialog title and instruction text they must give. A
// null Instruction leaves the text unchecked.
struct TitleCase {
    const char* FileName;
    uint32_t Flags;
    const char* Caption;
    const char* Title;
    const char* Instruction;
};

// A 24-character image name still appears in the instruction. At 25 characters the instruction
// says "this self-extractor file", but the title keeps the full name. With SfxCaptionAsTitle the
// title is the caption only when SfxCustomCaption is set and the caption is non-empty; otherwise
// it is "Setup". SfxCustomCaption alone leaves the default title.
TEST(MainDialog, TitleAndInstructionText) {
    const TitleCase cases[] = {
        {"abcdefghijklmnopqrst.exe", 0, "", "Kelvor Self-Extractor - abcdefghijklmnopqrst.exe",
         "To unzip all files in abcdefghijklmnopqrst.exe to the specified folder press the Unzip button."},
        {"abcdefghijklmnopqrstu.exe", 0, "", "Kelvor Self-Extractor - abcdefghijklmnopqrstu.exe",
         "To unzip all files in this self-extractor file to the specified folder press the Unzip button."},
        {"setup.exe", SfxCustomCaption, "Sample Setup", "Kelvor Self-Extractor - setup.exe", nullptr},
        {"setup.exe", SfxCaptionAsTitle | SfxCustomCaption, "Sample Setup", "Sample Setup", nullptr},
        {"setup.exe", SfxCaptionAsTitle | SfxCustomCaption, "", "Setup", nullptr},
        {"setup.exe", SfxCaptionAsTitle, "Sample Setup", "Setup", nullptr},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(std::string(c.FileName) + " " + std::to_string(c.Flags) + " " + c.Caption);
        TempFolder folder;
        SfxSettings settings;
        settings.Caption = c.Caption;
        settings.Flags = c.Flags;
        const std::string image = MakeFixtureImage(folder, "info-zip-1.zip", settings, nullptr, c.FileName);
        DrivenProgram program;
        HWND dialog = StartToDialog(program, image);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(WindowText(dialog), c.Title);
        if (c.Instruction) EXPECT_EQ(ControlText(dialog, InstructionTextId), c.Instruction);
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(program.WaitForExit(), Cancelled);
    }
}

// Sets an environment variable for the programs this test starts, and puts it back after.
class ScopedVariable {
public:
    // GetEnvironmentVariableA returns the length without the terminator when the value fits, and
    // the size needed when it does not. So only a value shorter than MAX_PATH counts as there to
    // restore. A longer or empty value is treated as unset and removed afterwards.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        char old[MAX_PATH];
        const DWORD length = GetEnvironmentVariableA(name, old, sizeof old);
        had_ = length > 0 && length < sizeof old;
        if (had_) old_ = old;
        // A null value removes the variable, which is how a case's null Tmp or Temp leaves it
        // unset.
        SetEnvironmentVariableA(name, value);
    }
    // Puts the old value back, or removes the variable when there was none to keep.
    ~ScopedVariable() { SetEnvironmentVariableA(name_, had_ ? old_.c_str() : nullptr); }

private:
    // Only the pointer is kept, so the name's text must outlive the object; the callers pass
    // literals.
    const char* name_;
    bool had_;
    std::string old_;
};

// Lowers the text in place through the string's own buffer. Paths are compared this way so that
// only case may differ.
std::string Lowered(std::string text) {
    CharLowerA(text.data());
    return text;
}

struct FolderCase {
    const char* Name;
    const char* Configured;
    const char* Tmp;   // null: not set
    // Like Tmp, null leaves the variable unset.
    const char* Temp;
    std::string Proposed;  // empty: the program's own folder
};

// The cases give the order of choice. A configured folder wins, and "." means the folder the image
// is in. With none configured, TMP is used with its trailing backslash dropped, whether or not the
// folder exists. TEMP is used when TMP is empty, and the Windows folder's TEMP when neither is
// set.
TEST(MainDialog, ProposedFolder) {
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    const FolderCase cases[] = {
        {"the configured one", "C:\\Given Folder", "C:\\tmp-folder", nullptr, "C:\\Given Folder"},
        {"'.' is the program's folder", ".", "C:\\tmp-folder", nullptr, ""},
        {"TMP, its backslash dropped", "", "C:\\kelvor-missing-tmp\\", "C:\\temp-folder", "C:\\kelvor-missing-tmp"},
        {"TEMP when TMP is empty", "", "", "C:\\temp-folder", "C:\\temp-folder"},
        {"the Windows folder's TEMP", "", nullptr, nullptr, std::string(windows) + "\\TEMP"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        SfxSettings settings;
        settings.Folder = c.Configured;
        const std::string image = MakeFixtureImage(folder, "info-zip-1.zip", settings);
        // Both variables are set before the program starts, and both go back when the iteration
        // ends.
        ScopedVariable tmp("TMP", c.Tmp), temp("TEMP", c.Temp);
        DrivenProgram program;
        HWND dialog = StartToDialog(program, image);
        ASSERT_NE(dialog, nullptr);
        // An empty Proposed resolves here to the folder the image was made in.
        const std::string proposed = c.Proposed.empty() ? folder.Path() : c.Proposed;
        EXPECT_EQ(Lowered(ControlText(dialog, FolderEditId)), Lowered(proposed));
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(program.WaitForExit(), Cancelled);
    }
}

struct ModeCase {
    const char* Name;
    uint32_t Flags;
    const char* Arguments;  // "%s" stands for the target folder
    bool Unattended;  // else closed at once, before any run
    long Exit;
};

// SfxAutoMode or -auto unzips without showing the dialog, into the configured folder or one named
// after -auto. -noauto overrides the flag. The target holds blanks, so a folder given on the
// command line must arrive whole.
TEST(UnattendedMode, FromTheFlagAndTheCommandLine) {
    const ModeCase cases[] = {
        {"flag", SfxAutoMode, "", true, Unzipped},
        {"-auto", 0, " -auto", true, Unzipped},
        {"-auto with a quoted folder", 0, " -auto \"%s\"", true, Unzipped},
        {"-noauto over the flag", SfxAutoMode, " -noauto", false, Cancelled},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        const std::string target = folder / "out with blanks";
        SfxSettings settings;
        settings.Flags = c.Flags;
        // When the arguments name no folder, the target is configured instead, so every unattended
        // run writes to the same place.
        if (!strstr(c.Arguments, "%s")) settings.Folder = target;
        std::string arguments = c.Arguments;
        // The target goes in as is; the case's own quotes, if any, surround it.
        if (const size_t at = arguments.find("%s"); at != std::string::npos) arguments.replace(at, 2, target);
        const std::string image = MakeFixtureImage(folder, "info-zip-6.zip", settings);
        DrivenProgram program;
        ASSERT_TRUE(program.Start(Quoted(image) + arguments));
        if (c.Unattended) {
            EXPECT_EQ(program.WaitForExit(20000), c.Exit);
            EXPECT_EQ(ListTree(target).size(), 11u);
            continue;
        }
        HWND dialog = program.WaitForDialogWith(FolderEditId);
        ASSERT_NE(dialog, nullptr);
        // Gives a run that started on its own half a second to create the target before its
        // absence is checked.
        Sleep(500);
        EXPECT_FALSE(FolderExists(target));
        // An empty status line shows that no run has reported anything.
        EXPECT_EQ(ControlText(dialog, StatusLineId), "");
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(program.WaitForExit(), c.Exit);
    }
}

}  // namespace
