// The archive's bytes read and passed over, across a spanned set's volumes.
#include "engine/archive_reads.h"
#include <windows.h>
#include "engine/archive_file.h"
#include "engine/spanned_volumes.h"
#include "records/message_table.h"
#include "runtime/fatal_error.h"

bool ReadExactly(void* buffer, unsigned count) { return _lread(ArchiveFile, buffer, count) == count; }

void ReadAcrossVolumes(void* buffer, unsigned count, int shortCode, int afterSwitchCode) {
    if (ReadExactly(buffer, count)) return;
    if (!Spanned) ReportReadError(shortCode);
    RequestDisk(static_cast<uint16_t>(CurrentDisk + 1), SpannedVolumesExe);
    if (!ReadExactly(buffer, count)) ReportReadError(afterSwitchCode);
}

void SkipForward(uint32_t count) {
    const uint64_t here = ArchivePosition(), end = ArchiveSize();
    if (here > end || count > end - here) {
        if (!Spanned) FatalError(MessageText(MsgImageDamaged));
        count = here > end ? 0 : static_cast<uint32_t>(end - here);
    }
    SeekArchive(here + count);
}

void SkipAcrossVolumes(uint32_t count) {
    while (Spanned) {
        const uint64_t here = ArchivePosition(), end = ArchiveSize();
        if (end < here || count <= end - here) break;
        count -= static_cast<uint32_t>(end - here);
        RequestDisk(static_cast<uint16_t>(CurrentDisk + 1), SpannedVolumesExe);
    }
    SkipForward(count);
}
