// The output sink: reports each full block, then checksums and writes it and polls for an abort.
#include "engine/entry_output.h"
#include <windows.h>
#include "codec/crc32.h"
#include "codec/inflate.h"
#include "codec/inflate_io.h"
#include "engine/display_name.h"
#include "engine/local_header.h"
#include "engine/progress.h"
#include "records/message_table.h"
#include "runtime/abort_poll.h"
#include "runtime/fatal_error.h"
#include "runtime/program_state.h"
#include "runtime/recovery_point.h"

EntryOutputRecord EntryOutput;

namespace {

bool InMemory() { return EntryOutput.MemoryEnd != nullptr; }

// Every byte of a file goes out here: checksummed, written, checked, then an abort polled for.
void WriteOut(const unsigned char* bytes, unsigned count) {
    Crc32.Register = EntryOutput.Crc;
    UpdateCrc(bytes, count);
    EntryOutput.Crc = Crc32.Register;
    const unsigned written = _lwrite(EntryOutput.File, reinterpret_cast<LPCCH>(bytes), count);
    if (written == static_cast<unsigned>(HFILE_ERROR) || written != count) {
        wsprintfA(MessageBuffer, MessageText(MsgWriteError), CurrentName);
        FatalError(MessageBuffer);
    }
    if (PollForAbort()) Unwind(RunAborted);
}

// Whole blocks go straight from the window in one write and one report: the same bytes,
// counts and checksum as block by block, with a sixteenth of the calls into the system, which
// cost more than the decoding under some platforms.
void WriteWholeBlocks(const unsigned char* source, unsigned count) {
    ReportProgress(ProgressBytesWritten, count);
    WriteOut(source, count);
}

// A full block goes to the file; in memory the next bytes follow on where the block's ended.
void FlushBlock() {
    if (!InMemory()) {
        ReportProgress(ProgressBytesWritten, EntryOutput.Count);
        WriteOut(EntryOutput.Block, EntryOutput.Count);
        EntryOutput.Cursor = EntryOutput.Block;
    }
    EntryOutput.Count = 0;
}

}  // namespace

void OpenEntryOutput(int file, uint32_t listedSize) {
    EntryOutput.File = file;
    EntryOutput.Cursor = EntryOutput.Block;
    EntryOutput.Count = 0;
    EntryOutput.SizeLeft = listedSize;
    EntryOutput.Crc = 0xFFFFFFFF;
}

void FlushWindow(unsigned count) { TakeOutput(InflateDecoder.Window, count); }

void TakeOutput(const unsigned char* source, unsigned count) {
    if (count > EntryOutput.SizeLeft) ReportWrongSize();
    EntryOutput.SizeLeft -= count;
    if (!InMemory() && EntryOutput.Count == 0 && count >= IoBlockSize) {
        const unsigned whole = count - count % IoBlockSize;
        WriteWholeBlocks(source, whole);
        source += whole;
        count -= whole;
    }
    while (count > 0) {
        unsigned piece = IoBlockSize - EntryOutput.Count;
        if (piece > count) piece = count;
        unsigned kept = piece;
        // A damaged block must not make the sink write outside its memory target.
        if (InMemory() && kept > static_cast<unsigned>(EntryOutput.MemoryEnd - EntryOutput.Cursor))
            kept = static_cast<unsigned>(EntryOutput.MemoryEnd - EntryOutput.Cursor);
        CopyMemory(EntryOutput.Cursor, source, kept);
        EntryOutput.Cursor += kept;
        EntryOutput.Count += piece;
        source += piece;
        count -= piece;
        if (EntryOutput.Count == IoBlockSize) FlushBlock();
    }
}

// The last block is written as every other, but not counted: the meter moves by whole blocks.
void FinishEntryOutput() {
    if (EntryOutput.Count == 0) return;
    WriteOut(EntryOutput.Block, EntryOutput.Count);
    EntryOutput.Count = 0;
    EntryOutput.Cursor = EntryOutput.Block;
}

void CloseEntryOutput() {
    if (EntryOutput.File) _lclose(EntryOutput.File);
    EntryOutput.File = 0;
}

void ReportWrongSize() {
    wsprintfA(MessageBuffer, WrongSizeText, CurrentName, static_cast<unsigned long>(LocalHeader.UncompressedSize));
    FatalError(MessageBuffer);
}

void BeginMemoryOutput(unsigned char* target, unsigned capacity) {
    EntryOutput.Cursor = target;
    EntryOutput.MemoryEnd = target + capacity;
    EntryOutput.Count = 0;
    EntryOutput.SizeLeft = UINT32_MAX;  // the caller's capacity bounds what is kept
}

void EndMemoryOutput() {
    EntryOutput.Cursor = nullptr;
    EntryOutput.MemoryEnd = nullptr;
}
