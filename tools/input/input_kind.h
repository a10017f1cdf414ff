// What one file given alone is: a ZIP archive to append, with any bytes after its end to drop,
// or a file to pack.
#pragma once
#include <cstdint>
#include <string>
#include "tools/io/byte_stream.h"

struct InputKind {
    bool Archive;          // else a file to pack
    uint64_t ArchiveSize;  // of an archive: up to the end of its end record's comment
};

// Fills kind, or returns why the file looks like a ZIP archive that cannot be read as one: it
// starts with a local header but holds no end record, cut short or damaged.
std::string FindInputKind(const ByteSource& input, InputKind& kind);
