// The run and the archive walk: local headers in file order, then the central directory.
#include "engine/archive_walker.h"
#include <windows.h>
#include <csetjmp>
#include "codec/crc32.h"
#include "codec/inflate.h"
#include "codec/zip_crypt.h"
#include "engine/archive_reader.h"
#include "engine/archive_seek.h"
#include "engine/central_directory.h"
#include "engine/display_name.h"
#include "engine/double_byte.h"
#include "engine/encryption_header.h"
#include "engine/entry_name.h"
#include "engine/extract_entry.h"
#include "engine/local_header.h"
#include "engine/output_sink.h"
#include "engine/replace_file.h"
#include "engine/run_program.h"
#include "engine/run_questions.h"
#include "engine/spanned_volumes.h"
#include "engine/target_path.h"
#include "engine/utf8_name.h"
#include "engine/zip_signatures.h"
#include "records/message_table.h"
#include "records/sfx_config.h"
#include "runtime/abort_poll.h"
#include "runtime/fatal_error.h"
#include "runtime/program_state.h"
#include "runtime/recovery_point.h"

bool RunInProgress;
LocalHeaderRecord LocalHeader;
bool DescriptorFollows;
unsigned char LocalExtra[MaxExtraLength];

namespace {

constexpr unsigned CentralHeaderSize = 42, EndRecordSize = 18, DescriptorSize = 16;

bool ReadExactly(void* buffer, unsigned count) { return _lread(ArchiveFile, buffer, count) == count; }

// Passes over count bytes. Past the end of a single file they are a damaged archive, never
// a seek backwards or beyond; a spanned archive's next read moves to the next volume.
void SkipForward(uint32_t count) {
    const uint64_t here = ArchivePosition(), end = ArchiveSize();
    if (here > end || count > end - here) {
        if (!Spanned) FatalError(MessageText(MsgImageDamaged));
        count = here > end ? 0 : static_cast<uint32_t>(end - here);
    }
    SeekArchive(here + count);
}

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
        const uint64_t here = ArchivePosition(), end = ArchiveSize();
        if (end < here || count <= end - here) break;
        count -= static_cast<uint32_t>(end - here);
        RequestDisk(static_cast<uint16_t>(CurrentDisk + 1), SpannedVolumesExe);
    }
    SkipForward(count);
}

void ReadEntryName(unsigned length, char* buffer) {
    if (!ReadExactly(buffer, length)) ReportReadError(ReadEntryNameShort);
    buffer[length] = '\0';
}

// Reads the local extra field whole, and chooses from it the name the entry is unzipped under.
EntryNameChoice ReadNameChoice(unsigned nameLength) {
    if (!ReadExactly(LocalExtra, LocalHeader.ExtraLength)) {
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
        SkipEntryData(LocalHeader.CompressedSize);
        return;
    }
    if (EntryEncrypted) {
        // Too short to hold its encryption header: no data could follow it.
        if (LocalHeader.CompressedSize < EncryptionHeaderSize) FatalError(MessageText(MsgInvalidHeader));
        if (!CheckEncryptionHeader()) FatalError(MessageText(PasswordCopy ? MsgWrongPassword : MsgNoPassword));
    }
    ExtractEntry();
    // A stream may end before its compressed size: the walk goes on after the entry's data,
    // never inside it, where bytes no ZIP tool lists could pose as further entries.
    SkipEntryData(LocalHeader.CompressedSize);
}

void ProcessLocalEntry() {
    ReadAcrossVolumes(&LocalHeader, sizeof LocalHeader, ReadLocalHeaderShort, ReadLocalHeaderAfterSwitch);
    EntryEncrypted = (LocalHeader.Flags & FlagEncrypted) != 0;
    DescriptorFollows = (LocalHeader.Flags & FlagDescriptorFollows) != 0;
    const unsigned length = LocalHeader.NameLength;
    if (length > MaxEntryNameLength) FatalError(MessageText(MsgNameTooLong));
    // A name of no bytes is no valid entry.
    if (length == 0) FatalError(MessageText(MsgInvalidHeader));
    ReadEntryName(length, EntryPath);
    const EntryNameChoice name = ReadNameChoice(length);
    lstrcpyA(CurrentName, EntryPath);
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
    RunInProgress = true;
    std::jmp_buf point;
    std::jmp_buf* const outer = RecoveryPoint;
    RecoveryPoint = &point;
    int result = ArmRecoveryPoint(point);
    if (result == 0) {
        ForgetCheckedFolders();
        ReleaseProgramFile();
        SetCursor(WaitCursor);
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
        if (OutputSink.OutputFile) _lclose(OutputSink.OutputFile);
        OutputSink.OutputFile = 0;
        DiscardReplacement();
        ReleaseProgramFile();  // a failed run starts nothing
    }
    ForgetCheckedFolders();
    RecoveryPoint = outer;
    SetCursor(ArrowCursor);
    RunInProgress = false;
    return result;
}
