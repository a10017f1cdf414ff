// An archive read into the model and checked against what the stub can extract.
#pragma once
#include <string>
#include "tools/zip_reader.h"

// Fills archive, or returns why the stub could not extract it, naming the entry at fault.
std::string ParseZipArchive(const ByteSource& zip, ZipArchive& archive);

// Fills archive from the central directory of a set split by another tool, given its last
// volume (see ZipSource::LastVolume); sets disks to the set's number of volumes.
std::string ParseSetDirectory(const ByteSource& lastVolume, ZipArchive& archive, uint16_t& disks);
