// A box that only tells, or its console line when nobody is there to read it.
#include "startup/runtime/notice.h"
#include "startup/runtime/console_line.h"
#include "startup/runtime/message_box.h"
#include "startup/runtime/program_state.h"

void ShowNotice(const char* text, unsigned type) {
    if (AutoMode)
        WriteConsoleLine(text);
    else
        ShowMessageBox(text, type);
}
