// The abort poll, run once per output block.
#include "runtime/abort_poll.h"
#include <windows.h>
#include "records/message_table.h"
#include "runtime/message_box.h"
#include "runtime/program_state.h"

namespace {

constexpr DWORD PollInterval = 20;  // milliseconds
DWORD LastLook;                     // when the queue was last looked at

enum class Treatment { Dispatch, WaitCursor, Ask, Drop };

// Input would start a second command in the middle of a run: it is asked about or dropped.
Treatment TreatmentOf(const MSG& msg) {
    switch (msg.message) {
        case WM_SETCURSOR:
        case WM_NCMOUSEMOVE:
        case WM_MOUSEMOVE:
            return Treatment::WaitCursor;
        case WM_CHAR:
            if (!(msg.lParam & 0x80000000)) return Treatment::Drop;
            return Treatment::Ask;
        case WM_KEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
        case WM_VKEYTOITEM:
            return Treatment::Ask;
        default:
            return Treatment::Dispatch;
    }
}

bool IsDialogOrChild(HWND window) {
    return MainWindow && (window == MainWindow || GetParent(window) == MainWindow);
}

}  // namespace

void StartAbortPolling() { LastLook = GetTickCount() - PollInterval; }

bool PollForAbort() {
    // Looking at the queue costs far more than a block under some platforms; input is
    // still answered within a few milliseconds.
    const DWORD now = GetTickCount();
    if (now - LastLook < PollInterval) return false;
    LastLook = now;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        switch (TreatmentOf(msg)) {
            case Treatment::WaitCursor:
                SetCursor(WaitCursor);
                break;
            case Treatment::Ask:
                if (IsDialogOrChild(msg.hwnd))
                    return ShowMessageBox(MessageText(MsgAbortQuestion), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
                break;
            case Treatment::Drop:
                break;
            case Treatment::Dispatch:
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
                break;
        }
    }
    return false;
}
