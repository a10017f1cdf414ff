// Unpacking a compressed block of the program's own data into memory.
#pragma once

// Decodes packedSize bytes at packed into target, writing nothing past capacity bytes; no
// file, CRC or progress is touched. The archive is read from its file again afterwards.
void UnpackToMemory(const unsigned char* packed, unsigned packedSize, unsigned char* target, unsigned capacity);
