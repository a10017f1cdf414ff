// The password dialog: its template unpacked at each use, and the password it keeps, or the
// one the command line gave.
#include "ui/password_dialog.h"
#include "engine/entry_input.h"
#include "engine/encryption_header.h"
#include "engine/memory_unpack.h"
#include "records/message_table.h"
#include "records/packed_resources.h"
#include "image/resource.h"
#include "runtime/fatal_error.h"
#include "runtime/program_state.h"
#include "ui/center_window.h"

// Set only by GivePassword, so it stays false when the command line's password could not be copied
// for lack of memory, and the dialog is then shown.
bool PasswordGiven;

namespace {

// GetDlgItemTextA counts the terminator in PasswordLimit, so at most 254 password characters are
// read.
constexpr unsigned TemplateBlockSize = 600, PasswordLimit = 255;

// Replaces PasswordCopy with the length bytes of text; false, the old copy gone, when there is
// no memory.
bool KeepPassword(const char* text, int length) {
    if (PasswordCopy) {
        char* old = const_cast<char*>(PasswordCopy);
        SecureZeroMemory(old, lstrlenA(old));  // no stale password left in freed memory
        // Only the locked pointer is kept, so the global handle is recovered from it before
        // unlocking and freeing.
        HGLOBAL memory = GlobalHandle(old);
        GlobalUnlock(memory);
        GlobalFree(memory);
        PasswordCopy = nullptr;
    }
    // The extra zeroed byte ends the copy: a length of 5 gives 6 bytes, the last one zero.
    HGLOBAL memory = GlobalAlloc(GMEM_ZEROINIT, length + 1);
    char* copy = memory ? static_cast<char*>(GlobalLock(memory)) : nullptr;
    if (!copy) return false;
    CopyMemory(copy, text, length);
    PasswordCopy = copy;
    return true;
}

void ConfirmPassword(HWND dialog) {
    char text[PasswordLimit];
    const int length = GetDlgItemTextA(dialog, PasswordEditId, text, PasswordLimit);
    // An empty edit box or a failed copy leaves the dialog open for another try.
    if (length > 0 && KeepPassword(text, length))
        EndDialog(dialog, 1);
    // The stack copy is wiped whether or not the dialog ended.
    SecureZeroMemory(text, sizeof text);
}

INT_PTR CALLBACK PasswordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            // This message reaches the WM_SETFONT case below, which passes the font on to the edit
            // control.
            if (DbcsFont) SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(DbcsFont), TRUE);
            CenterOnScreen(dialog);
            return TRUE;
        case WM_SETFONT:
            // WM_SETFONT can also arrive while the dialog is built, before the edit control
            // exists.
            if (DbcsFont && GetDlgItem(dialog, PasswordEditId))
                SendDlgItemMessageA(dialog, PasswordEditId, WM_SETFONT, reinterpret_cast<WPARAM>(DbcsFont), TRUE);
            return FALSE;
        case WM_COMMAND:
            if (wParam == IDOK) ConfirmPassword(dialog);
            if (wParam == IDCANCEL) EndDialog(dialog, 0);
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

void GivePassword(const char* text, unsigned length) {
    PasswordGiven = KeepPassword(text, static_cast<int>(length));
}

bool AskPassword(HWND owner) {
    if (!EntryInput.Encrypted || PasswordGiven) return true;
    if (AutoMode) FatalError(MessageText(MsgNoPassword));
    auto* block = static_cast<unsigned char*>(LocalAlloc(LMEM_ZEROINIT, TemplateBlockSize));
    if (!block) FatalError("no memory for resources");
    // The template is unpacked into local memory, then copied into a locked moveable global block
    // that DialogBoxIndirectParamA reads.
    UnpackToMemory(PackedPasswordDialog, PackedPasswordDialogSize, block, TemplateBlockSize);
    bool result = false;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, TemplateBlockSize);
    void* copy = memory ? GlobalLock(memory) : nullptr;
    if (copy) {
        CopyMemory(copy, block, TemplateBlockSize);
        const INT_PTR ended = DialogBoxIndirectParamA(ProgramInstance, static_cast<LPCDLGTEMPLATEA>(copy), owner,
                                                      PasswordDialogProc, 0);
        // ConfirmPassword ends the dialog with 1 and Cancel with 0.
        result = static_cast<unsigned char>(ended) != 0;
        GlobalUnlock(memory);
    }
    if (memory) GlobalFree(memory);
    LocalFree(block);
    return result;
}
