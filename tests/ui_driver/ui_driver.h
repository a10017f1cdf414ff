// Drives another process's windows under Wine: finds its boxes and dialogs, reads their
// texts, types into edit boxes and presses buttons, the way a user would.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

class DrivenProgram {
public:
    // Starts the command line, its standard output and error going to a file of the driver's;
    // false when it could not be started.
    bool Start(const std::string& commandLine);
    // The same for a command line the ANSI code page cannot hold.
    bool Start(const std::wstring& commandLine);
    ~DrivenProgram();

    // The first visible top-level window of the program that is a message box (it has the
    // text control 0xFFFF), or that has the given control; null when none appeared in time.
    HWND WaitForBox(DWORD milliseconds = 10000) const;
    HWND WaitForDialogWith(int controlId, DWORD milliseconds = 10000) const;
    // The first visible top-level window of the program with that title.
    HWND WaitForWindowTitled(const std::string& title, DWORD milliseconds = 10000) const;

    // The program's exit code, or -1 when it did not end within the time.
    long WaitForExit(DWORD milliseconds = 10000);

    // Waits for the next box, records it, and presses button when its text is the one
    // expected, after doing what the user would do first; false (box left up) when no box
    // came or its text differs.
    bool Answer(const std::string& text, int button, const std::function<void()>& before = nullptr);
    // Every box seen, with its answer, one line each: says where a script went astray.
    const std::string& Transcript() const { return transcript_; }
    // The lines the program wrote to its standard error so far, without their line ends.
    std::vector<std::string> ConsoleLines() const;

private:
    HWND Find(int controlId, const char* title, DWORD milliseconds) const;
    bool Launched(const std::function<BOOL()>& create);
    // The file given to the program as its standard output and error.
    HANDLE OpenConsoleFile();
    HANDLE console_ = nullptr;
    PROCESS_INFORMATION process_{};
    std::string transcript_;
};

std::string ControlText(HWND window, int id);
std::string WindowText(HWND window);
void TypeText(HWND window, int id, const std::string& text);
void Press(HWND window, int id);
// A click on the dialog, as a user asks a run in progress to stop.
void ClickOn(HWND window);
