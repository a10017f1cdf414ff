// The command line: the settings it carries, and what to read and write.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "tools/input/folder_walk.h"
#include "tools/output/sfx_settings.h"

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
