// The archive file's handle, and its position and size through the calls that take their high halves.
#include "engine/archive_file.h"
#include <windows.h>

int ArchiveFile;

namespace {

HANDLE ArchiveHandle() { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(ArchiveFile)); }

// SetFilePointer's result of all ones is also a valid low half; only the error tells.
bool MoveArchive(uint64_t distance, DWORD origin, uint64_t& position) {
    LONG high = static_cast<LONG>(distance >> 32);
    SetLastError(NO_ERROR);
    const DWORD low = SetFilePointer(ArchiveHandle(), static_cast<LONG>(distance), &high, origin);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return false;
    position = static_cast<uint64_t>(static_cast<DWORD>(high)) << 32 | low;
    return true;
}

}  // namespace

bool SeekArchive(uint64_t position) {
    uint64_t landed;
    return position <= ArchiveSize() && MoveArchive(position, FILE_BEGIN, landed) && landed == position;
}

uint64_t ArchivePosition() {
    uint64_t position;
    return MoveArchive(0, FILE_CURRENT, position) ? position : 0;
}

uint64_t ArchiveSize() {
    DWORD high = 0;
    SetLastError(NO_ERROR);
    const DWORD low = GetFileSize(ArchiveHandle(), &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return 0;
    return static_cast<uint64_t>(high) << 32 | low;
}
