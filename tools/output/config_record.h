// Finding the stub's configuration record and writing its fields into an image.
#pragma once
#include <string>
#include "records/sfx_config.h"
#include "tools/io/byte_order.h"

// The record's signature, the key the stub itself searches for.
extern const unsigned char RecordSignature[8];

// Sets offset to the one place the signature occurs, or says why there is no such place.
std::string FindConfigRecord(const Bytes& stub, size_t& offset);

// Writes every field after the signature, little-endian, reserved bytes zero.
void WriteConfigRecord(Bytes& image, size_t offset, const SfxConfigRecord& record);
