// The byte source of entry data and of the program's compressed blocks.
#pragma once
#include <cstdint>

constexpr unsigned IoBlockSize = 2048;  // the unit of output: counted, checksummed, polled
// Entry data is read a window's worth at a time: each read is a costly system call under
// some platforms, and a read never goes past the entry's data whatever its size.
constexpr unsigned InputBlockSize = 0x8000;

struct ArchiveReaderState {
    const unsigned char* InputCursor;  // next byte to deliver; null when reading the file
    uint32_t BytesLeft;                // bytes at InputCursor not yet delivered
    unsigned char* InputBlock;         // InputBlockSize bytes used
};
extern ArchiveReaderState ArchiveReader;

// Handle of the open archive: the program's own file or the current volume; 0 when closed.
extern int ArchiveFile;
// Set while a compressed block of the program's own data is unpacked into memory.
extern bool MemoryMode;
// Set from each entry's flags: every block read is then decrypted before it is delivered.
extern bool EntryEncrypted;

// Loads the next block at InputCursor and returns its size; 0 at the end of the input.
uint32_t RefillInput();

// Stores the next byte in cell and returns 8, or returns 0 at the end of the input and
// leaves cell as it was. Inline: the decoder calls it once per input byte.
inline unsigned GetByte(uint16_t* cell) {
    if (ArchiveReader.BytesLeft == 0 && RefillInput() == 0) return 0;
    *cell = *ArchiveReader.InputCursor++;
    ArchiveReader.BytesLeft--;
    return 8;
}
