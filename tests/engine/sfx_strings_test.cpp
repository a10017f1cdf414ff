// Reading the strings block of an image: each string to its buffer, cut to fit, or refused.
#include <gtest/gtest.h>
#include <windows.h>
#include <csetjmp>
#include "engine/archive_file.h"
#include "engine/path_buffers.h"
#include "records/message_table.h"
#include "records/sfx_config.h"
#include "image/sfx_strings.h"
#include "runtime/recovery_point.h"
#include "tests/engine_support/engine_harness.h"
#include "tests/engine_support/scripted_boxes.h"

namespace {

struct StringsCase {
    const char* Name;
    std::string Block;
    uint32_t Flags;
    std::string Folder, Prompt, Caption, Info;
};

// Puts block at offset 100 of a file whose archive starts right after it, and reads it.
// Returns the unwind code: 0 when ReadSfxStrings returned.
int ReadBlock(const std::string& block, uint32_t flags, uint32_t stringsOffset = 100) {
    Bytes file(100, 'x');
    file.insert(file.end(), block.begin(), block.end());
    SfxConfigRecord record{};
    record.StringsOffset = stringsOffset;
    record.ArchiveOffset = static_cast<uint32_t>(file.size());
    record.Flags = flags;
    SetUpProgram();
    TargetFolder[0] = CustomCaption[0] = InfoText[0] = '\0';
    if (StartupPrompt) LocalFree(StartupPrompt);
    StartupPrompt = nullptr;
    return RunAtStartup(file, record, true, ReadSfxStrings);
}

TEST(SfxStrings, EachStringToItsBuffer) {
    const std::string s260(260, 'f'), s300(300, 'f'), c64(64, 'c'), c80(80, 'c'), i600(600, 'i');
    const std::vector<StringsCase> cases = {
        {"all five", std::string("C:\\Out\0unused\0Go on?\0My caption\0About\0", 38), SfxCustomCaption, "C:\\Out", "Go on?",
         "My caption", "About"},
        {"caption without its flag", std::string(".\0\0\0Caption\0Info\0", 18), 0, ".", "", "", "Info"},
        {"empty block strings", std::string("\0\0\0\0\0", 5), SfxCustomCaption, "", "", "", ""},
        {"at their limits", s260 + '\0' + '\0' + '\0' + c64 + '\0' + '\0', SfxCustomCaption, s260, "", c64, ""},
        {"longer than their buffers", s300 + '\0' + '\0' + '\0' + c80 + '\0' + i600 + '\0', SfxCustomCaption, s260, "",
         c64, i600.substr(0, 511)},
        {"terminators missing", std::string("Folder"), 0, "Folder", "", "", ""},
    };
    for (const StringsCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(ReadBlock(c.Block, c.Flags), 0);
        EXPECT_EQ(std::string(TargetFolder), c.Folder);
        EXPECT_EQ(StartupPrompt ? std::string(StartupPrompt) : "", c.Prompt);
        EXPECT_EQ(c.Prompt.empty(), StartupPrompt == nullptr);
        EXPECT_EQ(std::string(CustomCaption), c.Caption);
        EXPECT_EQ(std::string(InfoText), c.Info);
    }
}

TEST(SfxStrings, NoBlockAndBadOffsets) {
    ASSERT_EQ(ReadBlock(std::string("Folder\0\0\0\0\0", 11), 0, 0), 0);  // offset 0: no block
    EXPECT_EQ(std::string(TargetFolder), "");
    EXPECT_TRUE(BoxesSeen.empty());
    // A block that would begin after the archive is a damaged header, not a huge read.
    EXPECT_EQ(ReadBlock("x", 0, 500), 2);
    ASSERT_EQ(BoxesSeen.size(), 1u);
    EXPECT_EQ(BoxesSeen[0].Text, HeaderCorruptText);
}

}  // namespace
