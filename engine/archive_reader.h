// The byte source of entry data and of the program's compressed blocks.
#pragma once
#include <cstdint>
#include "codec/inflate_io.h"

constexpr unsigned IoBlockSize = 2048;  // the unit of output: counted, checksummed, polled
// Entry data is read a window's worth at a time: each read is a costly system call under
// some platforms, and a read never goes past the entry's data whatever its size.
constexpr unsigned InputBlockSize = 0x8000;

// Handle of the open archive: the program's own file or the current volume; 0 when closed.
extern int ArchiveFile;
// Set while a compressed block of the program's own data is unpacked into memory.
extern bool MemoryMode;
// Set from each entry's flags: every block read is then decrypted before it is delivered.
extern bool EntryEncrypted;
