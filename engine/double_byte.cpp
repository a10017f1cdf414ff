// Double-byte names walked from their first byte, the only way to tell a character's second byte.
#include "engine/double_byte.h"
#include "engine/entry_name.h"

unsigned CharacterLength(const char* text, unsigned at, unsigned length, LeadBytePredicate mayLead) {
    return mayLead(static_cast<unsigned char>(text[at])) && at + 1 < length ? 2 : 1;
}

unsigned CharacterLength(const char* text, LeadBytePredicate mayLead) {
    return mayLead(static_cast<unsigned char>(text[0])) && text[1] ? 2 : 1;
}

bool IsFolderName(const char* name, unsigned length, LeadBytePredicate mayLead) {
    unsigned last = 0;
    for (unsigned at = 0; at < length; at += CharacterLength(name, at, length, mayLead)) last = at;
    return last == length - 1 && IsPathSeparator(name[last]);
}

bool AnyHighByteMayLead(unsigned char byte) { return byte >= 0x81; }
