// A ZIP archive packed from files and folders: deflated or stored, optionally encrypted, each
// file read and written in chunks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "tools/io/byte_stream.h"
#include "tools/input/folder_walk.h"

struct PackSettings {
    int Level = 6;         // deflate level, 1 to 9; 0 stores every file
    std::string Password;  // empty: no encryption
};

// Writes the archive of items, in their order, to the empty sink zip, or returns "PATH: why" for
// a file that could not be read, why the archive would need ZIP64, or the write that failed.
std::string PackItems(const std::vector<PackItem>& items, const PackSettings& settings, ByteSink zip);
