// The password dialog, answered from inside its own modal loop by a thread timer.
#include <gtest/gtest.h>
#include <windows.h>
#include <deque>
#include <string>
#include "engine/entry_input.h"
#include "engine/encryption_header.h"
#include "image/resource.h"
#include "runtime/program_state.h"
#include "tests/engine_support/engine_harness.h"
#include "ui/password_dialog.h"

namespace {

struct Step {
    std::string Text;  // typed into the edit box
    int Button;        // then pressed
};

std::deque<Step> Steps;
int DialogsSeen;

// Each tick finds the dialog, types and presses the next step's button. A dialog that no step
// expects is counted and cancelled, so that it fails the test instead of hanging it.
void CALLBACK Answer(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = FindWindowA(nullptr, "Kelvor Self-Extractor - Password");
    if (!dialog) return;
    DialogsSeen++;
    const Step step = Steps.empty() ? Step{"", IDCANCEL} : Steps.front();
    if (!Steps.empty()) Steps.pop_front();
    SetDlgItemTextA(dialog, PasswordEditId, step.Text.c_str());
    SendMessageA(GetDlgItem(dialog, step.Button), BM_CLICK, 0, 0);
}

bool Ask(std::deque<Step> steps) {
    SetUpProgram();
    ProgramInstance = GetModuleHandleA(nullptr);
    Steps = std::move(steps);
    DialogsSeen = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, Answer);
    const bool result = AskPassword(nullptr);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(Steps.empty());
    return result;
}

TEST(PasswordDialog, OkKeepsThePasswordAndCancelKeepsTheOldOne) {
    EntryInput.Encrypted = true;
    // OK with an empty box does nothing; the dialog stays for the next step.
    EXPECT_TRUE(Ask({{"", IDOK}, {"first secret", IDOK}}));
    ASSERT_NE(PasswordCopy, nullptr);
    EXPECT_STREQ(PasswordCopy, "first secret");
    EXPECT_FALSE(Ask({{"other", IDCANCEL}}));
    EXPECT_STREQ(PasswordCopy, "first secret");
    // Unpacked afresh: a second prompt is the same dialog.
    EXPECT_TRUE(Ask({{std::string(300, 'p'), IDOK}}));
    EXPECT_EQ(std::string(PasswordCopy), std::string(254, 'p'));
}

TEST(PasswordDialog, NotShownWhenNothingIsEncrypted) {
    EntryInput.Encrypted = false;
    EXPECT_TRUE(Ask({}));
    EXPECT_EQ(DialogsSeen, 0);
}

}  // namespace
