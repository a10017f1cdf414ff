// CurrentName and other shown names, converted from UTF-16 without best-fit look-alikes.
#include "engine/display_name.h"
#include <windows.h>
#include "engine/entry_name.h"

char CurrentName[EntryPathSize];

namespace {

// Best fit would show U+FF0F as '/', so a name would read as another path. A system whose
// ANSI code page is UTF-8 holds every character and takes neither the flag nor a default.
int ToAnsi(const wchar_t* text, char* out, int size, const char* missing, BOOL* lossy) {
    const bool utf8 = GetACP() == CP_UTF8;
    return WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, text, -1, out, size, utf8 ? nullptr : missing,
                               utf8 ? nullptr : lossy);
}

int ToAnsi(const wchar_t* text, char* out, int size) { return ToAnsi(text, out, size, "?", nullptr); }

bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

void ShowableName(const wchar_t* path, char* out, int size) {
    if (ToAnsi(path, out, size)) return;
    // Too long: the end names the file, so the start gives way, a whole character at a time.
    for (const wchar_t* from = path + 1; *from; from++) {
        if (IsLowSurrogate(*from)) continue;
        if (ToAnsi(from, out + 3, size - 3)) {
            CopyMemory(out, "...", 3);
            return;
        }
    }
    out[0] = '\0';
}

bool ExactAnsi(const wchar_t* text, char* out, int size) {
    BOOL lossy = FALSE;
    return ToAnsi(text, out, size, nullptr, &lossy) && !lossy;
}

const char* ShownFileName(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; p = CharNextA(p))
        if (p > path && IsPathSeparator(*p)) name = p + 1;
    return name;
}

void SetCurrentName(const char* path) { lstrcpyA(CurrentName, path); }
void SetCurrentName(const wchar_t* path) { ShowableName(path, CurrentName, EntryPathSize); }
