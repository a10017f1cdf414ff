// Texts formatted into buffers of fixed size: cut at the buffer's end, never past it.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "records/message_table.h"
#include "runtime/program_state.h"
#include "tests/engine_support/engine_harness.h"
#include "tests/engine_support/scripted_boxes.h"
#include "ui/format_text.h"
#include "ui/main_dialog.h"

namespace {

TEST(FormatText, CutAtTheBufferEnd) {
    const struct {
        const char* Argument;
        unsigned Size;
        const char* Expected;
    } cases[] = {
        {"abc", 8, "<abc>"}, {"abcde", 8, "<abcde>"}, {"abcdef", 8, "<abcdef"}, {"abc", 1, ""}, {"", 3, "<>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Argument) + " in " + std::to_string(c.Size));
        char buffer[16];
        std::string(sizeof buffer, '#').copy(buffer, sizeof buffer);
        FormatText(buffer, c.Size, "<%s>", c.Argument);
        EXPECT_STREQ(buffer, c.Expected);
        EXPECT_EQ(std::string(buffer + c.Size, sizeof buffer - c.Size), std::string(sizeof buffer - c.Size, '#'));
    }
}

// The longest name a program in a drive's root can have, with double-byte characters: the
// help text would be two bytes too long for its buffer and is cut instead.
TEST(HelpBox, TheLongestNameIsCut) {
    SetUpProgram();
    ResetBoxes();
    const std::string saved = ShownOwnPath;
    const std::string name(OwnPathSize - 4, 'n');
    SetOwnPath("C:\\" + name);
    MainDialogProc(nullptr, WM_COMMAND, 104, 0);
    SetOwnPath(saved);
    std::string whole = MessageText(MsgLongInstructions);
    whole.replace(whole.find("%s"), 2, name);
    ASSERT_EQ(BoxesSeen.size(), 1u);
    EXPECT_EQ(BoxesSeen[0].Text, whole.substr(0, 514));
}

}  // namespace
