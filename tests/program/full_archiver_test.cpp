// "Run Kelvor" under Wine: with the full archiver registered, the program starts it on its own
// file and closes, and never starts a program planted where a cut at a blank or a search would
// find one; without, it says so and stays.
#include <gtest/gtest.h>
#include <algorithm>
#include <optional>
#include "image/resource.h"
#include "tests/program/program_support.h"
#include "tools/output/spanned_set.h"

namespace {

const char CommandKey[] = "kelvor\\shell\\open\\command";

std::string ArchiverPath() {
    std::string path = KELVOR_RECORDING_ARCHIVER;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The archiver's registration for one test, in the merged classes or only in the user's own,
// removed again after it.
class Registration {
public:
    explicit Registration(const std::string& command, bool userClasses = false)
        : root_(userClasses ? HKEY_CURRENT_USER : HKEY_CLASSES_ROOT), prefix_(userClasses ? "Software\\Classes\\" : "") {
        RegSetValueA(root_, (prefix_ + CommandKey).c_str(), REG_SZ, command.c_str(), static_cast<DWORD>(command.size()));
    }
    ~Registration() {
        for (const char* key : {"kelvor\\shell\\open\\command", "kelvor\\shell\\open", "kelvor\\shell", "kelvor"})
            RegDeleteKeyA(root_, (prefix_ + key).c_str());
    }

private:
    HKEY root_;
    std::string prefix_;
};

// A copy of the recording archiver at path, in a folder made for it when there is none,
// removed again after the test.
class InstalledCopy {
public:
    explicit InstalledCopy(const std::string& path) : path_(path), folder_(path.substr(0, path.rfind('\\'))) {
        madeFolder_ = CreateDirectoryA(folder_.c_str(), nullptr);
        EXPECT_TRUE(CopyFileA(ArchiverPath().c_str(), path.c_str(), FALSE)) << path;
    }
    ~InstalledCopy() {
        DeleteFileA(path_.c_str());
        if (madeFolder_) RemoveDirectoryA(folder_.c_str());
    }

private:
    std::string path_, folder_;
    bool madeFolder_;
};

// What the archiver that was started recorded: its own path, a line break, its command line.
std::string Recorded(const std::string& log) {
    for (int waited = 0; waited < 5000 && ReadFileBytes(log).empty(); waited += 50) Sleep(50);
    const Bytes recorded = ReadFileBytes(log);
    return std::string(recorded.begin(), recorded.end());
}

void InsertDisk1(const std::vector<DiskFile>& files) {
    for (const char* extension : {".EXE", ".ZIP"}) DeleteFileA((std::string("B:\\SETUP") + extension).c_str());
    for (const DiskFile& file : files)
        if (file.Disk == 1) WriteFileBytes("B:\\SETUP" + file.Extension, file.Data);
}

struct ArchiverCase {
    const char* Name;
    const char* Registered;  // after the archiver's path; null: not registered
    int Spanned;             // 0: a single image; 1: a set of .EXE volumes; 2: of .ZIP volumes
    const char* Passed;      // the program's own path as the archiver gets it
};

TEST(FullArchiver, StartedOnTheProgramsOwnFile) {
    const ArchiverCase cases[] = {
        {"registered with arguments", " \"%1\" /open", 0, nullptr},
        {"registered without a blank", "", 0, nullptr},
        {"spanned, .EXE volumes", " %1", 1, "B:\\SETUP.EXE"},
        {"spanned, .ZIP volumes", " %1", 2, "B:\\SETUP.zip"},
    };
    for (const ArchiverCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        const std::string log = folder / "archiver.log";
        SetEnvironmentVariableA("KELVOR_ARCHIVER_LOG", log.c_str());
        std::string image;
        if (c.Spanned) {
            std::vector<DiskFile> files;
            SetSummary summary;
            const Bytes zip = ReadFileBytes(FixtureFile("archives/info-zip-1.zip"));
            ASSERT_EQ(BuildSpannedSet(ReadFileBytes(KELVOR_STUB), zip, {}, {0xFFFFFFFF, c.Spanned == 1}, files, summary)
                          .Text,
                      "");
            InsertDisk1(files);
            image = "B:\\SETUP.EXE";
        } else {
            image = MakeFixtureImage(folder, "info-zip-1.zip");
        }
        Registration registration(ArchiverPath() + c.Registered);
        DrivenProgram program;
        HWND dialog = StartToDialog(program, image);
        ASSERT_NE(dialog, nullptr);
        PostMessageA(dialog, WM_COMMAND, ArchiverId, 0);
        EXPECT_EQ(program.WaitForExit(), Cancelled);  // handed over before any run
        EXPECT_EQ(Recorded(log), ArchiverPath() + "\n" + ArchiverPath() + " \"" + (c.Passed ? c.Passed : image) + "\"");
    }
    SetEnvironmentVariableA("KELVOR_ARCHIVER_LOG", nullptr);
}

TEST(FullArchiver, OnlyTheRegisteredProgramStarts) {
    const std::string installed = "C:\\Program Files\\Kelvor Test\\kelvor.exe";
    InstalledCopy archiver(installed), decoy("C:\\Program.exe");
    const struct {
        const char* Name;
        std::string Registered;
    } cases[] = {
        {"unquoted", installed + " %1"},
        {"quoted", Quoted(installed) + " \"%1\" /open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        const std::string log = folder / "archiver.log";
        SetEnvironmentVariableA("KELVOR_ARCHIVER_LOG", log.c_str());
        const std::string image = MakeFixtureImage(folder, "info-zip-1.zip");
        Registration registration(c.Registered);
        DrivenProgram program;
        HWND dialog = StartToDialog(program, image);
        ASSERT_NE(dialog, nullptr);
        PostMessageA(dialog, WM_COMMAND, ArchiverId, 0);
        EXPECT_EQ(program.WaitForExit(), Cancelled);  // handed over before any run
        EXPECT_EQ(Recorded(log), installed + "\n" + Quoted(installed) + " " + Quoted(image));
    }
    SetEnvironmentVariableA("KELVOR_ARCHIVER_LOG", nullptr);
}

// A path the code page holds only as a look-alike is never handed over: it names another file.
TEST(FullArchiver, NotStartedOnAPathTheCodePageCannotHold) {
    TempFolder folder;
    const std::string log = folder / "archiver.log";
    SetEnvironmentVariableA("KELVOR_ARCHIVER_LOG", log.c_str());
    const std::wstring image = MoveIntoWideFolder(MakeFixtureImage(folder, "info-zip-1.zip"), folder.Path(), L"a\uFF0Fb");
    Registration registration(ArchiverPath() + " %1");
    DrivenProgram program;
    ASSERT_TRUE(program.Start(L"\"" + image + L"\""));
    HWND dialog = program.WaitForDialogWith(FolderEditId);
    ASSERT_NE(dialog, nullptr);
    PostMessageA(dialog, WM_COMMAND, ArchiverId, 0);
    ASSERT_TRUE(program.Answer("Kelvor cannot be started on " + folder.Path() +
                                   "\\a?b\\setup.exe: its path holds characters\nthat the system's code page cannot show.",
                               IDOK))
        << program.Transcript();
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(program.WaitForExit(), Cancelled);
    EXPECT_TRUE(ReadFileBytes(log).empty());
    SetEnvironmentVariableA("KELVOR_ARCHIVER_LOG", nullptr);
}

// Wine gives every program an elevated token: the user's own classes, which any unelevated program
// of the user may write, then name no archiver.
TEST(FullArchiver, NotFound) {
    InstalledCopy decoy("C:\\Program.exe");
    const std::string userRegistered = ArchiverPath() + " %1";
    const struct {
        const char* Name;
        const char* Registered;  // null: not registered
        bool UserClasses;
    } cases[] = {
        {"not registered", nullptr, false},
        {"registered, not installed", "C:\\Program Files\\Kelvor Missing\\kelvor.exe %1", false},
        {"registered by its name alone", "kelvor.exe %1", false},
        {"registered in the user's own classes only, elevated", userRegistered.c_str(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        const std::string log = folder / "archiver.log";
        SetEnvironmentVariableA("KELVOR_ARCHIVER_LOG", log.c_str());
        const std::string image = MakeFixtureImage(folder, "info-zip-1.zip");
        InstalledCopy beside(folder / "kelvor.exe");
        std::optional<Registration> registration;
        if (c.Registered) registration.emplace(c.Registered, c.UserClasses);
        DrivenProgram program;
        HWND dialog = StartToDialog(program, image);
        ASSERT_NE(dialog, nullptr);
        PostMessageA(dialog, WM_COMMAND, ArchiverId, 0);
        ASSERT_TRUE(program.Answer("Kelvor not found on your system.\n\nKelvor is the full archiver from the makers of "
                                   "this self-extractor: it creates, opens, tests and updates Zip files of every kind. "
                                   "Ask your software dealer for an evaluation version.",
                                   IDOK))
            << program.Transcript();
        Sleep(300);
        EXPECT_TRUE(IsWindowVisible(dialog));
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(program.WaitForExit(), Cancelled);
        EXPECT_TRUE(ReadFileBytes(log).empty());
    }
    SetEnvironmentVariableA("KELVOR_ARCHIVER_LOG", nullptr);
}

}  // namespace
