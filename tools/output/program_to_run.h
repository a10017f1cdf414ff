// The program an image starts after unzipping: its name in the command, checked against the archive.
#pragma once
#include <string>
#include "tools/zip/zip_reader.h"

// "" when command's program names a file entry of archive that the stub can start, else the
// one-line reason. The program is the command's first word, or its first quoted stretch.
std::string CheckProgramToRun(const ZipArchive& archive, const std::string& command);
