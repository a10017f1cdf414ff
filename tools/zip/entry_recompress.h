// Entries in a compression method the stub cannot read: decompressed on the host and deflated again.
#pragma once
#include <string>
#include "tools/io/byte_stream.h"
#include "tools/zip/zip_reader.h"

// "BZip2" and the like for the methods ZIP writers use, "unknown" for the rest.
const char* MethodName(uint16_t method);

// Decompresses an unencrypted entry's data in zip chunk by chunk, checks it against the entry's
// CRC and size, and writes it to the end of out deflated at level 6, or stored when that does not
// shrink it. Returns "" or why not, without the entry's name; sets method to 8 or 0. A failed
// read or write is left in zip's file or out.
std::string RecompressEntry(const ZipEntry& entry, const ByteSource& zip, uint16_t& method, ByteSink out);
