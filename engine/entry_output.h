// Where an entry's output goes: IoBlockSize-byte blocks to the output file, or memory when
// unpacking; the sink behind FlushWindow (codec/inflate_io.h).
#pragma once
#include <cstdint>

constexpr unsigned IoBlockSize = 2048;  // the unit of output: counted, checksummed, polled

// The entry's output. Block is allocated once at start-up (LoadImage) and lives to Teardown.
// OpenEntryOutput starts a file entry's output: File open, Cursor at Block, Count 0, SizeLeft the
// listed size, Crc preset; TakeOutput moves Cursor, Count and SizeLeft, and each block written
// moves Crc; FinishEntryOutput writes the last partial block; CloseEntryOutput closes File and
// leaves it 0, keeping Crc and SizeLeft for the entry's checks. Every byte written went through
// Crc, and Count bytes at Block wait to be written. Between BeginMemoryOutput and
// EndMemoryOutput MemoryEnd is set and the sink writes to memory only: Cursor runs through the
// caller's target, never past MemoryEnd, and no file, CRC or progress is touched.
struct EntryOutputRecord {
    unsigned char* Block;      // IoBlockSize bytes used
    unsigned char* Cursor;     // where the next byte goes
    unsigned char* MemoryEnd;  // in memory output, the end of the caller's target; else null
    unsigned Count;            // bytes in the current block
    uint32_t SizeLeft;         // bytes the entry may still make: its listed size less what it made
    uint32_t Crc;              // CRC register of the bytes written, preset; complemented when read
    int File;                  // the file being written; 0 when none is open
};
extern EntryOutputRecord EntryOutput;

// Starts a file entry's output into file, which may make listedSize bytes.
void OpenEntryOutput(int file, uint32_t listedSize);
// Takes count bytes from source as the decoder's windows are taken: whole
// blocks written from where they are, the rest through the sink's block. Bytes past the
// entry's listed size are damage: none of them is written.
void TakeOutput(const unsigned char* source, unsigned count);
// Writes the bytes left in the block: the entry's last, partial block.
void FinishEntryOutput();
// Closes the output file if one is open: after the entry, or after a failure unwound past it.
void CloseEntryOutput();
// Ends the run on an entry whose data does not make its listed size.
[[noreturn]] void ReportWrongSize();

// Points the sink at a memory target of capacity bytes; it writes nothing beyond it.
void BeginMemoryOutput(unsigned char* target, unsigned capacity);
void EndMemoryOutput();
