// "Run Kelvor" under Wine: with the full archiver registered, the program starts it on its own
// file and closes; without, it says so and stays.
#include <gtest/gtest.h>
#include <algorithm>
#include "tests/program/program_support.h"
#include "tools/spanned_set.h"

namespace {

constexpr int ArchiverButtonId = 113;
const char CommandKey[] = "kelvor\\shell\\open\\command";

std::string ArchiverPath() {
    std::string path = KELVOR_RECORDING_ARCHIVER;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The archiver's registration for one test, removed again after it.
class Registration {
public:
    explicit Registration(const std::string& command) {
        RegSetValueA(HKEY_CLASSES_ROOT, CommandKey, REG_SZ, command.c_str(), static_cast<DWORD>(command.size()));
    }
    ~Registration() {
        for (const char* key : {"kelvor\\shell\\open\\command", "kelvor\\shell\\open", "kelvor\\shell", "kelvor"})
            RegDeleteKeyA(HKEY_CLASSES_ROOT, key);
    }
};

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
        PostMessageA(dialog, WM_COMMAND, ArchiverButtonId, 0);
        EXPECT_EQ(program.WaitForExit(), 0);
        for (int waited = 0; waited < 5000 && ReadFileBytes(log).empty(); waited += 50) Sleep(50);
        const Bytes recorded = ReadFileBytes(log);
        EXPECT_EQ(std::string(recorded.begin(), recorded.end()),
                  ArchiverPath() + " \"" + (c.Passed ? c.Passed : image) + "\"");
    }
    SetEnvironmentVariableA("KELVOR_ARCHIVER_LOG", nullptr);
}

TEST(FullArchiver, NotRegistered) {
    TempFolder folder;
    const std::string image = MakeFixtureImage(folder, "info-zip-1.zip");
    DrivenProgram program;
    HWND dialog = StartToDialog(program, image);
    ASSERT_NE(dialog, nullptr);
    PostMessageA(dialog, WM_COMMAND, ArchiverButtonId, 0);
    ASSERT_TRUE(program.Answer(
        "Kelvor not found on your system.\n\nKelvor is the full archiver from the makers of this self-extractor: it "
        "creates, opens, tests and updates Zip files of every kind. Ask your software dealer for an evaluation version.",
        IDOK))
        << program.Transcript();
    Sleep(300);
    EXPECT_TRUE(IsWindowVisible(dialog));
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(program.WaitForExit(), 0);
}

}  // namespace
