// What the builder reads of a file through any links: its kind, size, time and identity.
#pragma once
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

struct FileFacts {
    bool Folder, Regular;
    uint64_t Size;
    std::time_t Modified;
    uint64_t Device, Index;  // together unique to the file while it exists
};

// Whether path itself is a link; on Windows any reparse point (symbolic link, junction) is one.
bool IsLink(const std::filesystem::path& path, const std::filesystem::file_status& status);

// The facts of what path names, its links followed; returns "" or the system's reason.
std::string ReadFileFacts(const std::filesystem::path& path, FileFacts& facts);
