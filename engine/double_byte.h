// Characters of a name in a code page that may hold double-byte characters, without Windows.
#pragma once

// Whether a byte may lead a double-byte character: IsDBCSLeadByte in the stub.
using LeadBytePredicate = bool (*)(unsigned char);

// Bytes in the character that starts at text[at]: 2 when its byte may lead a double-byte
// character and one follows, else 1.
unsigned CharacterLength(const char* text, unsigned at, unsigned length, LeadBytePredicate mayLead);
// The same in text that ends at its NUL.
unsigned CharacterLength(const char* text, LeadBytePredicate mayLead);

// Whether the name's last character, not just its last byte, is '/' or '\\': a backslash may be
// the second byte of a double-byte character, in a file's name.
bool IsFolderName(const char* name, unsigned length, LeadBytePredicate mayLead);

// IsDBCSLeadByte: the lead bytes of the system's ANSI code page, which the stub's names are in.
bool CodePageMayLead(unsigned char byte);

// Every byte from 0x81: the lead bytes of every double-byte code page lie there, and the
// builder cannot know the code page the user will unzip under.
bool AnyHighByteMayLead(unsigned char byte);
