// Set file paths from the output path, and volume labels from disk numbers.
#include "tools/output/set_layout.h"
#include <cstdio>

namespace {

// Index just past the last forward or backward slash, so either separator ends the folder part; 0
// when there is none, so the whole path is the name.
size_t NameStart(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? 0 : separator + 1;
}

}  // namespace

// Keeps the folder part with its separator: out SETUP.EXE with no folder and disk 3 gives the
// relative path disk3.
std::string DiskFolder(const std::string& outPath, uint16_t disk) {
    return outPath.substr(0, NameStart(outPath)) + "disk" + std::to_string(disk);
}

// Only a dot after the last separator ends the base name: out "a.b/SETUP" with disk 2 and ".ZIP"
// gives "a.b/disk2/SETUP.ZIP", because that dot lies in the folder.
std::string DiskFilePath(const std::string& outPath, uint16_t disk, const std::string& extension) {
    const size_t start = NameStart(outPath);
    const size_t dot = outPath.rfind('.');
    const size_t end = dot != std::string::npos && dot > start ? dot : outPath.size();
    return DiskFolder(outPath, disk) + "/" + outPath.substr(start, end - start) + extension;
}

std::string VolumeLabel(uint16_t disk) {
    char label[16];
    // The field pads 1 to 001, and numbers above 999 print in full; 16 bytes hold the label with
    // any 16-bit number and its terminator.
    std::snprintf(label, sizeof label, "PKBACK# %03u", static_cast<unsigned>(disk));
    return label;
}
