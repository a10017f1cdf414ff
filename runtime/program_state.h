// Process-wide state that start-up makes and every subsystem reads.
#pragma once
#include <windows.h>

inline constexpr char ProgramCaption[] = "Kelvor Self-Extractor";  // one copy in the program
constexpr unsigned MessageBufferSize = 500;
constexpr unsigned OwnPathSize = 261;

extern HINSTANCE ProgramInstance;
extern HWND MainWindow;        // owner of every box once the dialog exists
extern HFONT DbcsFont;         // the dialogs' font on double-byte code pages; null otherwise
extern HCURSOR WaitCursor, ArrowCursor;
// The program's own file as the system names it, in UTF-16: it and its volumes are opened only
// through the wide calls, so that no code page's best fit can make it another file's path.
extern wchar_t OwnPath[OwnPathSize];
// The same for showing, in the ANSI code page: '?' where the code page lacks a character.
extern char ShownOwnPath[OwnPathSize];
extern char* MessageBuffer;        // MessageBufferSize bytes for formatted messages
extern bool OverwriteWithoutPrompt;
extern bool AutoMode;  // unattended: from the record's flags, then the command line
extern bool Windows4OrLater;

// What the process ends with, for a caller that sees nothing else: whether the files were unzipped.
enum ExitCode : int { ExitUnzipped = 0, ExitFailed = 1, ExitCancelled = 2 };
// The last Unzip command's outcome, or of the failure that ends the program; cancelled until then.
extern ExitCode ProgramExitCode;

// The shell's folder browser, looked up at run time; any of them may be null.
struct ShellEntryPoints {
    HMODULE Module;
    FARPROC BrowseForFolder, GetMalloc, GetPathFromIDList;
};
extern ShellEntryPoints ShellModule;
