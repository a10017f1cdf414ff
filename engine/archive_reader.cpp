// Reads the current entry's data in blocks, decrypting each, switching volumes when spanned.
#include "engine/archive_reader.h"
#include <windows.h>
#include "codec/zip_crypt.h"
#include "engine/local_header.h"
#include "engine/spanned_volumes.h"
#include "runtime/fatal_error.h"

ArchiveReaderState ArchiveReader;
int ArchiveFile;
bool MemoryMode;
bool EntryEncrypted;

uint32_t RefillInput() {
    if (MemoryMode) return 0;  // a memory block ends with its last byte
    uint32_t& remaining = LocalHeader.CompressedSize;
    if (remaining == 0) {
        ArchiveReader.BytesLeft = 0;
        return 0;
    }
    UINT wanted = remaining < InputBlockSize ? remaining : InputBlockSize;
    constexpr UINT ReadFailed = static_cast<UINT>(HFILE_ERROR);
    UINT got = _lread(ArchiveFile, ArchiveReader.InputBlock, wanted);
    if (Spanned && got != ReadFailed && got < wanted) {
        // The volume ended inside the block: what it gave is delivered short.
        RequestDisk(static_cast<uint16_t>(CurrentDisk + 1), SpannedVolumesExe);
        if (got == 0) got = _lread(ArchiveFile, ArchiveReader.InputBlock, wanted);
        if (got != ReadFailed) {
            if (got == 0) {
                // An empty next volume ends this entry's input for good; the CRC check
                // then reports the entry.
                remaining = 0;
                ArchiveReader.BytesLeft = 0;
                return 0;
            }
            wanted = got;
        }
    }
    if (got != wanted) ReportReadError(ReadEntryDataShort);
    remaining -= got;
    ArchiveReader.InputCursor = ArchiveReader.InputBlock;
    ArchiveReader.BytesLeft = got;
    if (EntryEncrypted) DecryptBlock(ArchiveReader.InputBlock, got);
    return got;
}
