// Composing the full archiver's command line from its registered open command.
#include <cstring>
#include "image/sfx_config.h"
#include "ui/full_archiver.h"

void ComposeArchiverCommand(const char* value, const char* ownPath, uint32_t flags, char* out) {
    std::strncpy(out, value, RegistryValueSize - 1);
    out[RegistryValueSize - 1] = '\0';
    char* blank = std::strchr(out, ' ');
    char* at = blank ? blank + 1 : out + std::strlen(out);
    if (!blank) *at++ = ' ';
    *at++ = '"';
    std::strcpy(at, ownPath);
    at += std::strlen(ownPath);
    // Spanned .ZIP volumes: the archiver is to open the set, not the program.
    if ((flags & SfxSpanned) && !(flags & SfxSpannedVolumesExe) && at - 3 > out) std::memcpy(at - 3, "zip", 3);
    std::strcpy(at, "\"");
}
