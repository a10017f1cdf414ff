// An archive's model checked against what the stub can extract.
#pragma once
#include <string>
#include "tools/zip/zip_reader.h"

// Checks the model ReadZipArchive made of zip, or returns why the stub could not extract it,
// naming the entry at fault. Then, in a whole archive, entries whose Unicode Path field makes ZIP
// tools list different names are rewritten to one name (AgreeOnNames); in a set's last volume,
// whose headers the builder does not write, they are refused (CheckNamesAgree).
std::string CheckZipArchive(ZipArchive& archive, const ByteSource& zip);

// ReadZipArchive of a whole archive, then CheckZipArchive.
std::string ParseZipArchive(const ByteSource& zip, ZipArchive& archive);

// The name the stub unzips the entry under: its bytes, UTF-8 where the headers say so.
std::string UnzippedName(const ZipEntry& entry);
