// The program an image runs once its files are unzipped, under Wine: offered in the main dialog,
// started only after a completed run, in the folder unzipped into, with the image ending on its
// exit code; and the temporary folder it may run in, gone afterwards whatever happened.
#include <gtest/gtest.h>
#include <algorithm>
#include "records/message_table.h"
#include "records/sfx_config.h"
#include "tests/program/program_support.h"

namespace {

const char SetupCommand[] = "setup.exe /S /D={folder}";

// The recording setup program's environment for one test, cleared again after it.
class SetupEnvironment {
public:
    SetupEnvironment(const std::string& log, const char* exitCode, const std::string& link = "", bool child = false)
        : log_(log) {
        SetEnvironmentVariableA("KELVOR_SETUP_LOG", log.c_str());
        SetEnvironmentVariableA("KELVOR_SETUP_EXIT", exitCode);
        SetEnvironmentVariableA("KELVOR_SETUP_LINK", link.empty() ? nullptr : link.c_str());
        SetEnvironmentVariableA("KELVOR_SETUP_CHILD", child ? "1" : nullptr);
    }
    ~SetupEnvironment() {
        for (const char* name : {"KELVOR_SETUP_LOG", "KELVOR_SETUP_EXIT", "KELVOR_SETUP_LINK", "KELVOR_SETUP_CHILD"})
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

std::string TempPathWithoutBackslash() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string path = temp;
    if (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

const char NotUnzippedReason[] =
    "it is not the file this run unzipped (an existing file was kept, or it was not written).";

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

// A program of that name that stood there before the run (planted, or left by an earlier one)
// is never started when the run keeps it: the run ends with a box, and exit 1.
TEST(RunAfterUnzip, NeverStartsAProgramThisRunDidNotWrite) {
    const struct {
        const char* Name;
        bool Unattended, IntoTemp;
    } cases[] = {
        {"kept by the unattended default", true, false},
        {"kept by answering No", false, false},
        {"an image without a default folder unzipping into %TEMP% itself", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        SetupEnvironment setup(folder / "setup.log", "5");
        const std::string name = c.IntoTemp ? "kelvor-probe.exe" : "setup.exe";
        const std::string target = c.IntoTemp ? TempPathWithoutBackslash() : folder / "out";
        CreateDirectoryA(target.c_str(), nullptr);
        const std::string stale = target + "\\" + name;
        ASSERT_TRUE(CopyFileA(KELVOR_RECORDING_SETUP, stale.c_str(), FALSE));
        const std::string image = MakeImage(folder, MakeZip({{name, ReadFileBytes(KELVOR_RECORDING_SETUP)}}),
                                            RunSettings(name + " /S"));
        const std::string refused = "Cannot start " + name + ":\n" + NotUnzippedReason;
        DrivenProgram program;
        if (c.Unattended) {
            ASSERT_TRUE(program.Start(Quoted(image) + " -auto" + (c.IntoTemp ? "" : " " + Quoted(target))));
            EXPECT_EQ(program.WaitForExit(20000), Failed) << program.Transcript();
            EXPECT_EQ(program.ConsoleLines(), (std::vector<std::string>{"File " + stale + " already exists: kept.",
                                                                        "Cannot start " + name + ": " + NotUnzippedReason}));
        } else {
            HWND dialog = StartToDialog(program, image);
            ASSERT_NE(dialog, nullptr);
            UnzipInto(dialog, target);
            ASSERT_TRUE(program.Answer("File " + stale + " already exists.  Overwrite file?", IDNO))
                << program.Transcript();
            EXPECT_TRUE(program.Answer(refused, IDOK)) << program.Transcript();
            EXPECT_EQ(program.WaitForExit(20000), Failed) << program.Transcript();
        }
        EXPECT_EQ(setup.Records(), std::vector<std::string>{});
        if (c.IntoTemp) DeleteFileA(stale.c_str());
    }
}

// While the run goes on after writing the program (here held at a question about a later
// entry), another Windows program of the user's cannot change, delete, replace or rename it:
// the file started is the one written. Wine keeps share modes among Windows programs as
// Windows does; a Unix process would pass them by.
TEST(RunAfterUnzip, TheProgramCannotBeReplacedBeforeItStarts) {
    TempFolder folder;
    SetupEnvironment setup(folder / "setup.log", "7");
    const std::string target = folder / "out";
    CreateDirectoryA(target.c_str(), nullptr);
    WriteFileBytes(target + "\\pause.txt", Bytes{'o'});
    const std::string planted = folder / "planted.exe", moved = folder / "moved.exe", path = target + "\\setup.exe";
    WriteFileBytes(planted, Bytes{'M', 'Z'});
    const struct {
        const char* Name;
        bool (*Attempt)(const std::string& path, const std::string& planted, const std::string& moved);
    } attempts[] = {
        {"opened for writing",
         [](const std::string& path, const std::string&, const std::string&) {
             HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
             if (file == INVALID_HANDLE_VALUE) return false;
             CloseHandle(file);
             return true;
         }},
        {"deleted", [](const std::string& path, const std::string&, const std::string&) {
             return DeleteFileA(path.c_str()) != FALSE;
         }},
        {"replaced", [](const std::string& path, const std::string& planted, const std::string&) {
             return MoveFileExA(planted.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
         }},
        {"renamed", [](const std::string& path, const std::string&, const std::string& moved) {
             return MoveFileA(path.c_str(), moved.c_str()) != FALSE;
         }},
    };
    DrivenProgram program;
    HWND dialog = StartToDialog(program, MakeImage(folder, SetupArchive({{"pause.txt", Bytes{'n'}}}),
                                                   RunSettings(SetupCommand)));
    ASSERT_NE(dialog, nullptr);
    UnzipInto(dialog, target);
    ASSERT_TRUE(program.Answer("File " + target + "\\pause.txt already exists.  Overwrite file?", IDYES, [&] {
        for (const auto& a : attempts) EXPECT_FALSE(a.Attempt(path, planted, moved)) << a.Name;
    })) << program.Transcript();
    EXPECT_EQ(program.WaitForExit(20000), 7) << program.Transcript();
    EXPECT_EQ(setup.Records(), StartedOnceIn(target));
}

// A '%' in the folder never reaches cmd.exe: the script is named from its folder. One in the
// arguments, or in a folder they name, would, and is refused. A script planted where the
// expanded name leads never runs.
TEST(RunAfterUnzip, ScriptsHaveNothingExpanded) {
    char user[256] = "";
    ASSERT_TRUE(GetEnvironmentVariableA("USERNAME", user, sizeof user));
    const std::string real = "@echo %*> \"%KELVOR_SETUP_LOG%\"\r\n@cd>> \"%KELVOR_SETUP_LOG%\"\r\n@exit /b 3\r\n";
    const std::string fake = "@echo planted> \"%KELVOR_SETUP_LOG%\"\r\n@exit /b 9\r\n";
    const struct {
        const char* Command;
        long Exit;
    } cases[] = {{"install.cmd a", 3}, {"install.cmd {folder}", Failed}, {"install.cmd 100%", Failed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        TempFolder folder;
        SetupEnvironment setup(folder / "setup.log", "0");
        const std::string target = folder / "pct%USERNAME%", expanded = folder / (std::string("pct") + user);
        CreateDirectoryA(expanded.c_str(), nullptr);
        WriteFileBytes(expanded + "\\install.cmd", Bytes(fake.begin(), fake.end()));
        const Bytes zip = MakeZip({{"install.cmd", Bytes(real.begin(), real.end())}});
        DrivenProgram program;
        ASSERT_TRUE(program.Start(Quoted(MakeImage(folder, zip, RunSettings(c.Command))) + " -auto " + Quoted(target)));
        EXPECT_EQ(program.WaitForExit(20000), c.Exit) << program.Transcript();
        if (c.Exit == Failed) {
            EXPECT_EQ(program.ConsoleLines(), std::vector<std::string>{"Cannot start install.cmd: its command line would "
                                                                       "hold a '%', which cmd.exe would replace."});
            EXPECT_EQ(setup.Records(), std::vector<std::string>{});
        } else {
            EXPECT_EQ(setup.Records(), (std::vector<std::string>{"a", target}));
        }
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

// A console program (an .exe, or cmd.exe for a script) leaves nothing in use behind, and a
// setup that hands over to a process of its own and ends is waited for with that process: its
// files stay until every process it started has ended. The image runs as one started from
// Explorer does, with no console: its console program gets a console host of its own, which
// Wine starts in the program's folder. (This process gives its console up for good: nothing
// after needs it, as every image's lines go to a file.)
TEST(TempFolderRun, GoneAfterConsoleProgramsAndEveryProcessTheyStarted) {
    FreeConsole();
    const std::vector<std::string> before = TempFoldersMade();
    const std::string script = "@cd> \"%KELVOR_SETUP_LOG%\"\r\n@exit /b 4\r\n";
    const struct {
        const char* Name;
        bool Script, Child;
    } cases[] = {
        {"a console .exe", false, false},
        {"a .cmd", true, false},
        {"a setup that starts a child and ends", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        SetupEnvironment setup(folder / "setup.log", "4", "", c.Child);
        const Bytes zip = c.Script ? MakeZip({{"install.cmd", Bytes(script.begin(), script.end())}}) : SetupArchive();
        const std::string image =
            MakeImage(folder, zip, RunSettings(c.Script ? "install.cmd" : SetupCommand, SfxTempFolder));
        DrivenProgram program;
        ASSERT_TRUE(program.Start(Quoted(image) + " -auto"));
        EXPECT_EQ(program.WaitForExit(30000), 4) << program.Transcript();
        EXPECT_EQ(program.ConsoleLines(), std::vector<std::string>{});
        const std::vector<std::string> records = setup.Records();
        ASSERT_EQ(records.size(), c.Script ? 1u : c.Child ? 3u : 2u);
        EXPECT_FALSE(FolderExists(records[c.Script ? 0 : 1]));
        if (c.Child) EXPECT_EQ(records[2], "child: file there");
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
