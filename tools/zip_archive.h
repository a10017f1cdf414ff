// An archive read into the model and checked against what the stub can extract.
#pragma once
#include <string>
#include "tools/zip_reader.h"

// Fills archive, or returns why the stub could not extract it, naming the entry at fault.
// Entries whose Unicode Path field makes ZIP tools list different names come out rewritten
// (AgreeOnNames).
std::string ParseZipArchive(const ByteSource& zip, ZipArchive& archive);

// The name the stub unzips the entry under: its bytes, UTF-8 where the headers say so.
std::string UnzippedName(const ZipEntry& entry);

// Fills archive from the central directory of a set split by another tool, given its last
// volume (see ZipSource::LastVolume); sets disks to the set's number of volumes. Refuses an
// entry whose Unicode Path field makes ZIP tools list different names (CheckNamesAgree).
std::string ParseSetDirectory(const ByteSource& lastVolume, ZipArchive& archive, uint16_t& disks);
