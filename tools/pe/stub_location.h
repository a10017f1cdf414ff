// The stubs that come with sfxbuild: which file holds each kind, and how to get it when missing.
#pragma once
#include <string>

struct StubPlace {
    std::string Path;
    std::string Remedy;  // how to get the file when it is missing
};

// The stub for --arch 32 or 64 of the program at programPath: PREFIX/lib/kelvor-sfx/ for
// PREFIX/bin/sfxbuild, or the Windows tree's own when the program is the host tree's.
StubPlace BuiltInStub(const std::string& programPath, int arch);

// Sets path to the running program's stub for --arch 32 or 64; returns "" or, with path the
// file it looked for, why that is missing and how to get it.
std::string FindBuiltInStub(int arch, std::string& path);
