// The program's message boxes: MessageBoxA with the caption and the main dialog as owner.
#include "startup/runtime/message_box.h"
#include <windows.h>
#include "startup/runtime/program_state.h"

int ShowMessageBox(const char* text, unsigned type) { return MessageBoxA(MainWindow, text, ProgramCaption, type); }
