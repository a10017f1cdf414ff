// Command-line options: finding the arguments, the run switches, "-info", AUTO and NOAUTO.
#include "startup/parse_options.h"
#include <cstring>
#include "engine/path_buffers.h"
#include "records/message_table.h"
#include "records/sfx_config.h"

namespace {

// Messages 9 and 7, for the scan made before the table exists.
constexpr char AutoWord[] = "AUTO", NoAutoWord[] = "NOAUTO";

char Upper(char c) { return static_cast<char>(c & ~0x20); }

// Whether the option word at p starts with word, its letters compared with bit 0x20 cleared up
// to the first blank.
bool WordStarts(const char* p, const char* word) {
    for (; *word; p++, word++)
        if (!*p || *p == ' ' || Upper(*p) != *word) return false;
    return true;
}

// The option word after the first '-' or '/', or null when there is none long enough.
const char* OptionWord(const char* arguments, const char* autoWord) {
    const char* p = arguments;
    while (*p && *p != '-' && *p != '/') p++;
    if (!*p) return nullptr;
    p++;
    return std::strlen(p) < std::strlen(autoWord) ? nullptr : p;
}

// The mode after the first switch's option word, given the mode before it; after AUTO, *folder
// is where the rest of the arguments, its folder, starts.
bool ModeAfterWord(const char* arguments, bool autoMode, const char* autoWord, const char* noAutoWord,
                   const char** folder) {
    const char* p = OptionWord(arguments, autoWord);
    if (!p) return autoMode;
    if (WordStarts(p, noAutoWord)) return false;
    if (!WordStarts(p, autoWord)) return autoMode;
    *folder = p + std::strlen(autoWord);
    return true;
}

bool IsSwitch(const char* p, char letter) {
    return (p[0] == '-' || p[0] == '/') && Upper(p[1]) == letter && (p[2] == ' ' || p[2] == '\0');
}

// The password after "-p": up to the closing quote when quoted, else up to a blank. Returns
// where the switch ends, or null when no password follows.
char* TakePassword(char* p, RunSwitches& switches) {
    while (*p == ' ') p++;
    const bool quoted = *p == '"';
    if (quoted) p++;
    char* end = p;
    while (*end && *end != (quoted ? '"' : ' ')) end++;
    if (end == p) return nullptr;
    switches.Password = p;
    switches.PasswordLength = static_cast<unsigned>(end - p);
    return quoted && *end ? end + 1 : end;
}

}  // namespace

const char* ArgumentString(const char* commandLine) {
    if (!*commandLine) return commandLine;
    const char end = *commandLine == '"' ? '"' : ' ';
    const char* p = commandLine + 1;
    while (*p && *p != end) p++;
    return *p ? p + 1 : p;
}

char* TakeRunSwitches(char* arguments, RunSwitches& switches) {
    char* rest = arguments;
    for (;;) {
        char* p = rest;
        while (*p == ' ') p++;
        if (IsSwitch(p, 'O')) {
            switches.Existing = ExistingFiles::Overwrite;
            rest = p + 2;
        } else if (IsSwitch(p, 'N')) {
            switches.Existing = ExistingFiles::Keep;
            rest = p + 2;
        } else if (IsSwitch(p, 'P')) {
            char* end = TakePassword(p + 2, switches);
            if (!end) return rest;
            rest = end;
        } else {
            return rest;
        }
    }
}

bool OverwritesExisting(ExistingFiles choice, uint32_t flags) {
    switch (choice) {
        case ExistingFiles::Overwrite: return true;
        case ExistingFiles::Keep: return false;
        case ExistingFiles::AsBuilt: break;
    }
    return (flags & SfxOverwriteWithoutPrompt) && !(flags & SfxKeepExisting);
}

bool HasInfoOption(const char* arguments) { return std::strstr(arguments, "-info") != nullptr; }

bool ParseOptions(const char* arguments, bool autoMode) {
    const char* p = nullptr;
    const bool mode = ModeAfterWord(arguments, autoMode, MessageText(MsgAuto), MessageText(MsgNoAuto), &p);
    if (!p) return mode;
    while (*p == ' ') p++;
    if (!*p) return true;
    const bool quoted = *p == '"';
    if (quoted) p++;
    std::strncpy(TargetFolder, p, TargetFolderSize - 1);
    TargetFolder[TargetFolderSize - 1] = '\0';
    if (quoted)
        if (char* close = std::strchr(TargetFolder, '"')) *close = '\0';
    return true;
}

bool UnattendedByArguments(const char* arguments, bool autoMode) {
    const char* folder = nullptr;
    return ModeAfterWord(arguments, autoMode, AutoWord, NoAutoWord, &folder);
}
