// Archives that hide an entry from ZIP tools: each lists "readme.txt" and one more entry,
// and holds a whole archive of "hidden.txt" where the tools see only entry data.
#pragma once
#include <string>
#include <vector>
#include "tests/engine_support/zip_writer.h"

// "listed.txt" deflated; its stream ends early and the hidden archive stands 32 KB into the
// rest of its data, where the reader has not yet read when the stream ends.
Bytes StreamEndingEarly();

// The folder entry "docs/", stored, whose data is the hidden archive.
Bytes FolderWithData();

// Each of the above with what its run must write: the listed entries alone.
struct HiddenEntryCase {
    const char* Name;
    Bytes Zip;
    std::vector<std::string> Written;  // as ListTree gives them
};
std::vector<HiddenEntryCase> HiddenEntryCases();

// Archives whose local headers say other than their central directory, which ZIP tools list:
// each lists "readme.txt" and would make a walk of the local headers write something else.
struct DisagreeingCase {
    const char* Name;
    Bytes Zip;
};
std::vector<DisagreeingCase> DisagreeingArchives();
