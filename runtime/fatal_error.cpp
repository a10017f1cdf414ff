// Failure reports: one box (unattended, one console line), then the unwind to the recovery point in force.
#include "runtime/fatal_error.h"
#include <windows.h>
#include "records/message_table.h"
#include "runtime/notice.h"
#include "runtime/program_state.h"
#include "runtime/recovery_point.h"

void FatalError(const char* text) {
    ShowNotice(text, MB_ICONERROR);
    ProgramExitCode = ExitFailed;
    Unwind(RunAborted);
}

void ReportHeaderCorrupt() { FatalError(HeaderCorruptText); }

// Names the program's own file even while a spanned volume of another name is read.
void ReportReadError(int code) {
    char suffix[32];
    wsprintfA(suffix, " <%d>", code);
    wsprintfA(MessageBuffer, MessageText(MsgReadError), ShownOwnPath);
    lstrcatA(MessageBuffer, suffix);
    FatalError(MessageBuffer);
}

void AbortRun() {
    ProgramExitCode = ExitFailed;
    Unwind(RunAborted);
}
