// What an image is to be: its strings, flags, image CRC and resources, as the command line gives them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "tools/pe/icon_file.h"
#include "tools/pe/version_info.h"

// Where ImageCrc starts: none at all, offset 0, or after the NT headers (with SfxCrcAfterHeaders).
enum class CrcCoverage { None, Whole, AfterHeaders };

// What the image's resources are to say; nothing asked: the stub's resources as they are.
struct ResourceSettings {
    std::string IconPath;         // --icon, which the caller reads into Icon
    std::vector<IconImage> Icon;  // the program's icon; empty: the stub's, if any
    VersionInfo Version;          // no strings: the stub's version information, if any
    bool Admin = false;           // the manifest asks for requireAdministrator
};

struct SfxSettings {
    std::string Folder;   // strings block string 1
    std::string Run;      // string 2: "PROGRAM [ARGUMENTS]" to start after unzipping, with SfxRunAfterUnzip
    std::string Prompt;   // string 3
    std::string Caption;  // string 4
    std::string Info;     // string 5
    uint32_t Flags = 0;   // SfxFlags; the builder adds the CRC and encryption bits itself
    // Code signing rewrites two fields of the NT headers: an image CRC over them would refuse a signed image.
    CrcCoverage Crc = CrcCoverage::AfterHeaders;
    ResourceSettings Resources;
};
