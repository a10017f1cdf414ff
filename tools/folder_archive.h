// A ZIP archive packed from files and folders: deflated or stored, optionally encrypted.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "tools/byte_order.h"
#include "tools/folder_walk.h"

struct PackSettings {
    int Level = 6;         // deflate level, 1 to 9
    std::string Password;  // empty: no encryption
    // Called after each file with the bytes read so far and the total; may be null.
    void (*Progress)(uint64_t done, uint64_t total) = nullptr;
};

// Fills zip with items in their order, or returns "PATH: why" for a file that could not be
// read, or why the archive would need ZIP64.
std::string PackItems(const std::vector<PackItem>& items, const PackSettings& settings, Bytes& zip);
