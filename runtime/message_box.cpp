// The program's message boxes: MessageBoxA with the caption and the main dialog as owner.
#include "runtime/message_box.h"
#include <windows.h>
#include "runtime/program_state.h"

int ShowMessageBox(const char* text, unsigned type) { return MessageBoxA(MainWindow, text, ProgramCaption, type); }
