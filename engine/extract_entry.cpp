// One file entry from its local header to a checked, stamped file.
#include "engine/extract_entry.h"
#include <windows.h>
#include "codec/inflate.h"
#include "engine/display_name.h"
#include "engine/entry_input.h"
#include "engine/entry_output.h"
#include "engine/file_system.h"
#include "engine/local_header.h"
#include "engine/path_buffers.h"
#include "engine/progress.h"
#include "engine/replace_file.h"
#include "engine/run_program.h"
#include "engine/target_path.h"
#include "records/message_table.h"
#include "runtime/fatal_error.h"
#include "runtime/program_state.h"

namespace {

unsigned DaysInMonth(unsigned month, unsigned year) {
    static const unsigned char days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

// A new file is written in place; an existing one only through its replacement.
void CreateOutputFile() {
    bool exists;
    if (EntryNameIsWide)
        SetCurrentName(WideEntryPath);
    else
        SetCurrentName(EntryPath);
    // Stored data is the file itself (its encryption header already read): other sizes would
    // make a file that differs from what ZIP tools list, so nothing is created for it.
    if (LocalHeader.Method == MethodStored && EntryInput.Remaining != LocalHeader.UncompressedSize)
        ReportWrongSize();
    int file = EntryNameIsWide ? CreateNewFile(WideEntryPath, &exists) : CreateNewFile(EntryPath, &exists);
    if (file == HFILE_ERROR && exists) file = CreateReplacementFile();
    if (file == HFILE_ERROR) {
        wsprintfA(MessageBuffer, MessageText(MsgCannotCreateFile), CurrentName);
        FatalError(MessageBuffer);
    }
    OpenEntryOutput(file, LocalHeader.UncompressedSize);
    // Made by its path: a folder swapped on the way since CreateFolders checked it would have put
    // it elsewhere, from where it goes at once.
    if (!LiesInEntryFolder(OpenedFile(EntryOutput.File))) {
        DeleteOpened(OpenedFile(EntryOutput.File));
        RefuseChangedFolder();
    }
}

// Fields out of range are clamped; a day past the month's end becomes its last day.
void SetOutputFileTime() {
    unsigned seconds2 = LocalHeader.DosTime & 0x1F, minutes = (LocalHeader.DosTime >> 5) & 0x3F,
             hours = LocalHeader.DosTime >> 11;
    unsigned day = LocalHeader.DosDate & 0x1F, month = (LocalHeader.DosDate >> 5) & 0x0F,
             years = LocalHeader.DosDate >> 9;
    if (seconds2 > 29) seconds2 = 29;
    if (minutes > 59) minutes = 59;
    if (hours > 23) hours = 23;
    if (day == 0) day = 1;
    if (month == 0) month = 1;
    if (month > 12) month = 12;
    if (day > DaysInMonth(month, 1980 + years)) day = DaysInMonth(month, 1980 + years);
    const WORD time = static_cast<WORD>(hours << 11 | minutes << 5 | seconds2);
    const WORD date = static_cast<WORD>(years << 9 | month << 5 | day);
    FILETIME local, utc;
    DosDateTimeToFileTime(date, time, &local);
    LocalFileTimeToFileTime(&local, &utc);
    SetFileTime(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(EntryOutput.File)), &utc, &utc, &utc);
}

// The entry's data goes from EntryInput through the decoder or the stored copy into the sink
// (EntryOutput), which writes it all; then the file is stamped, closed and checked.
void ExtractEntry() {
    CreateOutputFile();
    if (EntryInput.Remaining > 0) {
        switch (LocalHeader.Method) {
            case MethodStored:
                ReportProgress(ProgressEntryStarts, 0);
                CopyStoredData();
                break;
            case MethodDeflated:
                ReportProgress(ProgressEntryStarts, 0);
                Inflate();  // a bad stream shows as a CRC mismatch below
                break;
            default:
                FatalError(MessageText(MsgUnsupportedMethod));
        }
    }
    ReportProgress(ProgressEntryDone, 0);
    FinishEntryOutput();
    SetOutputFileTime();
    NoteWrittenFile(EntryOutput.File);
    CloseEntryOutput();
    const uint32_t crc = ~EntryOutput.Crc;
    if (crc != LocalHeader.Crc32) {
        wsprintfA(MessageBuffer, MessageText(MsgBadCrc), CurrentName, crc, LocalHeader.Crc32);
        FatalError(MessageBuffer);
    }
    // Fewer bytes than listed: the same damage as more.
    if (EntryOutput.SizeLeft != 0) ReportWrongSize();
    if (ReplacingFile) CommitReplacement();
    NoteCommittedEntry();
}
