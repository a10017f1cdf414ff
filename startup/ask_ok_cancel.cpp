// The OK/Cancel question of the disk request.
#include <windows.h>
#include "startup/message_box.h"

bool AskOkCancel(const char* text) { return ShowMessageBox(text, MB_OKCANCEL) == IDOK; }
