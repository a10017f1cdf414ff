// The memory the walk fuzzer's platform doubles serve: one archive, a file system, the boxes.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct WalkWorld {
    std::vector<unsigned char> Archive;  // open as handle 1
    uint64_t Position = 0;
    bool DoubleByte = false;             // lead bytes of code page 932
    std::set<uint64_t> Listed;           // local header offsets the central directory names
    bool CheckListed = false;            // whether a written entry must be among them
    std::set<std::string> Folders;       // full paths, upper case, no trailing separator
    std::map<std::string, uint64_t> Files;  // full path, upper case: bytes written
    std::map<int, std::string> Open;     // written files' handles
    int NextHandle = 2;
    unsigned Questions = 0;              // overwrite questions answered, Yes and No in turn
    uint64_t SignatureAt = UINT64_MAX;   // where the last local-header signature was read
    uint64_t EntryAt = UINT64_MAX;       // the local header of the entry being processed
    uint32_t LastError = 0;
};
extern WalkWorld World;

constexpr int ArchiveHandle = 1;
constexpr char TargetRoot[] = "C:\\T";

// Empties the file system but for C:\ and the target folder, and serves archive from its start.
void ResetWorld(const std::vector<unsigned char>& archive);
