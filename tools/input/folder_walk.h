// The files and folders to pack: found under the paths given, checked and named as stored.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include "tools/input/dos_time.h"

// What a symbolic link met inside a folder becomes. The image holds only files and folders.
enum class LinkMode { Refuse, Follow, Skip };

struct WalkSettings {
    LinkMode Links = LinkMode::Follow;
    // Seconds since 1970 UTC: later times become this one, and every time is stored as UTC,
    // so that the archive does not depend on when or in which time zone it is made.
    std::optional<int64_t> SourceDate;
};

struct PackItem {
    std::string Name;  // as stored: relative, '/' separators, a folder's ending in '/'
    std::filesystem::path Source;
    bool Folder;
    uint64_t Size;
    DosDateTime Time;  // as stored
};

// One folder packs its contents; several paths, or one file, pack each under its own name.
// Paths given are followed when they are links, whatever settings.Links says. Fills items in
// byte order of their names (a folder before its contents), or returns "PATH: why" for the first
// path the stub could not take or the builder cannot read, or one line naming every link refused.
std::string WalkInputs(const std::vector<std::string>& inputs, const WalkSettings& settings,
                       std::vector<PackItem>& items);
