// Command-line options: finding the arguments, "-info", AUTO and NOAUTO.
#include "startup/parse_options.h"
#include <cstring>
#include "engine/target_path.h"
#include "image/message_table.h"

bool AutoMode;

const char* ArgumentString(const char* commandLine) {
    if (!*commandLine) return commandLine;
    const char end = *commandLine == '"' ? '"' : ' ';
    const char* p = commandLine + 1;
    while (*p && *p != end) p++;
    return *p ? p + 1 : p;
}

bool HasInfoOption(const char* arguments) { return std::strstr(arguments, "-info") != nullptr; }

void ParseOptions(char* arguments) {
    const char* const autoWord = MessageText(MsgAuto);
    const char* const noAutoWord = MessageText(MsgNoAuto);
    char* p = arguments;
    while (*p && *p != '-' && *p != '/') p++;
    if (!*p) return;
    p++;
    if (std::strlen(p) < std::strlen(autoWord)) return;
    for (char* q = p; *q && *q != ' '; q++) *q = static_cast<char>(*q & ~0x20);
    if (std::strncmp(p, noAutoWord, std::strlen(noAutoWord)) == 0) {
        AutoMode = false;
        return;
    }
    if (std::strncmp(p, autoWord, std::strlen(autoWord)) != 0) return;
    AutoMode = true;
    p += std::strlen(autoWord);
    while (*p == ' ') p++;
    if (!*p) return;
    const bool quoted = *p == '"';
    if (quoted) p++;
    std::strncpy(TargetFolder, p, TargetFolderSize - 1);
    TargetFolder[TargetFolderSize - 1] = '\0';
    if (quoted)
        if (char* close = std::strchr(TargetFolder, '"')) *close = '\0';
}
