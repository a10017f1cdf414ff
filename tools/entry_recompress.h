// Entries in a compression method the stub cannot read: decompressed on the host and deflated again.
#pragma once
#include <string>
#include "tools/zip_reader.h"

// "BZip2" and the like for the methods ZIP writers use, "unknown" for the rest.
const char* MethodName(uint16_t method);

// Decompresses an unencrypted entry's data in zip, checks it against the entry's CRC and size,
// and into data deflates it at level 6, or stores it when that does not shrink it. Returns "" or
// why not, without the entry's name; sets method to 8 or 0.
std::string RecompressEntry(const ZipEntry& entry, const Bytes& zip, uint16_t& method, Bytes& data);
