// Command-line options: finding the arguments, "-info", AUTO and NOAUTO.
#include "startup/parse_options.h"
#include <cstring>
#include "engine/target_path.h"
#include "image/records/message_table.h"

const char* ArgumentString(const char* commandLine) {
    if (!*commandLine) return commandLine;
    const char end = *commandLine == '"' ? '"' : ' ';
    const char* p = commandLine + 1;
    while (*p && *p != end) p++;
    return *p ? p + 1 : p;
}

bool HasInfoOption(const char* arguments) { return std::strstr(arguments, "-info") != nullptr; }

bool ParseOptions(char* arguments, bool autoMode) {
    const char* const autoWord = MessageText(MsgAuto);
    const char* const noAutoWord = MessageText(MsgNoAuto);
    char* p = arguments;
    while (*p && *p != '-' && *p != '/') p++;
    if (!*p) return autoMode;
    p++;
    if (std::strlen(p) < std::strlen(autoWord)) return autoMode;
    for (char* q = p; *q && *q != ' '; q++) *q = static_cast<char>(*q & ~0x20);
    if (std::strncmp(p, noAutoWord, std::strlen(noAutoWord)) == 0) return false;
    if (std::strncmp(p, autoWord, std::strlen(autoWord)) != 0) return autoMode;
    p += std::strlen(autoWord);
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
