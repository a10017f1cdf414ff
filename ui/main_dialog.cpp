// The main dialog's procedure: initialisation, font, commands and the meter's timer.
#include "ui/main_dialog.h"
#include <shlobj.h>
#include <cstdint>
#include <initializer_list>
#include "engine/archive_walker.h"
#include "engine/path_buffers.h"
#include "engine/path_text.h"
#include "engine/run_program.h"
#include "engine/temp_folder.h"
#include "records/message_table.h"
#include "records/sfx_config.h"
#include "image/resource.h"
#include "image/sfx_strings.h"
#include "runtime/fatal_error.h"
#include "runtime/message_box.h"
#include "runtime/notice.h"
#include "runtime/program_state.h"
#include "runtime/system_reason.h"
#include "ui/center_window.h"
#include "ui/default_folder.h"
#include "ui/format_text.h"
#include "ui/full_archiver.h"
#include "ui/meter.h"
#include "ui/password_dialog.h"
#include "ui/progress_view.h"

namespace {

static_assert(OkButtonId == IDOK && CancelButtonId == IDCANCEL, "the templates' buttons are the ones Enter and Esc press");
constexpr int LongestNamedFile = 24;

UINT_PTR ProgressTimer;

using BrowseForFolderCall = LPITEMIDLIST(WINAPI*)(LPBROWSEINFOA);
using GetMallocCall = HRESULT(WINAPI*)(IMalloc**);
using GetPathFromIDListCall = BOOL(WINAPI*)(LPCITEMIDLIST, LPSTR);

// An entry point looked up by name, called with its real signature.
template <typename Call>
Call ShellCall(FARPROC entry) {
    return reinterpret_cast<Call>(reinterpret_cast<void*>(entry));
}

void ShowStatus(HWND dialog, const char* text) { SetDlgItemTextA(dialog, StatusLineId, text); }

void ShowControl(HWND dialog, int id, int show) {
    if (HWND control = GetDlgItem(dialog, id)) ShowWindow(control, show);
}

// The program the image runs after unzipping, offered checked with its command below. A
// temporary folder leaves the user nothing to choose: the dialog shows what happens, and unzips.
// named: the file as the instructions name it.
void ShowRunChoice(HWND dialog, const char* named) {
    if (!RunCommand[0]) {
        ShowControl(dialog, RunBoxId, SW_HIDE);
        return;
    }
    SetDlgItemTextA(dialog, RunCommandTextId, RunCommand);
    if (!(SfxConfig.Flags & SfxTempFolder)) {
        SetDlgItemTextA(dialog, RunBoxId, RunBoxText);
        CheckDlgButton(dialog, RunBoxId, BST_CHECKED);
        return;
    }
    for (int id : {int{FolderLabelId}, int{FolderEditId}, int{BrowseId}, int{OverwriteBoxId}, int{RunBoxId}})
        ShowControl(dialog, id, SW_HIDE);
    char text[300];
    wsprintfA(text, TempInstructionsText, named);
    SetDlgItemTextA(dialog, InstructionTextId, text);
}

void InitMainDialog(HWND dialog) {
    if (DbcsFont) SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(DbcsFont), TRUE);
    CenterOnScreen(dialog);
    if (!(ShellModule.BrowseForFolder && ShellModule.GetMalloc && ShellModule.GetPathFromIDList && Windows4OrLater))
        DestroyWindow(GetDlgItem(dialog, BrowseId));
    CheckDlgButton(dialog, OverwriteBoxId, OverwriteWithoutPrompt ? BST_CHECKED : BST_UNCHECKED);
    ShowControl(dialog, MeterId, SW_HIDE);

    const char* name = FileNamePart(ShownOwnPath);
    const char* named = lstrlenA(name) > LongestNamedFile ? MessageText(MsgThisFile) : name;
    char text[300];
    wsprintfA(text, MessageText(MsgInstructions), named);
    SetDlgItemTextA(dialog, InstructionTextId, text);
    wsprintfA(text, "%s - %s", ProgramCaption, name);
    if (SfxConfig.Flags & SfxCaptionAsTitle) lstrcpyA(text, CustomCaption[0] ? CustomCaption : MessageText(MsgSetup));
    SetWindowTextA(dialog, text);

    SendDlgItemMessageA(dialog, FolderEditId, EM_LIMITTEXT, TargetFolderSize - 1, 0);
    if (!TargetFolder[0])
        DefaultTargetFolder(TargetFolder);
    else if (TargetFolder[0] == '.' && TargetFolder[1] == '\0')
        GetCurrentDirectoryA(TargetFolderSize, TargetFolder);
    SetDlgItemTextA(dialog, FolderEditId, TargetFolder);
    MainWindow = dialog;
    ShowRunChoice(dialog, named);
    ShowStatus(dialog, "");
    if (AutoMode || (SfxConfig.Flags & SfxTempFolder)) PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    SetForegroundWindow(dialog);
    SetActiveWindow(dialog);
}

void OnSetFont(HWND dialog) {
    if (!DbcsFont) return;
    for (int id : {int{InstructionTextId}, int{StatusLineId}})
        if (GetDlgItem(dialog, id)) SendDlgItemMessageA(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(DbcsFont), TRUE);
}

// A folder that cannot be used: the user may type another; unattended, nobody will.
void RefuseFolder(HWND dialog, const char* text) {
    ShowNotice(text, MB_ICONERROR);
    ProgramExitCode = ExitFailed;
    if (AutoMode) EndDialog(dialog, 1);
}

// Small archives show the meter only when a run is still young after half a second.
void StartMeter(HWND dialog) {
    RunProgress.MeterShown = false;
    SendDlgItemMessageA(dialog, MeterId, MTR_SETPOS, 0, 0);
    SendDlgItemMessageA(dialog, MeterId, MTR_SETRANGE, 100, 0);
    if (static_cast<int32_t>(SfxConfig.EndRecordOffset) < 0x80000 && !(SfxConfig.Flags & SfxSpanned))
        ProgressTimer = SetTimer(dialog, ProgressTimerId, 500, nullptr);
    if (!ProgressTimer) {
        ShowControl(dialog, StatusLineId, SW_HIDE);
        ShowControl(dialog, MeterId, SW_SHOW);
        RunProgress.MeterShown = true;
    }
}

void RefreshDialog(HWND dialog) {
    InvalidateRect(dialog, nullptr, FALSE);
    UpdateWindow(dialog);
}

void FinishRun(HWND dialog, int result) {
    if (ProgressTimer) KillTimer(dialog, ProgressTimerId);
    ProgressTimer = 0;
    SendDlgItemMessageA(dialog, MeterId, MTR_SETPOS, 100, 0);
    RefreshDialog(dialog);
    if (RunProgress.MeterShown) {
        ShowControl(dialog, MeterId, SW_HIDE);
        ShowControl(dialog, StatusLineId, SW_SHOW);
        RefreshDialog(dialog);
        ShowStatus(dialog, "");
    }
    if (result != RunCompleted) {
        ShowStatus(dialog, MessageText(MsgUnzipAborted));
        EndDialog(dialog, 1);
        return;
    }
    ProgramExitCode = ExitUnzipped;
    if (RunCommand[0] && ((SfxConfig.Flags & SfxTempFolder) || IsDlgButtonChecked(dialog, RunBoxId) == BST_CHECKED)) {
        RunWhenDone = true;
        EndDialog(dialog, 1);
        return;
    }
    char text[300];
    wsprintfA(text, MessageText(MsgFilesUnzipped), RunProgress.FilesDone);
    ShowStatus(dialog, text);
    if (AutoMode)
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    else
        ShowMessageBox(text, MB_OK);
}

// The folder box's folder, or the temporary folder made for the program to run; false after
// the folder is refused with the reason.
bool ChooseTargetFolder(HWND dialog) {
    if (SfxConfig.Flags & SfxTempFolder) {
        if (CreateTempFolder()) return true;
        char reason[200];
        SystemReason(GetLastError(), reason, sizeof reason);
        wsprintfA(MessageBuffer, TempFolderFailedText, reason);
        RefuseFolder(dialog, MessageBuffer);
        return false;
    }
    GetDlgItemTextA(dialog, FolderEditId, TargetFolder, TargetFolderSize);
    if (!TargetFolder[0]) {
        RefuseFolder(dialog, MessageText(MsgNoFolder));
        return false;
    }
    if (FolderHasUnsupportedChars(TargetFolder)) {
        RefuseFolder(dialog, UnsupportedFolderText);
        return false;
    }
    return true;
}

// The Unzip command's steps; button 1 stays disabled while they run. The exit code is the
// command's outcome: a failure's box marks it failed, only a completed run marks it unzipped.
void UnzipCommand(HWND dialog) {
    ProgramExitCode = ExitCancelled;
    SendMessageA(dialog, DM_SETDEFID, IDCANCEL, 0);
    SendDlgItemMessageA(dialog, IDOK, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    SendDlgItemMessageA(dialog, IDCANCEL, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
    OverwriteWithoutPrompt = IsDlgButtonChecked(dialog, OverwriteBoxId) == BST_CHECKED;
    if (ChooseTargetFolder(dialog)) {
        ShowStatus(dialog, "");
        if (!AskPassword(dialog)) {
            EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
            return;
        }
        StartMeter(dialog);
        FinishRun(dialog, ExtractRun());
    }
    EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
}

// One tick, unless a box or the password dialog is up: the meter shows for a young run.
void OnTimer(HWND dialog, WPARAM id) {
    if (id != ProgressTimerId || GetLastActivePopup(dialog) != dialog) return;
    KillTimer(dialog, ProgressTimerId);
    ProgressTimer = 0;
    HWND meter = GetDlgItem(dialog, MeterId);
    if (meter && RunProgress.RunInProgress && RunProgress.BytesDone < SfxConfig.TotalSize / 3) {
        ShowControl(dialog, StatusLineId, SW_HIDE);
        RunProgress.MeterShown = true;
        ShowWindow(meter, SW_SHOW);
        InvalidateRect(meter, nullptr, FALSE);
    }
}

void HelpCommand() {
    char text[515];
    FormatText(text, sizeof text, MessageText(MsgLongInstructions), FileNamePart(ShownOwnPath));
    ShowMessageBox(text, MB_OK);
}

void BrowseCommand(HWND dialog) {
    IMalloc* allocator = nullptr;
    if (FAILED(ShellCall<GetMallocCall>(ShellModule.GetMalloc)(&allocator))) return;
    char displayName[496];
    BROWSEINFOA info{};
    info.hwndOwner = dialog;
    info.pszDisplayName = displayName;
    info.lpszTitle = MessageText(MsgUnzipToFolder);
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
    if (LPITEMIDLIST item = ShellCall<BrowseForFolderCall>(ShellModule.BrowseForFolder)(&info)) {
        if (ShellCall<GetPathFromIDListCall>(ShellModule.GetPathFromIDList)(item, TargetFolder))
            SetDlgItemTextA(dialog, FolderEditId, TargetFolder);
        allocator->Free(item);
    }
    allocator->Release();
}

void OnCommand(HWND dialog, WPARAM command) {
    switch (command) {
        case IDOK: UnzipCommand(dialog); break;
        case IDCANCEL: EndDialog(dialog, 1); break;
        case HelpId: HelpCommand(); break;
        case AboutId: ShowMessageBox(MessageText(MsgCreatedBy), MB_OK); break;
        case ArchiverId:
            if (OpenInFullArchiver()) EndDialog(dialog, 1);
            break;
        case BrowseId: BrowseCommand(dialog); break;
    }
}

}  // namespace

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: InitMainDialog(dialog); return TRUE;
        case WM_SETFONT: OnSetFont(dialog); return FALSE;
        case WM_COMMAND: OnCommand(dialog, wParam); return FALSE;
        case WM_TIMER: OnTimer(dialog, wParam); return FALSE;
        default: return FALSE;
    }
}
