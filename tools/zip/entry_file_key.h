// Which file on Windows an entry's name lands on, so that two entries bound for one file are found.
#pragma once
#include <string>
#include "engine/utf8_name.h"

struct EntryFile {
    std::wstring Key;  // equal for two names Windows stores as one file
    bool Folder;       // the name ends in a separator
};

// The file a name as ChooseEntryName gives it lands on: one leading separator dropped, '/' and
// '\' alike, each component without its trailing dots and blanks, in upper case. A name taken as
// UTF-8 is compared as its UTF-16, folded by Unicode's simple upper-case mapping; a name in the
// user's code page, which the builder does not know, as its bytes, folding only ASCII letters and
// never a byte that may be a double-byte character's second. Such a name with bytes past ASCII
// never matches a UTF-16 one.
EntryFile EntryFileOf(const EntryNameChoice& name);
