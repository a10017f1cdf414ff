// Storage of the process-wide state.
#include "startup/program_state.h"

HWND MainWindow;
HCURSOR WaitCursor, ArrowCursor;
char OwnPath[OwnPathSize];
char* MessageBuffer;
bool OverwriteWithoutPrompt;
