// Unattended runs answer every question themselves: nothing waits, and what a person would have
// been told goes out as a console line.
#include <gtest/gtest.h>
#include <windows.h>
#include "engine/archive_file.h"
#include "engine/entry_input.h"
#include "engine/encryption_header.h"
#include "engine/spanned_volumes.h"
#include "records/message_table.h"
#include "runtime/fatal_error.h"
#include "runtime/program_state.h"
#include "tests/engine_support/engine_harness.h"
#include "tests/engine_support/scripted_boxes.h"
#include "tests/engine_support/scripted_labels.h"
#include "ui/password_dialog.h"

namespace {

// Copies each character of the string into Bytes with no terminator, so file contents written and
// read back compare byte for byte.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Each test runs with the program freshly set up, the scripted boxes reset and AutoMode on.
// TearDown turns AutoMode and PasswordGiven back off so later tests start attended. It fails the
// test if any message box was shown, since an unattended run must show none. The streamed front()
// text is only built when that check fails, so it is only read when at least one box exists.
class Unattended : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpProgram();
        ResetBoxes();
        AutoMode = true;
    }
    void TearDown() override {
        AutoMode = false;
        PasswordGiven = false;
        EXPECT_EQ(BoxesSeen.size(), 0u) << BoxesSeen.front().Text;
    }
};

TEST_F(Unattended, ExistingFilesAreKeptUnlessOverwriteIsChosen) {
    // In both passes old.txt already holds "old". Without the overwrite choice it keeps that text
    // and one console line reports it. With the choice it silently becomes "new". fresh.txt is
    // written either way.
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        TempFolder target;
        WriteFileBytes(target / "old.txt", Text("old"));
        ResetBoxes();
        RunOptions options;
        options.OverwriteWithoutPrompt = overwrite;
        const Bytes zip = MakeZip({{"old.txt", Text("new"), 8}, {"fresh.txt", Text("fresh"), 0}});
        EXPECT_EQ(RunArchive(zip, "keep.zip", target.Path(), options), RunCompleted);
        EXPECT_EQ(ReadFileBytes(target / "old.txt"), Text(overwrite ? "new" : "old"));
        EXPECT_EQ(ReadFileBytes(target / "fresh.txt"), Text("fresh"));
        // The one line expected in the keeping pass; the overwriting pass expects no line at all.
        const std::vector<std::string> lines = {"File " + (target / "old.txt") + " already exists: kept."};
        EXPECT_EQ(ConsoleLinesSeen, overwrite ? std::vector<std::string>{} : lines);
    }
}

TEST_F(Unattended, AFailureIsAConsoleLineNotABox) {
    TempFolder target;
    CraftedEntry bad{"bad.txt", Text("data"), 0};
    bad.WrongCrc = true;
    // A CRC mismatch ends the run as RunAborted rather than waiting on a box.
    EXPECT_EQ(RunArchive(MakeZip({bad}), "bad.zip", target.Path()), RunAborted);
    ASSERT_EQ(ConsoleLinesSeen.size(), 1u);
    // rfind with position 0 only matches at the start, so this checks the line begins with the
    // damage report and lets any further text follow.
    EXPECT_EQ(ConsoleLinesSeen[0].rfind("ZIP damaged: file " + (target / "bad.txt") + ": Bad CRC", 0), 0u)
        << ConsoleLinesSeen[0];
    EXPECT_EQ(ProgramExitCode, ExitFailed);
}

// Wanted is the disk number asked for, Label the text the scripted drive reports, and VolumeThere
// whether the volume file is written before the request.
struct DiskCase {
    const char* Name;
    uint16_t Wanted;
    const char* Label;      // null: none can be read
    bool VolumeThere;
    int Unwind;             // 0: the volume file is open
    const char* Line;       // the console line, formatted with the drive; null: none
};

// Without a label, a disk after the first cannot be told from disk 1, whose volume file has the
// same name: the run ends asking for it.
TEST_F(Unattended, ADiskRequestGoesOnOnlyWithTheVolumeInPlace) {
    // A matching label goes on whatever the file. With no label, only disk 1 goes on, and only
    // because its volume file is in place. A wrong label gets the message naming the drive.
    const DiskCase cases[] = {
        {"its label", 2, "PKBACK# 002", true, 0, nullptr},
        {"disk 1, no label, the volume file there", 1, nullptr, true, 0, nullptr},
        {"disk 2, no label, the volume file there", 2, nullptr, true, RunAborted,
         "The disk in the drive appears to be\nmissing or has an incorrect label.\nInsert disk number 2."},
        {"no label, no volume file", 2, nullptr, false, RunAborted,
         "The disk in the drive appears to be\nmissing or has an incorrect label.\nInsert disk number 2."},
        {"another disk's label", 2, "PKBACK# 001", true, RunAborted, "Please insert disk 2 in drive %c:."},
    };
    for (const DiskCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const int unwind = RunAtStartup(Bytes{'d', 'i', 's', 'k'}, SfxConfigRecord{}, false, [&] {
            AutoMode = true;
            std::string zip = ShownOwnPath;
            // The volume file's name is the program's own path with its last four characters
            // replaced, e.g. "A:\SETUP.EXE" becomes "A:\SETUP.zip".
            zip.replace(zip.size() - 4, 4, ".zip");
            if (c.VolumeThere) WriteFileBytes(zip, Bytes{'v', 'o', 'l'});
            ScriptLabels({c.Label});
            // Either RequestDisk returns with ArchiveFile open on the volume, or it unwinds and
            // the reads below never run. first starts zero-filled, so three bytes read leave it
            // terminated for the comparison.
            RequestDisk(c.Wanted, false);
            char first[4] = "";
            EXPECT_EQ(_lread(ArchiveFile, first, 3), 3u);
            EXPECT_STREQ(first, "vol");
        });
        EXPECT_EQ(unwind, c.Unwind);
        char line[300] = "";
        // The drive letter is the first character of ShownOwnPath. Only the wrong-label text holds
        // %c; the others have no format specifier and pass through unchanged.
        if (c.Line) wsprintfA(line, c.Line, ShownOwnPath[0]);
        EXPECT_EQ(ConsoleLinesSeen, c.Line ? std::vector<std::string>{line} : std::vector<std::string>{});
    }
}

TEST_F(Unattended, APasswordIsGivenOrTheProgramEnds) {
    // With an encrypted entry and no password copy, AskPassword has nothing to answer with.
    EntryInput.Encrypted = true;
    PasswordCopy = nullptr;
    const int noPassword = RunAtStartup(Bytes{'x'}, SfxConfigRecord{}, false, [] {
        AutoMode = true;
        AskPassword(nullptr);
    });
    EXPECT_EQ(noPassword, RunAborted);
    EXPECT_EQ(ConsoleLinesSeen, std::vector<std::string>{"No password specified"});

    // The second half expects no console line at all, so the records from the first half are
    // reset.
    ResetBoxes();
    // The length 9 keeps only "my secret" of the longer text.
    GivePassword("my secret and more", 9);
    ASSERT_NE(PasswordCopy, nullptr);
    EXPECT_STREQ(PasswordCopy, "my secret");
    EXPECT_TRUE(AskPassword(nullptr));
    AutoMode = false;
    EXPECT_TRUE(AskPassword(nullptr));  // the password given stands in attended mode too
    EXPECT_EQ(ConsoleLinesSeen, std::vector<std::string>{});
}

}  // namespace
