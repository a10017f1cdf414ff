// Naming, splitting and quoting for the program an image runs after unzipping.
#include "engine/program_command.h"
#include <cstring>
#include "engine/entry_name.h"

namespace {

constexpr char FolderPlaceholder[] = "{folder}";
constexpr size_t PlaceholderLength = sizeof FolderPlaceholder - 1;

bool EndsWithExtension(const char* name, size_t length, const char* extension) {
    if (length < 4) return false;
    for (size_t i = 0; i < 4; i++)
        if (UpperAscii(name[length - 4 + i]) != extension[i]) return false;
    return true;
}

// A bounded line; one that does not fit is refused whole.
struct LineWriter {
    char* Text;
    size_t Size, Length;
    bool Overflow;

    void Add(const char* text, size_t count) {
        if (Overflow || Length + count >= Size) {
            Overflow = true;
            return;
        }
        std::memcpy(Text + Length, text, count);
        Length += count;
        Text[Length] = '\0';
    }
    void Add(const char* text) { Add(text, std::strlen(text)); }
};

bool IsFullPath(const char* path) { return (path[0] && path[1] == ':') || (path[0] == '\\' && path[1] == '\\'); }

// cmd.exe would read these as its own, even in a path; Windows allows them in names.
bool NeedsQuotes(const char* path) { return std::strpbrk(path, " \t&|<>^(),;=") != nullptr; }

}  // namespace

ProgramKind KindOfProgram(const char* name) {
    const size_t length = std::strlen(name);
    if (EndsWithExtension(name, length, ".EXE")) return ProgramKind::Direct;
    if (EndsWithExtension(name, length, ".CMD") || EndsWithExtension(name, length, ".BAT"))
        return ProgramKind::Script;
    if (EndsWithExtension(name, length, ".MSI")) return ProgramKind::Installer;
    return ProgramKind::Unknown;
}

const char* SplitRunCommand(const char* command, char* name, size_t size) {
    const bool quoted = *command == '"';
    const char* p = quoted ? command + 1 : command;
    size_t length = 0;
    while (p[length] && p[length] != (quoted ? '"' : ' ')) length++;
    if (length == 0 || length >= size) return nullptr;
    std::memcpy(name, p, length);
    name[length] = '\0';
    p += length;
    if (quoted && *p == '"') p++;
    while (*p == ' ') p++;
    return p;
}

bool ScriptLineExpands(const char* name, const char* arguments, const char* folder) {
    return std::strchr(name, '%') || std::strchr(arguments, '%') ||
           (std::strstr(arguments, FolderPlaceholder) && std::strchr(folder, '%'));
}

bool ComposeCommandLine(ProgramKind kind, const char* program, const char* arguments, const char* folder, char* line,
                        size_t size) {
    LineWriter out{line, size, 0, size == 0};
    switch (kind) {
        case ProgramKind::Unknown: return false;
        case ProgramKind::Direct: out.Add("\""); break;
        // /s: cmd takes everything between the outer quotes as it stands; /v:off: a '!' is no
        // variable even where the user's settings turn delayed expansion on.
        case ProgramKind::Script:
            out.Add("cmd.exe /d /v:off /s /c \"\"");
            if (!IsFullPath(program)) out.Add(".\\");
            break;
        case ProgramKind::Installer: out.Add("msiexec.exe /i \""); break;
    }
    out.Add(program);
    out.Add("\"");
    if (*arguments) out.Add(" ");
    const bool quote = NeedsQuotes(folder);
    for (const char* p = arguments; *p;) {
        if (std::strncmp(p, FolderPlaceholder, PlaceholderLength) == 0) {
            if (quote) out.Add("\"");
            out.Add(folder);
            if (quote) out.Add("\"");
            p += PlaceholderLength;
        } else {
            out.Add(p++, 1);
        }
    }
    if (kind == ProgramKind::Script) out.Add("\"");
    return !out.Overflow;
}
