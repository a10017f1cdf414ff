// Start-up in its fixed order, the main dialog, and teardown; returns the process exit code.
#include "startup/win_main.h"
#include <csetjmp>
#include <initializer_list>
#include "codec/inflate.h"
#include "engine/archive_file.h"
#include "engine/display_name.h"
#include "engine/encryption_header.h"
#include "engine/entry_input.h"
#include "engine/entry_output.h"
#include "engine/run_program.h"
#include "engine/path_buffers.h"
#include "engine/temp_folder.h"
#include "image/image_checks.h"
#include "image/load_image.h"
#include "records/message_table.h"
#include "records/sfx_config.h"
#include "image/sfx_strings.h"
#include "startup/parse_options.h"
#include "runtime/notice.h"
#include "runtime/program_state.h"
#include "runtime/recovery_point.h"
#include "ui/main_dialog.h"
#include "ui/meter.h"
#include "ui/password_dialog.h"

namespace {

constexpr unsigned MainTemplateCopySize = 1024;

// Double-byte code pages get a font that shows their characters in the dialogs.
void CreateDbcsFont() {
    switch (GetACP()) {
        case 874: case 932: case 936: case 949: case 950: {
            LOGFONTA font{};
            font.lfHeight = 14;
            font.lfCharSet = SHIFTJIS_CHARSET;
            font.lfClipPrecision = CLIP_LH_ANGLES | CLIP_STROKE_PRECIS;
            font.lfQuality = PROOF_QUALITY;
            font.lfPitchAndFamily = VARIABLE_PITCH;
            lstrcpyA(font.lfFaceName, "Helv");
            DbcsFont = CreateFontIndirectA(&font);
            break;
        }
    }
}

void EnterProgramFolder() {
    wchar_t path[512];
    if (!GetModuleFileNameW(nullptr, path, 512)) return;
    wchar_t* last = nullptr;
    for (wchar_t* p = path; *p; p++)
        if (*p == '\\') last = p;
    if (last) *last = '\0';
    SetCurrentDirectoryW(path);
}

void LoadShell() {
    wchar_t path[MAX_PATH];
    // From the system folder only: a downloads folder may hold a planted library of that name.
    UINT n = GetSystemDirectoryW(path, MAX_PATH - 16);
    if (n == 0 || n >= MAX_PATH - 16) return;
    lstrcatW(path, L"\\Shell32.dll");
    ShellModule.Module = LoadLibraryW(path);
    if (!ShellModule.Module) return;
    ShellModule.BrowseForFolder = GetProcAddress(ShellModule.Module, "SHBrowseForFolder");
    ShellModule.GetMalloc = GetProcAddress(ShellModule.Module, "SHGetMalloc");
    ShellModule.GetPathFromIDList = GetProcAddress(ShellModule.Module, "SHGetPathFromIDList");
}

char* AllocateText(unsigned size) {
    HGLOBAL memory = GlobalAlloc(GMEM_ZEROINIT, size);
    return memory ? static_cast<char*>(GlobalLock(memory)) : nullptr;
}

void FreeText(void* text) {
    if (!text) return;
    HGLOBAL memory = GlobalHandle(text);
    GlobalUnlock(memory);
    GlobalFree(memory);
}

// OwnPath with its last component in its long form, and the form shown of it.
void FindOwnPath() {
    GetModuleFileNameW(nullptr, OwnPath, OwnPathSize);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(OwnPath, &found);
    if (search != INVALID_HANDLE_VALUE) {
        wchar_t* name = OwnPath;
        for (wchar_t* p = OwnPath; *p; p++)
            if (*p == '\\' || *p == '/') name = p + 1;
        lstrcpynW(name, found.cFileName, static_cast<int>(OwnPathSize - (name - OwnPath)));
        FindClose(search);
    }
    ShowableName(OwnPath, ShownOwnPath, OwnPathSize);
}

// Shows the prompt; false when the user declined. Unattended, nobody is there to read it.
bool ShowStartupPrompt() {
    if (!StartupPrompt) return true;
    if (!AutoMode) {
        const char* caption =
            (SfxConfig.Flags & SfxCustomCaption) && CustomCaption[0] ? CustomCaption : ProgramCaption;
        UINT buttons = MB_OK;
        if (SfxConfig.Flags & SfxPromptAsks) buttons = (SfxConfig.Flags & SfxPromptOkCancel) ? MB_OKCANCEL : MB_YESNO;
        const int answer = MessageBoxA(nullptr, StartupPrompt, caption, buttons | MB_TASKMODAL);
        if (answer == IDNO || answer == IDCANCEL) return false;
    }
    LocalFree(StartupPrompt);
    StartupPrompt = nullptr;
    return true;
}

void RunMainDialog() {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, MainTemplateCopySize);
    void* copy = memory ? GlobalLock(memory) : nullptr;
    if (copy) {
        CopyMemory(copy, MessageText(MainDialogTemplateIndex), MainTemplateCopySize);
        DialogBoxIndirectParamA(ProgramInstance, static_cast<LPCDLGTEMPLATEA>(copy), nullptr, MainDialogProc, 0);
        GlobalUnlock(memory);
    }
    if (memory) GlobalFree(memory);
    MainWindow = nullptr;  // boxes after the dialog have no owner
}

// Lets go of the program's file and removes the temporary folder, if one was made, whatever
// became of the run and the program; says so (unattended, on the console) when something in
// use had to stay.
void LeaveTempFolder() {
    ReleaseProgramFile();
    if (!RemoveTempFolder()) return;
    wsprintfA(MessageBuffer, TempFolderLeftText, TargetFolder);
    ShowNotice(MessageBuffer, MB_ICONWARNING);
}

void Teardown() {
    for (void* block : {static_cast<void*>(InflateDecoder.WindowBuffer), static_cast<void*>(EntryInput.Block),
                        static_cast<void*>(EntryOutput.Block)})
        if (block) LocalFree(block);
    if (ArchiveFile) _lclose(ArchiveFile);
    ArchiveFile = 0;
    CloseEntryOutput();
    FreeText(CustomCaption);
    FreeText(InfoText);
    FreeText(MessageBuffer);
    FreeText(MessageBlock);
    if (ShellModule.Module) FreeLibrary(ShellModule.Module);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR arguments, int) {
    CreateDbcsFont();
    WaitCursor = LoadCursorA(nullptr, IDC_WAIT);
    ArrowCursor = LoadCursorA(nullptr, IDC_ARROW);
    EnterProgramFolder();
    ProgramInstance = instance;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const DWORD version = GetVersion();
    LoadShell();
    CustomCaption = AllocateText(CustomCaptionSize);
    InfoText = AllocateText(InfoTextSize);
    MessageBuffer = AllocateText(MessageBufferSize);
    if (!CustomCaption || !InfoText || !MessageBuffer) return ExitFailed;  // nothing could be shown
    FindOwnPath();
    // Unattended mode is known before the image is checked, so that no start-up box waits.
    RunSwitches switches;
    const char* const options = TakeRunSwitches(arguments, switches);
    if (switches.Password) {
        GivePassword(switches.Password, switches.PasswordLength);
        FillMemory(switches.Password, switches.PasswordLength, ' ');  // no later search finds "-info" in it
    }
    const bool builtUnattended = (SfxConfig.Flags & SfxAutoMode) != 0;
    AutoMode = UnattendedByArguments(options, builtUnattended);

    std::jmp_buf point;
    RecoveryPoint = &point;
    if (ArmRecoveryPoint(point)) {
        LeaveTempFolder();
        return ProgramExitCode;
    }
    LoadImage();
    if (!CheckEntryPoint()) {
        ShowNotice(MessageText(MsgImageDamaged), MB_ICONERROR);
        return ExitFailed;
    }
    if (HasInfoOption(arguments)) {
        ShowNotice(InfoText, MB_OK);
        return ExitUnzipped;
    }
    const unsigned major = LOBYTE(LOWORD(version));
    if ((version & 0x80000000) && major < 4) {
        ShowNotice(MessageText(MsgNeedsWindows95), MB_OK);
        return ExitFailed;
    }
    Windows4OrLater = major >= 4;
    if (SfxConfig.CompleteMarker == 0) {
        ShowNotice(MessageText(MsgIncomplete), MB_ICONERROR);
        return ExitFailed;
    }
    OverwriteWithoutPrompt = OverwritesExisting(switches.Existing, SfxConfig.Flags);
    EntryInput.Encrypted = (SfxConfig.Flags & SfxPasswordProtected) != 0;
    RegisterMeterClass(instance);
    if (!ShowStartupPrompt()) return ExitCancelled;
    AutoMode = ParseOptions(options, builtUnattended);
    RunMainDialog();
    // The program's exit code is the image's: a caller waiting for the image sees the setup's.
    const int code = RunWhenDone ? static_cast<int>(RunProgram()) : ProgramExitCode;
    LeaveTempFolder();
    Teardown();
    return code;
}
