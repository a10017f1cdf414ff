// The run and the archive walk: local headers in file order, then the central directory.
//
// The records a run uses, from the archive's bytes to the written file:
// - ArchiveFile (engine/archive_file.h): the open archive or volume, at the walk's position;
//   opened before the run (LoadImage), switched by RequestDisk, valid for the whole run.
// - LocalHeader, LocalExtra (engine/local_header.h): the current entry's header as it was read,
//   valid from ReadLocalHeader to the next entry; nothing changes it in between.
// - EntryPath, WideEntryPath, EntryNameIsWide (engine/path_buffers.h) and CurrentName
//   (engine/display_name.h): the entry's name, then its target path; valid for the entry.
// - EntryInput (engine/entry_input.h): what is left of the entry's data in the archive; begun
//   here from the header, counted down only by the reader, 0 once the data is read or passed over.
// - InflateInput (codec/inflate_io.h): the decoder's view of the block the reader last read.
// - EntryOutput (engine/entry_output.h): the entry's file, output block, CRC and size left;
//   opened by CreateOutputFile, moved only by the sink, closed by ExtractEntry or, after a
//   failure, here at the recovery point.
// Progress leaves the engine through ReportProgress (engine/progress.h); the dialog keeps it.
#include "engine/archive_walker.h"
#include <windows.h>
#include <csetjmp>
#include "codec/crc32.h"
#include "codec/zip_crypt.h"
#include "engine/archive_file.h"
#include "engine/archive_reads.h"
#include "engine/central_directory.h"
#include "engine/display_name.h"
#include "engine/double_byte.h"
#include "engine/encryption_header.h"
#include "engine/entry_input.h"
#include "engine/entry_name.h"
#include "engine/entry_output.h"
#include "engine/extract_entry.h"
#include "engine/local_header.h"
#include "engine/path_buffers.h"
#include "engine/progress.h"
#include "engine/replace_file.h"
#include "engine/run_program.h"
#include "engine/run_questions.h"
#include "engine/spanned_volumes.h"
#include "engine/target_path.h"
#include "engine/utf8_name.h"
#include "engine/zip_layout.h"
#include "records/message_table.h"
#include "records/sfx_config.h"
#include "runtime/abort_poll.h"
#include "runtime/fatal_error.h"
#include "runtime/program_state.h"
#include "runtime/recovery_point.h"

namespace {

void ReadEntryName(unsigned length, char* buffer) {
    if (!ReadExactly(buffer, length)) ReportReadError(ReadEntryNameShort);
    buffer[length] = '\0';
}

// Reads the local extra field whole, and chooses from it the name the entry is unzipped under.
EntryNameChoice ReadNameChoice(unsigned nameLength) {
    if (!ReadLocalExtra()) {
        // Past the end of a single file, as a skip over it would be.
        if (!Spanned) FatalError(MessageText(MsgImageDamaged));
        ReportReadError(ReadEntryNameShort);
    }
    return ChooseEntryName(EntryPath, nameLength, CrcOfText(EntryPath, nameLength), LocalHeader.Flags, LocalExtra,
                           LocalHeader.ExtraLength);
}

// A name marked as UTF-8, in the header or a Unicode Path field, to WideEntryPath: refused
// when it is not strict UTF-8, never guessed at. Returns whether it names a folder.
bool TakeWideName(const char* utf8, unsigned length) {
    const int units = DecodeUtf8Name(utf8, length, WideEntryPath, MaxEntryNameLength);
    if (units <= 0) FatalError(MessageText(MsgInvalidHeader));
    if (units > static_cast<int>(MaxEntryNameLength)) FatalError(MessageText(MsgNameTooLong));
    WideEntryPath[units] = L'\0';
    SetCurrentName(WideEntryPath);
    if (IsUnsafeEntryName(WideEntryPath, static_cast<size_t>(units))) RefuseEntry();
    return IsPathSeparator(WideEntryPath[units - 1]);
}

void ExtractFileEntry() {
    BuildTargetPath();
    CreateFolders(false);
    if (!ConfirmOverwrite()) {
        SkipEntryData();
        return;
    }
    if (EntryInput.Encrypted) {
        // Too short to hold its encryption header: no data could follow it.
        if (LocalHeader.CompressedSize < EncryptionHeaderSize) FatalError(MessageText(MsgInvalidHeader));
        if (!CheckEncryptionHeader()) FatalError(MessageText(PasswordCopy ? MsgWrongPassword : MsgNoPassword));
    }
    ExtractEntry();
    // A stream may end before its compressed size: the walk goes on after the entry's data,
    // never inside it, where bytes no ZIP tool lists could pose as further entries.
    SkipEntryData();
}

void ProcessLocalEntry() {
    ReadLocalHeader();
    BeginEntryInput(LocalHeader.CompressedSize, (LocalHeader.Flags & FlagEncrypted) != 0);
    const unsigned length = LocalHeader.NameLength;
    if (length > MaxEntryNameLength) FatalError(MessageText(MsgNameTooLong));
    // A name of no bytes is no valid entry.
    if (length == 0) FatalError(MessageText(MsgInvalidHeader));
    ReadEntryName(length, EntryPath);
    const EntryNameChoice name = ReadNameChoice(length);
    SetCurrentName(EntryPath);
    EntryNameIsWide = name.Utf8;
    bool folder;
    if (EntryNameIsWide) {
        if (name.FromUnicodePath && name.Length > MaxUnicodePathLength) FatalError(MessageText(MsgNameTooLong));
        folder = TakeWideName(name.Text, name.Length);
    } else {
        if (IsUnsafeEntryName(EntryPath, length)) RefuseEntry();
        folder = IsFolderName(EntryPath, length, CodePageMayLead);
    }

    if (folder) {
        CreateFolders(true);
        // Whatever its sizes say, a folder's data is passed over: read as headers, it could
        // hold entries that no ZIP tool lists.
        SkipEntryData();
    } else {
        ExtractFileEntry();
    }
    if (LocalHeader.Flags & FlagDescriptorFollows) SkipForward(DescriptorSize);
}

// The central header after its signature: the walk passes over it and its name, extra and comment.
void SkipCentralHeader() {
    unsigned char header[CentralHeaderSize];
    if (!ReadExactly(header + SignatureSize, CentralHeaderSize - SignatureSize)) ReportReadError(ReadCentralHeaderShort);
    const unsigned nameLength = Le16(header + CentralNameLengthAt);
    if (nameLength > MaxEntryNameLength) FatalError(MessageText(MsgNameTooLong));
    ReadEntryName(nameLength, EntryPath);
    SkipForward(Le16(header + CentralExtraLengthAt));
    SkipForward(Le16(header + CentralCommentLengthAt));
}

void ReadEndRecord() {
    unsigned char record[EndRecordSize];
    if (!ReadExactly(record + SignatureSize, EndRecordSize - SignatureSize)) ReportReadError(ReadEndRecordShort);
    SkipForward(Le16(record + EndCommentLengthAt));
}

void WalkArchive() {
    for (;;) {
        unsigned char signature[SignatureSize];
        ReadAcrossVolumes(signature, sizeof signature, ReadSignatureShort, ReadSignatureAfterSwitch);
        if (IsSignature(signature, SigLocalFile)) {
            ProcessLocalEntry();
            // Entries without data never reach the output's poll.
            if (PollForAbort()) Unwind(RunAborted);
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
    ReportProgress(ProgressRunStarts, 0);
    std::jmp_buf point;
    std::jmp_buf* const outer = RecoveryPoint;
    RecoveryPoint = &point;
    int result = ArmRecoveryPoint(point);
    if (result == 0) {
        ForgetCheckedFolders();
        ReleaseProgramFile();
        StartAbortPolling();
        if (Spanned) RequestDisk(1, SpannedVolumesExe);
        if (!Spanned || SpannedVolumesExe) {
            if (!SeekArchive(SfxConfig.ArchiveOffset)) FatalError(MessageText(MsgIoError));
        }
        if (!Spanned) {
            CheckCentralDirectory();
            SeekArchive(SfxConfig.ArchiveOffset);
        }
        WalkArchive();
    } else {
        // Whatever the failed entry held open goes now, once, and a replacement with it.
        CloseEntryOutput();
        DiscardReplacement();
        ReleaseProgramFile();  // a failed run starts nothing
    }
    ForgetCheckedFolders();
    RecoveryPoint = outer;
    ReportProgress(ProgressRunEnds, 0);
    return result;
}
