// Opening the archive file, and its position and size through the calls that take their high halves.
#include "engine/archive_seek.h"
#include <windows.h>
#include "engine/archive_reader.h"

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

int OpenForReading(const wchar_t* path, bool denyWrite) {
    const DWORD share = FILE_SHARE_READ | (denyWrite ? 0 : FILE_SHARE_WRITE);
    HANDLE file = CreateFileW(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Handles fit in 32 bits on 64-bit Windows too, as the narrow calls' HFILE relies on.
    return file == INVALID_HANDLE_VALUE ? HFILE_ERROR : static_cast<int>(reinterpret_cast<INT_PTR>(file));
}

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
