// The program an image runs once its files are unzipped, under Wine: offered in the main dialog,
// started only after a completed run, in the folder unzipped into, with the image ending on its
// exit code; and the temporary folder it may run in, gone afterwards whatever happened.
#include <gtest/gtest.h>
#include <algorithm>
#include "image/records/message_table.h"
#include "image/records/sfx_config.h"
#include "tests/program/program_support.h"

namespace {

const char SetupCommand[] = "setup.exe /S /D={folder}";

// The recording setup program's environment for one test, cleared again after it.
class SetupEnvironment {
public:
    SetupEnvironment(const std::string& log, const char* exitCode, const std::string& link = "") : log_(log) {
        SetEnvironmentVariableA("KELVOR_SETUP_LOG", log.c_str());
        SetEnvironmentVariableA("KELVOR_SETUP_EXIT", exitCode);
        SetEnvironmentVariableA("KELVOR_SETUP_LINK", link.empty() ? nullptr : link.c_str());
    }
    ~SetupEnvironment() {
        for (const char* name : {"KELVOR_SETUP_LOG", "KELVOR_SETUP_EXIT", "KELVOR_SETUP_LINK"})
            SetEnvironmentVariableA(name, nullptr);
    }
    // Each start of the program: its command line, then its current folder.
    std::vector<std::string> Records() const {
        const Bytes bytes = ReadFileBytes(log_);
        std::vector<std::string> lines;
        std::string line;
        for (unsigned char c : bytes) {
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                lines.push_back(line);
                line.clear();
            } else {
                line += static_cast<char>(c);
            }
        }
        return lines;
    }

private:
    std::string log_;
};

Bytes SetupArchive(std::vector<CraftedEntry> more = {}) {
    std::vector<CraftedEntry> entries = {{"setup.exe", ReadFileBytes(KELVOR_RECORDING_SETUP)}};
    entries.insert(entries.end(), more.begin(), more.end());
    return MakeZip(entries);
}

SfxSettings RunSettings(const std::string& command, uint32_t flags = 0) {
    SfxSettings settings;
    settings.Run = command;
    settings.Flags = SfxRunAfterUnzip | flags;
    return settings;
}

// The records the setup program leaves when started once in folder by SetupCommand.
std::vector<std::string> StartedOnceIn(const std::string& folder) {
    const bool quoted = folder.find(' ') != std::string::npos;
    return {Quoted(folder + "\\setup.exe") + " /S /D=" + (quoted ? Quoted(folder) : folder), folder};
}

// An entry stored as it is, which DamageStoredEntry makes fail its CRC check once in an image:
// the builder would refuse an archive damaged before.
CraftedEntry StoredEntryToDamage() {
    CraftedEntry entry{"damaged.txt", Bytes(100, 'd')};
    entry.Method = 0;
    return entry;
}

void DamageStoredEntry(Bytes& image) {
    const Bytes data(100, 'd');
    auto at = std::search(image.begin(), image.end(), data.begin(), data.end());
    if (at != image.end()) *at = 'e';
}

// The folders the images made under the user's temporary folder: "kelvor-" and 16 hex digits.
std::vector<std::string> TempFoldersMade() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::vector<std::string> found;
    WIN32_FIND_DATAA item;
    HANDLE search = FindFirstFileA((std::string(temp) + "kelvor-*").c_str(), &item);
    if (search == INVALID_HANDLE_VALUE) return found;
    do
        if (lstrlenA(item.cFileName) == 23 && std::string(item.cFileName).find_first_not_of("0123456789abcdef", 7) ==
                                                  std::string::npos)
            found.push_back(std::string(temp) + item.cFileName);
    while (FindNextFileA(search, &item));
    FindClose(search);
    return found;
}

TEST(RunAfterUnzip, OfferedCheckedAndStartedWhereTheFilesWent) {
    const struct {
        const char* Name;
        bool Unattended, Unchecked;
        const char* ExitCode;
        long Exit;
    } cases[] = {
        {"attended, box checked", false, false, "7", 7},
        {"attended, box unchecked", false, true, "7", Unzipped},
        {"unattended", true, false, "5", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        SetupEnvironment setup(folder / "setup.log", c.ExitCode);
        const std::string image = MakeImage(folder, SetupArchive(), RunSettings(SetupCommand));
        const std::string target = folder / "out";
        DrivenProgram program;
        if (c.Unattended) {
            ASSERT_TRUE(program.Start(Quoted(image) + " -auto " + Quoted(target)));
        } else {
            HWND dialog = StartToDialog(program, image);
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, RunBoxId)));
            EXPECT_EQ(ControlText(dialog, RunBoxId), RunBoxText);
            EXPECT_EQ(IsDlgButtonChecked(dialog, RunBoxId), BST_CHECKED);
            EXPECT_EQ(ControlText(dialog, RunCommandTextId), SetupCommand);
            if (c.Unchecked) CheckDlgButton(dialog, RunBoxId, BST_UNCHECKED);
            UnzipInto(dialog, target);
            if (c.Unchecked) {
                ASSERT_TRUE(program.Answer("1 file(s) unzipped successfully", IDOK)) << program.Transcript();
                PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            }
        }
        EXPECT_EQ(program.WaitForExit(20000), c.Exit) << program.Transcript();
        EXPECT_EQ(setup.Records(), c.Unchecked ? std::vector<std::string>{} : StartedOnceIn(target));
    }
}

TEST(RunAfterUnzip, NotStartedAfterAFailureAnAbortOrACancel) {
    TempFolder folder;
    SetupEnvironment setup(folder / "setup.log", "0");
    CraftedEntry large{"large.bin", Bytes(3 << 20, 'x')};
    large.Method = 0;
    const std::string target = folder / "out";

    {
        SCOPED_TRACE("a CRC error after the program was unzipped");
        DrivenProgram program;
        HWND dialog = StartToDialog(program, MakeImage(folder, SetupArchive({StoredEntryToDamage()}),
                                                       RunSettings(SetupCommand), DamageStoredEntry));
        ASSERT_NE(dialog, nullptr);
        UnzipInto(dialog, target);
        HWND box = program.WaitForBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(ControlText(box, 0xFFFF).rfind("ZIP damaged: file ", 0), 0u) << ControlText(box, 0xFFFF);
        Press(box, IDOK);
        EXPECT_EQ(program.WaitForExit(), Failed);
        EXPECT_TRUE(FolderExists(target));
    }
    {
        SCOPED_TRACE("Abort");
        DrivenProgram program;
        HWND dialog = StartToDialog(program, MakeImage(folder, SetupArchive({large}), RunSettings(SetupCommand)));
        ASSERT_NE(dialog, nullptr);
        CheckDlgButton(dialog, OverwriteBoxId, BST_CHECKED);
        UnzipInto(dialog, target);
        ClickOn(dialog);
        ASSERT_TRUE(program.Answer("Abort unzip operation?", IDYES)) << program.Transcript();
        EXPECT_EQ(program.WaitForExit(), Cancelled);
    }
    {
        SCOPED_TRACE("Cancel at an overwrite question");
        DrivenProgram program;
        HWND dialog = StartToDialog(program, MakeImage(folder, SetupArchive(), RunSettings(SetupCommand)));
        ASSERT_NE(dialog, nullptr);
        UnzipInto(dialog, target);
        ASSERT_TRUE(program.Answer("File " + target + "\\setup.exe already exists.  Overwrite file?", IDCANCEL))
            << program.Transcript();
        EXPECT_EQ(program.WaitForExit(), Cancelled);
    }
    EXPECT_EQ(setup.Records(), std::vector<std::string>{});
}

// A script through the system's cmd.exe; an installer package through its msiexec.exe, which
// under Wine ends on a file that is no package with its own code, 1627 (function failed).
TEST(RunAfterUnzip, ScriptsAndInstallerPackagesStartThroughTheirSystemPrograms) {
    TempFolder folder;
    SetupEnvironment setup(folder / "setup.log", "0");
    const std::string script = "@echo %*> \"%KELVOR_SETUP_LOG%\"\r\n@cd>> \"%KELVOR_SETUP_LOG%\"\r\n@exit /b 3\r\n";
    const std::string target = folder / "out dir";
    {
        SCOPED_TRACE(".cmd");
        const Bytes zip = MakeZip({{"install.cmd", Bytes(script.begin(), script.end())}});
        DrivenProgram program;
        ASSERT_TRUE(program.Start(Quoted(MakeImage(folder, zip, RunSettings("install.cmd a {folder}"))) + " -auto " +
                                  Quoted(target)));
        EXPECT_EQ(program.WaitForExit(20000), 3) << program.Transcript();
        EXPECT_EQ(setup.Records(), (std::vector<std::string>{"a " + Quoted(target), target}));
    }
    {
        SCOPED_TRACE(".msi");
        const Bytes zip = MakeZip({{"product.msi", Bytes(512, 'm')}});
        DrivenProgram program;
        ASSERT_TRUE(program.Start(Quoted(MakeImage(folder, zip, RunSettings("product.msi /qn"))) + " -auto " +
                                  Quoted(target)));
        EXPECT_EQ(program.WaitForExit(30000), ERROR_FUNCTION_FAILED) << program.Transcript();
    }
}

TEST(TempFolderRun, TheFolderIsTheProgramsWhileItRunsAndGoneAfter) {
    const std::vector<std::string> before = TempFoldersMade();
    const struct {
        const char* Name;
        const char* ExitCode;
        bool Unattended;
    } cases[] = {{"exit 0, attended", "0", false}, {"exit 9, unattended", "9", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        SetupEnvironment setup(folder / "setup.log", c.ExitCode);
        const std::string image = MakeImage(folder, SetupArchive(), RunSettings(SetupCommand, SfxTempFolder));
        DrivenProgram program;
        ASSERT_TRUE(program.Start(Quoted(image) + (c.Unattended ? " -auto" : "")));
        EXPECT_EQ(program.WaitForExit(20000), std::stol(c.ExitCode)) << program.Transcript();
        const std::vector<std::string> records = setup.Records();
        ASSERT_EQ(records.size(), 2u);
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        EXPECT_EQ(records[1].rfind(std::string(temp) + "kelvor-", 0), 0u) << records[1];
        EXPECT_EQ(records, StartedOnceIn(records[1]));
        EXPECT_FALSE(FolderExists(records[1]));
    }
    EXPECT_EQ(TempFoldersMade(), before);
}

// Removal never goes through a link the program left. Windows removes the link itself; a
// Windows program under Wine cannot remove a Unix link to a folder (the call reports success
// and leaves it), so there the link stays behind with its folder, and the image says so.
TEST(TempFolderRun, RemovedAfterAFailedRunAndNeverThroughALink) {
    const std::vector<std::string> before = TempFoldersMade();
    TempFolder folder;
    const std::string outside = folder / "outside";
    CreateDirectoryA(outside.c_str(), nullptr);
    WriteFileBytes(outside + "\\keep.txt", Bytes{'k'});
    {
        SCOPED_TRACE("a link the program made to a folder outside");
        SetupEnvironment setup(folder / "setup.log", "0", outside);
        DrivenProgram program;
        ASSERT_TRUE(program.Start(Quoted(MakeImage(folder, SetupArchive(), RunSettings(SetupCommand, SfxTempFolder)))));
        HWND box = program.WaitForBox(20000);
        ASSERT_NE(box, nullptr);
        const std::vector<std::string> records = setup.Records();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(ControlText(box, 0xFFFF), "Some items are in use and stay in the temporary folder\n" + records[1]);
        Press(box, IDOK);
        EXPECT_EQ(program.WaitForExit(), Unzipped) << program.Transcript();
        EXPECT_FALSE(FileExists(records[1] + "\\setup.exe"));
        EXPECT_EQ(ReadFileBytes(outside + "\\keep.txt"), Bytes{'k'});
        RemoveWithUnixRm(records[1]);
    }
    {
        SCOPED_TRACE("a CRC error");
        SetupEnvironment setup(folder / "failed-setup.log", "0");
        DrivenProgram program;
        ASSERT_TRUE(program.Start(Quoted(MakeImage(folder, SetupArchive({StoredEntryToDamage()}),
                                                   RunSettings(SetupCommand, SfxTempFolder), DamageStoredEntry))));
        HWND box = program.WaitForBox();
        ASSERT_NE(box, nullptr);
        HWND dialog = program.WaitForDialogWith(FolderEditId);
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, FolderEditId)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, RunBoxId)));
        EXPECT_EQ(ControlText(dialog, RunCommandTextId), SetupCommand);
        Press(box, IDOK);
        EXPECT_EQ(program.WaitForExit(), Failed);
        EXPECT_EQ(setup.Records(), std::vector<std::string>{});
    }
    {
        SCOPED_TRACE("a program that does not start");
        const std::string text = "not a program";
        DrivenProgram program;
        ASSERT_TRUE(program.Start(Quoted(MakeImage(folder, MakeZip({{"setup.exe", Bytes(text.begin(), text.end())}}),
                                                   RunSettings(SetupCommand, SfxTempFolder)))));
        HWND box = program.WaitForBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(ControlText(box, 0xFFFF).rfind("Cannot start setup.exe:\n", 0), 0u) << ControlText(box, 0xFFFF);
        Press(box, IDOK);
        EXPECT_EQ(program.WaitForExit(), Failed);
    }
    EXPECT_EQ(TempFoldersMade(), before);
}

}  // namespace
