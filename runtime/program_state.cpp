// Storage of the process-wide state.
#include "runtime/program_state.h"

HINSTANCE ProgramInstance;
HWND MainWindow;
HFONT DbcsFont;
HCURSOR WaitCursor, ArrowCursor;
wchar_t OwnPath[OwnPathSize];
char ShownOwnPath[OwnPathSize];
char* MessageBuffer;
bool OverwriteWithoutPrompt;
bool AutoMode;
bool Windows4OrLater;
// Cancelled until an Unzip command or a fatal failure sets it, so a process closed before either
// ends with 2.
ExitCode ProgramExitCode = ExitCancelled;
ShellEntryPoints ShellModule;
