// Where entry output goes: 2048-byte blocks to the output file, or memory when unpacking.
#pragma once
#include <cstdint>
#include "codec/inflate_io.h"

struct OutputSinkState {
    unsigned char* OutputBlock;  // IoBlockSize bytes used
    unsigned char* Cursor;       // where the next byte goes
    unsigned char* MemoryEnd;    // in memory mode, the end of the caller's target
    unsigned Count;              // bytes in the current block
    uint32_t SizeLeft;           // bytes the entry may still make: its listed size less what it made
    int OutputFile;              // the file being written; 0 when none is open
};
extern OutputSinkState OutputSink;

// Progress of a run, shown by the dialog and its meter.
extern uint32_t BytesDone, LastMeterBytes, FilesDone;
extern bool MeterShown;

void FlushOutput();
// Takes count bytes from source as the decoder's windows are taken: whole
// blocks written from where they are, the rest through the sink's block. Bytes past the
// entry's listed size are damage: none of them is written.
void TakeOutput(const unsigned char* source, unsigned count);
// Ends the run on an entry whose data does not make its listed size.
[[noreturn]] void ReportWrongSize();
void CheckWrite(unsigned written);

// Points the sink at a memory target of capacity bytes; it writes nothing beyond it.
void BeginMemoryOutput(unsigned char* target, unsigned capacity);
void EndMemoryOutput();
