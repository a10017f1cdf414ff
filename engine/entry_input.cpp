// Reads the current entry's data in blocks, decrypting each, switching volumes when spanned.
#include "engine/entry_input.h"
#include <windows.h>
#include "codec/inflate_io.h"
#include "codec/zip_crypt.h"
#include "engine/archive_file.h"
#include "engine/archive_reads.h"
#include "engine/entry_output.h"
#include "engine/spanned_volumes.h"
#include "runtime/fatal_error.h"

EntryInputRecord EntryInput;

void BeginEntryInput(uint32_t size, bool encrypted) {
    EntryInput.Remaining = size;
    EntryInput.Encrypted = encrypted;
    InflateInput.Left = 0;
}

bool ReadEntryStart(unsigned char* buffer, unsigned count) {
    if (!ReadExactly(buffer, count)) return false;
    EntryInput.Remaining -= count;
    return true;
}

uint32_t RefillInput() {
    uint32_t& remaining = EntryInput.Remaining;
    if (remaining == 0) {
        InflateInput.Left = 0;
        return 0;
    }
    UINT wanted = remaining < InputBlockSize ? remaining : InputBlockSize;
    constexpr UINT ReadFailed = static_cast<UINT>(HFILE_ERROR);
    UINT got = _lread(ArchiveFile, EntryInput.Block, wanted);
    if (Spanned && got != ReadFailed && got < wanted) {
        // The volume ended inside the block: what it gave is delivered short.
        RequestDisk(static_cast<uint16_t>(CurrentDisk + 1), SpannedVolumesExe);
        if (got == 0) got = _lread(ArchiveFile, EntryInput.Block, wanted);
        if (got != ReadFailed) {
            if (got == 0) {
                // An empty next volume ends this entry's input for good; the CRC check
                // then reports the entry.
                remaining = 0;
                InflateInput.Left = 0;
                return 0;
            }
            wanted = got;
        }
    }
    if (got != wanted) ReportReadError(ReadEntryDataShort);
    remaining -= got;
    InflateInput.Cursor = EntryInput.Block;
    InflateInput.Left = got;
    if (EntryInput.Encrypted) DecryptBlock(EntryInput.Block, got);
    return got;
}

// Each block goes to the sink from where it was read (and decrypted): one copy at most.
void CopyStoredData() {
    while (InflateInput.Left || RefillInput()) {
        const unsigned count = InflateInput.Left;
        InflateInput.Left = 0;
        TakeOutput(InflateInput.Cursor, count);
        InflateInput.Cursor += count;
    }
}

void SkipEntryData() {
    SkipAcrossVolumes(EntryInput.Remaining);
    EntryInput.Remaining = 0;
}

void BeginMemoryInput(const unsigned char* bytes, uint32_t size) {
    EntryInput.Remaining = 0;  // a memory block ends with its last byte
    InflateInput.Cursor = bytes;
    InflateInput.Left = size;
}

void EndMemoryInput() {
    InflateInput.Cursor = nullptr;
    InflateInput.Left = 0;
}
