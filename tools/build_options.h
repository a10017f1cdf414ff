// What a build is asked for: the image settings and the command line that carries them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "tools/folder_walk.h"
#include "tools/icon_file.h"
#include "tools/version_info.h"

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

struct CommandLine {
    std::string StubPath, OutPath;  // StubPath empty: the built-in stub that Arch names
    int Arch = 0;                     // --arch 32 or 64; 0: not given, 32
    // One ZIP archive to append, or the files and folders to pack into one.
    std::vector<std::string> Inputs;
    SfxSettings Settings;
    std::optional<int> Level;  // deflate level when packing, 0 (stored) to 9; not given: 6
    std::string Password;  // encrypts what is packed; empty: none
    WalkSettings Walk;     // links, and the time of a reproducible archive
    uint32_t VolumeSize = 0;  // 0: one image; else a spanned set with volumes of at most this size
    bool ExeVolumes = false;
    bool SetProgram = false;  // only disk 1's program; the archive is the last volume of a set
    bool AsFile = false;      // the one file given is packed, even when it is a ZIP archive
    bool Quiet = false;  // no progress shown
    bool Help = false;
    bool Version = false;
};

// Fills line from the arguments after the program name, and the environment's SOURCE_DATE_EPOCH
// unless --mtime is given; returns "" or the one-line error.
std::string ParseCommandLine(const std::vector<std::string>& args, CommandLine& line);

const char* HelpText();
// "sfxbuild VERSION" and a line break.
const char* VersionText();
