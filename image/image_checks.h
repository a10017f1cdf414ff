// The start-up checks that the program's own file is whole and unchanged.
#pragma once
#include <cstdint>

// CRC-32 over the covered bytes of the file, up to length, with the record's ImageCrc
// field as zero; the record is found by its key. Returns only when the CRC is expected.
void VerifyImageCrc(uint32_t length, uint32_t expected, const unsigned char* key);

// The end record's signature must stand at EndRecordOffset; message 39 otherwise.
void CheckEndRecord();

// Whether the PE header's entry point in the file is the one the builder recorded.
bool CheckEntryPoint();
