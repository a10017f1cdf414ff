// The run and the archive walk: local headers in file order, then the central directory.
#include "engine/archive_walker.h"
#include <windows.h>
#include <csetjmp>
#include "codec/inflate.h"
#include "engine/archive_reader.h"
#include "engine/encryption_header.h"
#include "engine/entry_name.h"
#include "engine/extract_entry.h"
#include "engine/local_header.h"
#include "engine/output_sink.h"
#include "engine/spanned_volumes.h"
#include "engine/target_path.h"
#include "engine/zip_signatures.h"
#include "image/message_table.h"
#include "image/sfx_config.h"
#include "startup/abort_poll.h"
#include "startup/fatal_error.h"
#include "startup/program_state.h"
#include "startup/recovery_point.h"

bool RunInProgress;
LocalHeaderRecord LocalHeader;
bool DescriptorFollows;

namespace {

constexpr unsigned CentralHeaderSize = 42, EndRecordSize = 18, DescriptorSize = 16;

bool ReadExactly(void* buffer, unsigned count) { return _lread(ArchiveFile, buffer, count) == count; }

void SkipForward(long count) { _llseek(ArchiveFile, count, FILE_CURRENT); }

// Reads count bytes; a spanned archive moves to the next volume once when they run short.
void ReadAcrossVolumes(void* buffer, unsigned count, int shortCode, int afterSwitchCode) {
    if (ReadExactly(buffer, count)) return;
    if (!Spanned) ReportReadError(shortCode);
    RequestDisk(static_cast<uint16_t>(CurrentDisk + 1), SpannedVolumesExe);
    if (!ReadExactly(buffer, count)) ReportReadError(afterSwitchCode);
}

// Passes over an entry's data. In a spanned archive the data may run on over later disks,
// and a seek past this volume's end would leave the walk inside the data on the next one.
void SkipEntryData(uint32_t count) {
    while (Spanned) {
        const LONG here = _llseek(ArchiveFile, 0, FILE_CURRENT);
        const LONG end = _llseek(ArchiveFile, 0, FILE_END);
        if (here < 0 || end < here || count <= static_cast<uint32_t>(end - here)) {
            _llseek(ArchiveFile, here, FILE_BEGIN);
            break;
        }
        count -= static_cast<uint32_t>(end - here);
        RequestDisk(static_cast<uint16_t>(CurrentDisk + 1), SpannedVolumesExe);
    }
    SkipForward(static_cast<long>(count));
}

void ReadEntryName(unsigned length, char* buffer) {
    if (!ReadExactly(buffer, length)) ReportReadError(ReadEntryNameShort);
    buffer[length] = '\0';
}

void ExtractFileEntry() {
    BuildTargetPath();
    CreateFolders();
    if (!ConfirmOverwrite()) {
        SkipEntryData(LocalHeader.CompressedSize);
        return;
    }
    if (EntryEncrypted && !CheckEncryptionHeader())
        FatalError(MessageText(PasswordCopy ? MsgWrongPassword : MsgNoPassword));
    ExtractEntry();
}

void ProcessLocalEntry() {
    ReadAcrossVolumes(&LocalHeader, sizeof LocalHeader, ReadLocalHeaderShort, ReadLocalHeaderAfterSwitch);
    EntryEncrypted = (LocalHeader.Flags & FlagEncrypted) != 0;
    DescriptorFollows = (LocalHeader.Flags & FlagDescriptorFollows) != 0;
    const unsigned length = LocalHeader.NameLength;
    if (length > MaxEntryNameLength) FatalError(MessageText(MsgNameTooLong));
    // A name of no bytes, or an encrypted entry too short for its header, is no valid entry.
    if (length == 0 || (EntryEncrypted && LocalHeader.CompressedSize < 12)) FatalError(MessageText(MsgInvalidHeader));
    ReadEntryName(length, EntryPath);
    SkipForward(LocalHeader.ExtraLength);
    lstrcpyA(CurrentName, EntryPath);
    if (IsUnsafeEntryName(EntryPath, length)) RefuseEntry();

    if (IsPathSeparator(EntryPath[length - 1])) {
        CreateFolders();
        if (LocalHeader.UncompressedSize == 0 && LocalHeader.CompressedSize > 0)
            SkipEntryData(LocalHeader.CompressedSize);
    } else {
        ExtractFileEntry();
    }
    if (DescriptorFollows) SkipForward(DescriptorSize);
}

void SkipCentralHeader() {
    unsigned char header[CentralHeaderSize];
    if (!ReadExactly(header, sizeof header)) ReportReadError(ReadCentralHeaderShort);
    const unsigned nameLength = header[24] | header[25] << 8;
    if (nameLength > MaxEntryNameLength) FatalError(MessageText(MsgNameTooLong));
    ReadEntryName(nameLength, EntryPath);
    SkipForward(header[26] | header[27] << 8);
    SkipForward(header[28] | header[29] << 8);
}

void ReadEndRecord() {
    unsigned char record[EndRecordSize];
    if (!ReadExactly(record, sizeof record)) ReportReadError(ReadEndRecordShort);
    SkipForward(record[16] | record[17] << 8);
}

void WalkArchive() {
    for (;;) {
        unsigned char signature[4];
        ReadAcrossVolumes(signature, sizeof signature, ReadSignatureShort, ReadSignatureAfterSwitch);
        if (IsSignature(signature, SigLocalFile)) {
            ProcessLocalEntry();
        } else if (IsSignature(signature, SigCentralHeader)) {
            if (Spanned) return;
            SkipCentralHeader();
        } else if (IsSignature(signature, SigEndRecord)) {
            ReadEndRecord();
            return;
        } else if (!IsSignature(signature, SigSpanMarker) && !Spanned) {
            // A data descriptor or unknown bytes where a header belongs; a spanned archive
            // passes over them until a signature lines up.
            FatalError(MessageText(MsgInvalidHeader));
        }
    }
}

}  // namespace

int ExtractRun() {
    RunInProgress = true;
    std::jmp_buf point;
    std::jmp_buf* const outer = RecoveryPoint;
    RecoveryPoint = &point;
    int result = ArmRecoveryPoint(point);
    if (result == 0) {
        SetCursor(WaitCursor);
        StartAbortPolling();
        if (Spanned) RequestDisk(1, SpannedVolumesExe);
        if (!Spanned || SpannedVolumesExe) {
            if (_llseek(ArchiveFile, static_cast<LONG>(SfxConfig.ArchiveOffset), FILE_BEGIN) !=
                static_cast<LONG>(SfxConfig.ArchiveOffset))
                FatalError(MessageText(MsgIoError));
        }
        WalkArchive();
    } else {
        // Whatever the failed entry held open or allocated goes now, once.
        FreeBlockTables();
        if (OutputSink.OutputFile) _lclose(OutputSink.OutputFile);
        OutputSink.OutputFile = 0;
    }
    RecoveryPoint = outer;
    SetCursor(ArrowCursor);
    RunInProgress = false;
    return result;
}
