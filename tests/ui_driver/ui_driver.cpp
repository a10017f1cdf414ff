// Finding and operating another process's windows.
#include "tests/ui_driver/ui_driver.h"
#include <vector>

namespace {

constexpr int BoxTextId = 0xFFFF;

struct Search {
    DWORD ProcessId;
    int ControlId;        // or 0, and then
    const char* Title;    // the window's title
    HWND Found;
};

bool Matches(HWND window, const Search& search) {
    if (search.ControlId) return GetDlgItem(window, search.ControlId) != nullptr;
    char title[512] = "";
    GetWindowTextA(window, title, sizeof title);
    return lstrcmpA(title, search.Title) == 0;
}

BOOL CALLBACK Visit(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->ProcessId || !IsWindowVisible(window) || !Matches(window, *search)) return TRUE;
    search->Found = window;
    return FALSE;
}

}  // namespace

HANDLE DrivenProgram::OpenConsoleFile() {
    char folder[MAX_PATH], path[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    GetTempFileNameA(folder, "kvc", 0, path);
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    console_ = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (console_ == INVALID_HANDLE_VALUE) console_ = nullptr;
    return console_;
}

// A loaded machine's Wine now and then fails to start a process that starts the next moment;
// each failure goes into the transcript, and three in a row fail the start.
bool DrivenProgram::Launched(const std::function<BOOL()>& create) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (create()) return true;
        transcript_ += "could not start the program: error " + std::to_string(GetLastError()) + "\n";
        Sleep(1000);
    }
    return false;
}

bool DrivenProgram::Start(const std::string& commandLine) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = OpenConsoleFile();
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    return Launched([&] {
        return CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process_);
    });
}

bool DrivenProgram::Start(const std::wstring& commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = OpenConsoleFile();
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    return Launched([&] {
        return CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process_);
    });
}

std::vector<std::string> DrivenProgram::ConsoleLines() const {
    std::vector<std::string> lines;
    if (!console_) return lines;
    std::string text;
    char block[4096];
    DWORD got = 0;
    SetFilePointer(console_, 0, nullptr, FILE_BEGIN);
    while (ReadFile(console_, block, sizeof block, &got, nullptr) && got) text.append(block, got);
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

DrivenProgram::~DrivenProgram() {
    if (console_) CloseHandle(console_);
    if (!process_.hProcess) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

HWND DrivenProgram::Find(int controlId, const char* title, DWORD milliseconds) const {
    for (DWORD waited = 0; waited <= milliseconds; waited += 50) {
        Search search{process_.dwProcessId, controlId, title, nullptr};
        EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
        if (search.Found) {
            Sleep(100);  // let it finish showing before it is operated
            return search.Found;
        }
        Sleep(50);
    }
    return nullptr;
}

HWND DrivenProgram::WaitForBox(DWORD milliseconds) const { return Find(BoxTextId, nullptr, milliseconds); }

HWND DrivenProgram::WaitForDialogWith(int controlId, DWORD milliseconds) const {
    return Find(controlId, nullptr, milliseconds);
}

HWND DrivenProgram::WaitForWindowTitled(const std::string& title, DWORD milliseconds) const {
    return Find(0, title.c_str(), milliseconds);
}

long DrivenProgram::WaitForExit(DWORD milliseconds) {
    if (WaitForSingleObject(process_.hProcess, milliseconds) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<long>(code);
}

bool DrivenProgram::Answer(const std::string& text, int button, const std::function<void()>& before) {
    HWND box = WaitForBox();
    if (!box) {
        transcript_ += "no box; expected \"" + text + "\"\n";
        return false;
    }
    const std::string shown = ControlText(box, BoxTextId);
    const bool expected = shown == text;
    transcript_ += "box \"" + shown + "\" -> " + (expected ? std::to_string(button) : "left up") + "\n";
    if (!expected) return false;
    if (before) before();
    Press(box, button);
    // The next box must not be this one on its way out.
    for (int waited = 0; waited < 5000 && IsWindow(box) && IsWindowVisible(box); waited += 20) Sleep(20);
    return true;
}

std::string ControlText(HWND window, int id) {
    char text[2048] = "";
    GetDlgItemTextA(window, id, text, sizeof text);
    return text;
}

std::string WindowText(HWND window) {
    char text[512] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

void TypeText(HWND window, int id, const std::string& text) { SetDlgItemTextA(window, id, text.c_str()); }

void Press(HWND window, int id) { SendMessageA(GetDlgItem(window, id), BM_CLICK, 0, 0); }

void ClickOn(HWND window) {
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}
