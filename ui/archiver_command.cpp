// Finding the full archiver's program in its registered open command and composing its command line.
#include <cstring>
#include "records/sfx_config.h"
#include "ui/full_archiver.h"

namespace {

// A path from a drive's root or a share's: what it names does not depend on the current folder.
bool IsFullPath(const char* path) {
    auto separator = [](char c) { return c == '\\' || c == '/'; };
    return (path[0] && path[1] == ':' && separator(path[2])) || (separator(path[0]) && separator(path[1]));
}

bool NamesArchiver(const char* value, std::size_t length, bool (*isFile)(const char*), char* program) {
    std::memcpy(program, value, length);
    program[length] = '\0';
    return IsFullPath(program) && isFile(program);
}

// Copies text to at with its terminator; returns where the terminator went.
char* Append(char* at, const char* text) {
    const std::size_t length = std::strlen(text);
    std::memcpy(at, text, length + 1);
    return at + length;
}

}  // namespace

bool FindArchiverProgram(const char* value, bool (*isFile)(const char*), char* program) {
    if (*value == '"') {
        const char* close = std::strchr(value + 1, '"');
        return NamesArchiver(value + 1, close ? close - value - 1 : std::strlen(value + 1), isFile, program);
    }
    // Unquoted, a blank may be part of the path or end it.
    for (std::size_t length = std::strlen(value); length; --length) {
        const bool wordEnds = value[length - 1] != ' ' && (value[length] == ' ' || value[length] == '\0');
        if (wordEnds && NamesArchiver(value, length, isFile, program)) return true;
    }
    return false;
}

void ComposeArchiverCommand(const char* program, const char* ownPath, uint32_t flags, char* out) {
    const bool quoted = std::strchr(program, ' ') != nullptr;
    char* at = out;
    if (quoted) *at++ = '"';
    at = Append(at, program);
    if (quoted) *at++ = '"';
    *at++ = ' ';
    *at++ = '"';
    at = Append(at, ownPath);
    // Spanned .ZIP volumes: the archiver is to open the set, not the program.
    if ((flags & SfxSpanned) && !(flags & SfxSpannedVolumesExe) && at - 3 > out) std::memcpy(at - 3, "zip", 3);
    Append(at, "\"");
}
