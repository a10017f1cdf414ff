// The files and folders to pack: found under the paths given, checked and named as stored.
#pragma once
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

struct PackItem {
    std::string Name;  // as stored: relative, '/' separators, a folder's ending in '/'
    std::filesystem::path Source;
    bool Folder;
    uint64_t Size;
    std::time_t Modified;
};

// One folder packs its contents; several paths, or one file, pack each under its own name.
// Fills items in byte order of their names (a folder before its contents), or returns
// "PATH: why" for the first path the stub could not take or the builder cannot read.
std::string WalkInputs(const std::vector<std::string>& inputs, std::vector<PackItem>& items);
