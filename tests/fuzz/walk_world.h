// The memory the walk fuzzer's platform doubles serve: one archive, a file system, the boxes.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// A file of the world: its size and the CRC-32 of its bytes, and where they came from.
struct WalkFile {
    uint64_t Size = 0;
    uint32_t Crc = 0;
    bool Old = false;                 // the file the run found, as it was
    uint64_t WrittenBy = UINT64_MAX;  // the local header of the entry that created or emptied it
};

struct WalkWorld {
    std::vector<unsigned char> Archive;  // open as handle 1
    uint64_t Position = 0;
    bool DoubleByte = false;             // lead bytes of code page 932
    std::set<uint64_t> Listed;           // local header offsets the central directory names
    bool CheckListed = false;            // whether a written entry must be among them
    std::set<std::string> Folders;       // full paths, upper case, no trailing separator
    std::map<std::string, WalkFile> Files;  // full path, upper case
    std::set<std::string> Temporary;     // replacements: new files the run took a second handle to
    std::set<std::string> Doomed;        // deleted through a handle, gone when the last one closes
    std::string OldFile;                 // the file that stood in the target before the run, if any
    std::map<int, std::string> Open;     // written files' handles
    std::map<int, std::string> OpenFolders;  // held folders' handles
    int NextHandle = 2;
    unsigned Questions = 0;              // overwrite questions answered, Yes and No in turn
    uint64_t SignatureAt = UINT64_MAX;   // where the last local-header signature was read
    uint64_t EntryAt = UINT64_MAX;       // the local header of the entry being processed
    uint32_t LastError = 0;
};
extern WalkWorld World;

constexpr int ArchiveHandle = 1;
constexpr char TargetRoot[] = "C:\\T";
constexpr uint64_t OldFileSize = 9;

// The key a path has in Folders and Files: full, upper case, no trailing separator.
std::string PathKey(const std::string& path);
// The same for a path in the ANSI code page, as the narrow calls take it.
std::string AnsiPathKey(const std::string& path);
// Empties the file system but for C:\ and the target folder, and serves archive from its start.
void ResetWorld(const std::vector<unsigned char>& archive);
// Puts a file of OldFileSize bytes at name (separated by '/') under the target, with its folders.
void AddOldFile(const std::string& name);
// What must hold once a run ended, whatever its outcome: no file or folder left open, no temporary file
// left, and the old file either as it was or replaced whole by an entry whose CRC it matches.
void CheckRunEnd();
