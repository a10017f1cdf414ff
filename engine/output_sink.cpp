// The output sink: counts, checksums and writes each full block, then polls for an abort.
#include "engine/output_sink.h"
#include <windows.h>
#include "codec/crc32.h"
#include "codec/inflate.h"
#include "engine/archive_reader.h"
#include "engine/local_header.h"
#include "engine/progress.h"
#include "engine/target_path.h"
#include "records/message_table.h"
#include "runtime/abort_poll.h"
#include "runtime/fatal_error.h"
#include "runtime/program_state.h"
#include "runtime/recovery_point.h"

OutputSinkState OutputSink;
uint32_t BytesDone, LastMeterBytes, FilesDone;
bool MeterShown;

namespace {

constexpr DWORD MeterRefreshInterval = 40;  // milliseconds
DWORD LastMeterRefresh;

// Adds a written block to the progress and refreshes the meter after each 64 KB, but not
// more often than the eye can follow: each refresh is a round of window calls, which under
// some platforms cost more than the 64 KB took to unzip.
void CountBlock(unsigned count) {
    BytesDone += count;
    if (BytesDone < LastMeterBytes + 0x10000) return;
    const DWORD now = GetTickCount();
    if (now - LastMeterRefresh >= MeterRefreshInterval) {
        LastMeterRefresh = now;
        LastMeterBytes = BytesDone;
        ShowMeterPosition();
    }
}

// Whole blocks go straight from the window in one write: the same bytes, counts and
// checksum as block by block, with a sixteenth of the calls into the system, which cost
// more than the decoding under some platforms.
void WriteWholeBlocks(const unsigned char* source, unsigned count) {
    for (unsigned at = 0; at < count; at += IoBlockSize) CountBlock(IoBlockSize);
    UpdateCrc(source, count);
    OutputSink.Count = count;
    CheckWrite(_lwrite(OutputSink.OutputFile, reinterpret_cast<LPCCH>(source), count));
    OutputSink.Count = 0;
}

}  // namespace

void FlushOutput() {
    if (MemoryMode) {
        OutputSink.Count = 0;  // later bytes follow on in memory
        return;
    }
    CountBlock(OutputSink.Count);
    UpdateCrc(OutputSink.OutputBlock, OutputSink.Count);
    CheckWrite(_lwrite(OutputSink.OutputFile, reinterpret_cast<LPCCH>(OutputSink.OutputBlock), OutputSink.Count));
    OutputSink.Cursor = OutputSink.OutputBlock;
    OutputSink.Count = 0;
}

void FlushWindow(unsigned count) { TakeOutput(InflateDecoder.Window, count); }

void TakeOutput(const unsigned char* source, unsigned count) {
    if (count > OutputSink.SizeLeft) ReportWrongSize();
    OutputSink.SizeLeft -= count;
    if (!MemoryMode && OutputSink.Count == 0 && count >= IoBlockSize) {
        const unsigned whole = count - count % IoBlockSize;
        WriteWholeBlocks(source, whole);
        source += whole;
        count -= whole;
    }
    while (count > 0) {
        unsigned piece = IoBlockSize - OutputSink.Count;
        if (piece > count) piece = count;
        unsigned kept = piece;
        // A damaged block must not make the sink write outside its memory target.
        if (MemoryMode && kept > static_cast<unsigned>(OutputSink.MemoryEnd - OutputSink.Cursor))
            kept = static_cast<unsigned>(OutputSink.MemoryEnd - OutputSink.Cursor);
        CopyMemory(OutputSink.Cursor, source, kept);
        OutputSink.Cursor += kept;
        OutputSink.Count += piece;
        source += piece;
        count -= piece;
        if (OutputSink.Count == IoBlockSize) FlushOutput();
    }
}

void ReportWrongSize() {
    wsprintfA(MessageBuffer, WrongSizeText, CurrentName, static_cast<unsigned long>(LocalHeader.UncompressedSize));
    FatalError(MessageBuffer);
}

void CheckWrite(unsigned written) {
    if (written == static_cast<unsigned>(HFILE_ERROR) || written != OutputSink.Count) {
        wsprintfA(MessageBuffer, MessageText(MsgWriteError), CurrentName);
        FatalError(MessageBuffer);
    }
    if (PollForAbort()) Unwind(RunAborted);
}

void BeginMemoryOutput(unsigned char* target, unsigned capacity) {
    OutputSink.Cursor = target;
    OutputSink.MemoryEnd = target + capacity;
    OutputSink.Count = 0;
    OutputSink.SizeLeft = UINT32_MAX;  // the caller's capacity bounds what is kept
    MemoryMode = true;
}

void EndMemoryOutput() {
    MemoryMode = false;
    OutputSink.Cursor = nullptr;
    OutputSink.MemoryEnd = nullptr;
}
