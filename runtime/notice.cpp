// A box that only tells, or its console line when nobody is there to read it.
#include "runtime/notice.h"
#include "runtime/console_line.h"
#include "runtime/message_box.h"
#include "runtime/program_state.h"

void ShowNotice(const char* text, unsigned type) {
    if (AutoMode)
        WriteConsoleLine(text);
    else
        ShowMessageBox(text, type);
}
