// Entries in a compression method the stub cannot read: decompressed on the host and deflated again.
#pragma once
#include <string>
#include "tools/byte_order.h"

// "BZip2" and the like for the methods ZIP writers use, "unknown" for the rest.
const char* MethodName(uint16_t method);

// Decompresses an unencrypted entry's data, checks it against crc and size, and deflates it
// at level 6, or stores it when that does not shrink it. Returns "" or why not, without the
// entry's name; sets method to 8 or 0.
std::string RecompressEntry(uint16_t& method, uint16_t flags, uint32_t crc, uint32_t size, Bytes& data);
