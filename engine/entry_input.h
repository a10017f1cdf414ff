// The current entry's compressed data, read from the archive in blocks for the decoder or the
// stored copy: the reader's side of codec/inflate_io.h.
#pragma once
#include <cstdint>

// Entry data is read a window's worth at a time: each read is a costly system call under
// some platforms, and a read never goes past the entry's data whatever its size.
constexpr unsigned InputBlockSize = 0x8000;

// What is left of the entry's data, and how it is read. Block is allocated once at start-up
// (LoadImage) and lives to Teardown. Remaining is set by BeginEntryInput from the local header
// and only counts down: ReadEntryStart (the encryption header), RefillInput (each block read,
// which InflateInput then delivers) and SkipEntryData (the rest, passed over) move it; it is 0
// once the entry's data is read or passed over, and during BeginMemoryInput's memory input.
// Encrypted is the current entry's encryption flag, set by BeginEntryInput. The password dialog
// reads it before each run: start-up sets it from the image's flags, and a run leaves its last
// entry's.
struct EntryInputRecord {
    unsigned char* Block;  // InputBlockSize bytes: each read lands here, is decrypted, then delivered
    uint32_t Remaining;    // bytes of the entry's data in the archive not yet read or passed over
    bool Encrypted;        // every block read is decrypted before it is delivered
};
extern EntryInputRecord EntryInput;

// Starts the entry's input: size bytes of data follow at the archive's position, encrypted or
// not; nothing of an earlier entry's input is left to deliver.
void BeginEntryInput(uint32_t size, bool encrypted);
// Reads the first count bytes of the entry's data as they lie (its encryption header); false
// when the archive holds fewer.
bool ReadEntryStart(unsigned char* buffer, unsigned count);
// Hands every byte of the entry's data left, block by block from where it was read, to the
// sink (TakeOutput): a stored entry's copy.
void CopyStoredData();
// Passes over what is left of the entry's data: the walk goes on after it, never inside it.
void SkipEntryData();

// Delivers size bytes at bytes as the decoder's whole input, nothing read from the archive: a
// compressed block of the program's own data. EndMemoryInput leaves no input behind.
void BeginMemoryInput(const unsigned char* bytes, uint32_t size);
void EndMemoryInput();
