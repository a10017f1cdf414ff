// Process-wide state that start-up makes and every subsystem reads.
#pragma once
#include <windows.h>

constexpr char ProgramCaption[] = "Kelvor Self-Extractor";
constexpr unsigned MessageBufferSize = 500;
constexpr unsigned OwnPathSize = 261;

extern HWND MainWindow;        // owner of every box once the dialog exists
extern HCURSOR WaitCursor, ArrowCursor;
extern char OwnPath[OwnPathSize];  // the program's own file
extern char* MessageBuffer;        // MessageBufferSize bytes for formatted messages
extern bool OverwriteWithoutPrompt;
