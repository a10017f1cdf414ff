// Path-string routines; narrow strings (and wide ones where entry paths need them), separators '/' and '\\'.
#include "engine/path_text.h"
#include <cstring>
#include "engine/entry_name.h"

const char* FileNamePart(const char* path) {
    size_t length = std::strlen(path);
    for (size_t i = length; i-- > 1;)
        if (IsPathSeparator(path[i])) return path + i + 1;
    return path;
}

char* FileNamePart(char* path) { return const_cast<char*>(FileNamePart(static_cast<const char*>(path))); }

void AppendSeparator(char* path) {
    size_t length = std::strlen(path);
    if (length > 0 && IsPathSeparator(path[length - 1])) return;
    path[length] = '\\';
    path[length + 1] = '\0';
}

void AppendSeparator(wchar_t* path) {
    size_t length = 0;
    while (path[length]) length++;
    if (length == 0 || !IsPathSeparator(path[length - 1])) {
        path[length] = L'\\';
        path[length + 1] = L'\0';
    }
}

void StripTrailingBackslash(char* path) {
    size_t length = std::strlen(path);
    if (length > 2 && path[length - 1] == '\\' && path[length - 2] != '\\' && path[length - 2] != ':')
        path[length - 1] = '\0';
}
