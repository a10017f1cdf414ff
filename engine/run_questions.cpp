// The questions a run puts to the user, one box each, worded from the message table; in
// unattended mode, the answers nobody is there to give.
#include "engine/run_questions.h"
#include <windows.h>
#include "engine/display_name.h"
#include "engine/file_system.h"
#include "engine/path_buffers.h"
#include "engine/progress.h"
#include "engine/target_path.h"
#include "records/message_table.h"
#include "runtime/console_line.h"
#include "runtime/fatal_error.h"
#include "runtime/message_box.h"
#include "runtime/program_state.h"
#include "runtime/recovery_point.h"

namespace {

template <typename Char>
bool ConfirmOverwriteOf(const Char* path) {
    if (OverwriteWithoutPrompt || !EntryTargetExists) return true;
    ReportProgress(ProgressQuestion, 0);
    SetCurrentName(path);
    char text[320];
    if (AutoMode) {
        wsprintfA(text, KeptFileText, CurrentName);
        WriteConsoleLine(text);
        return false;
    }
    wsprintfA(text, MessageText(MsgOverwriteQuestion), CurrentName);
    switch (ShowMessageBox(text, MB_YESNOCANCEL)) {
        case IDYES: return true;
        case IDNO: return false;
        default: Unwind(RunCancelled);
    }
}

}  // namespace

bool ConfirmOverwrite() { return EntryNameIsWide ? ConfirmOverwriteOf(WideEntryPath) : ConfirmOverwriteOf(EntryPath); }

int AskAboutUnlabelledDisk(uint16_t n, const wchar_t* volume) {
    wsprintfA(MessageBuffer, MessageText(MsgBadDiskLabel), n);
    if (!AutoMode) return ShowMessageBox(MessageBuffer, MB_ABORTRETRYIGNORE | MB_ICONQUESTION);
    // Without a label only disk 1, the one the program was started from, is known for what it is:
    // every disk's volume file has the same name, so a later one would be disk 1's file again.
    if (n == 1 && PathExists(volume)) return IDIGNORE;
    WriteConsoleLine(MessageBuffer);
    return IDABORT;
}

bool AskForDisk(uint16_t n, const char* drive) {
    wsprintfA(MessageBuffer, MessageText(MsgInsertDisk), n, drive);
    if (!AutoMode) return ShowMessageBox(MessageBuffer, MB_OKCANCEL) == IDOK;
    WriteConsoleLine(MessageBuffer);
    return false;
}
