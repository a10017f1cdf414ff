// Asking for a spanned archive's disks: labels as the system reports them, the user's answers,
// and which volume file ends up open.
#include <gtest/gtest.h>
#include <windows.h>
#include "engine/archive_file.h"
#include "engine/spanned_volumes.h"
#include "runtime/fatal_error.h"
#include "runtime/program_state.h"
#include "tests/engine_support/engine_harness.h"
#include "tests/engine_support/scripted_boxes.h"
#include "tests/engine_support/scripted_labels.h"

namespace {

// Expected box for an unreadable or unrecognised label; only the disk number is filled in.
const char Missing[] = "The disk in the drive appears to be\nmissing or has an incorrect label.\nInsert disk number %d.";
// Expected box for a recognised label with the wrong number; it takes the disk number and the
// drive letter.
const char WrongDisk[] = "Please insert disk %d in drive %c:.";

struct DiskCase {
    const char* Name;
    uint16_t Wanted;
    // Chooses the volume extension: EXE opens the program's own file, otherwise the .ZIP file
    // beside it.
    bool Exe;
    std::vector<const char*> Labels;  // the system's answers, in order
    std::vector<int> Answers;
    std::vector<const char*> Boxes;   // formats above, each with Wanted (and the drive)
    // RunAborted when the user gives up; 0 when RequestDisk returned.
    int Unwind;                       // 0: the volume file is open
    // After another disk is accepted or refused, this is that disk's number, not Wanted.
    uint16_t Disk;                    // CurrentDisk afterwards
};

std::string Formatted(const char* format, uint16_t disk, char drive) {
    char text[300];
    // Checks pointer identity, so cases must name the arrays above, not copies of their text.
    if (format == WrongDisk)
        wsprintfA(text, format, disk, drive);
    else
        wsprintfA(text, format, disk);
    return text;
}

TEST(RequestDisk, LabelsAnswersAndTheVolumeOpened) {
    // Labels read as "PKBACK#", a space or '.', then a number. Without a separator, without a
    // number, with 65535 or in lower case, a label counts as missing. Ignore accepts the wanted
    // disk.
    const DiskCase cases[] = {
        {"disk 1 at once", 1, true, {"PKBACK# 001"}, {}, {}, 0, 1},
        {"'.' as separator, a .ZIP volume", 12, false, {"PKBACK#.12"}, {}, {}, 0, 12},
        {"text after the number", 2, true, {"PKBACK# 002 X"}, {}, {}, 0, 2},
        {"another disk, OK until the right one", 2, true, {"PKBACK# 001", "PKBACK# 001", "PKBACK# 002"},
         {IDOK, IDOK}, {WrongDisk, WrongDisk}, 0, 2},
        {"another disk, Cancel", 3, true, {"PKBACK# 002"}, {IDCANCEL}, {WrongDisk}, RunAborted, 2},
        {"unreadable label, Ignore", 3, true, {nullptr}, {IDIGNORE}, {Missing}, 0, 3},
        {"no separator, Retry, then disk 1", 1, true, {"PKBACK#001", "PKBACK# 001"}, {IDRETRY}, {Missing}, 0, 1},
        {"no number, Abort", 1, true, {"PKBACK# "}, {IDABORT}, {Missing}, RunAborted, 1},
        {"65535 is no number, Retry, then another disk, Cancel", 2, true, {"PKBACK# 65535", "PKBACK# 004"},
         {IDRETRY, IDCANCEL}, {Missing, WrongDisk}, RunAborted, 4},
        {"lower case prefix, Ignore", 5, true, {"pkback# 005"}, {IDIGNORE}, {Missing}, 0, 5},
    };
    for (const DiskCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUpProgram();
        // The program file holds "disk", so an EXE volume reads "dis". A ZIP volume reads the
        // "vol" file written below.
        const int unwind = RunAtStartup(Bytes{'d', 'i', 's', 'k'}, SfxConfigRecord{}, true, [&] {
            std::string zip = ShownOwnPath;
            // Replaces the own path's last four characters, its extension, to name the .zip
            // volume.
            zip.replace(zip.size() - 4, 4, ".zip");
            WriteFileBytes(zip, Bytes{'v', 'o', 'l'});
            ScriptLabels(c.Labels);
            ScriptAnswers(c.Answers);
            // Each case starts on disk 1, so CurrentDisk afterwards shows only what RequestDisk
            // set.
            CurrentDisk = 1;
            RequestDisk(c.Wanted, c.Exe);
            char first[4] = "";
            // In aborted cases the run unwinds before this read.
            EXPECT_EQ(_lread(ArchiveFile, first, 3), 3u);
            EXPECT_STREQ(first, c.Exe ? "dis" : "vol");
        });
        EXPECT_EQ(unwind, c.Unwind);
        EXPECT_EQ(CurrentDisk, c.Disk);
        // One label query per scripted label, each on the drive of the program's own path.
        EXPECT_EQ(DrivesAsked, std::string(c.Labels.size(), ShownOwnPath[0]));
        ASSERT_EQ(BoxesSeen.size(), c.Boxes.size());
        for (size_t i = 0; i < c.Boxes.size(); i++)
            EXPECT_EQ(BoxesSeen[i].Text, Formatted(c.Boxes[i], c.Wanted, ShownOwnPath[0])) << i;
    }
}

// The file of an accepted disk that cannot be opened: the header-corrupt box.
TEST(RequestDisk, AVolumeFileThatCannotBeOpened) {
    // No volume file is written here, so disk 2 is accepted but its .ZIP file cannot be opened.
    const int unwind = RunAtStartup(Bytes{'d', 'i', 's', 'k'}, SfxConfigRecord{}, true, [] {
        ScriptLabels({"PKBACK# 002"});
        RequestDisk(2, false);
    });
    EXPECT_EQ(unwind, RunAborted);
    ASSERT_EQ(BoxesSeen.size(), 1u);
    EXPECT_EQ(BoxesSeen[0].Text, "Kelvor Self-Extractor header corrupt.  Possible cause:  bad disk or file transfer error");
    // ArchiveFile must be left at 0 after the failed open.
    EXPECT_EQ(ArchiveFile, 0);
}

// The volume file is the program's path with its extension replaced; a name without one,
// even in a folder whose name has a '.', gets the extension appended.
TEST(RequestDisk, VolumeFileNames) {
    // The extension after the last '.' of the file name is replaced; a '.' in a folder name is not
    // taken as one.
    const struct {
        const char* Program;
        bool Exe;
        const char* Volume;
    } cases[] = {
        {"setup.exe", false, "setup.ZIP"},
        {"setup.exe", true, "setup.EXE"},
        {"two.dots.exe", false, "two.dots.ZIP"},
        {"in.folder\\SETUP", false, "in.folder\\SETUP.ZIP"},
        {"in.folder\\SETUP", true, "in.folder\\SETUP.EXE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Program);
        TempFolder folder;
        CreateDirectoryA((folder / "in.folder").c_str(), nullptr);
        // Only the expected volume is written, so opening any other name fails the run.
        WriteFileBytes(folder / c.Volume, Bytes{'v', 'o', 'l'});
        const int unwind = RunAtStartup(Bytes{'d', 'i', 's', 'k'}, SfxConfigRecord{}, false, [&] {
            // Set inside the run, after start-up has set the program's own path.
            SetOwnPath(folder / c.Program);
            ScriptLabels({"PKBACK# 001"});
            RequestDisk(1, c.Exe);
            char first[4] = "";
            EXPECT_EQ(_lread(ArchiveFile, first, 3), 3u);
            EXPECT_STREQ(first, "vol");
        });
        EXPECT_EQ(unwind, 0);
    }
}

}  // namespace
