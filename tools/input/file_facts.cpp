// File kinds, sizes, times and identities through links, from each system's own call.
#include "tools/input/file_facts.h"
#include <cerrno>
#include <cstring>
#ifdef _WIN32
#include <windows.h>
#include <system_error>
#else
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

#ifdef _WIN32
// The Windows runtime's std::filesystem reports no links.
bool IsLink(const fs::path& path, const fs::file_status&) {
    // This is the same reparse-point test the folder walk uses. A failed attribute read counts as
    // not a link.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Opening a file follows its links; backup semantics let a folder be opened too.
std::string ReadFileFacts(const fs::path& path, FileFacts& facts) {
    // Only FILE_READ_ATTRIBUTES is asked for, with every sharing mode allowed, so files others
    // hold open for writing or deletion can still be queried.
    const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    const bool read = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info);
    // The error is taken before CloseHandle, which could replace it.
    const DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!read) return std::system_category().message(static_cast<int>(error));
    facts.Folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A device is neither a folder nor regular.
    facts.Regular = !facts.Folder && !(info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE);
    facts.Size = static_cast<uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    // FILETIME counts 100 ns steps from 1601; time_t seconds from 1970.
    const uint64_t ticks = static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32 |
                           info.ftLastWriteTime.dwLowDateTime;
    // Dividing by 10,000,000 drops sub-second ticks. Ticks of 116444736000000000 become
    // 11644473600 seconds, then time_t 0.
    facts.Modified = static_cast<std::time_t>(ticks / 10000000) - 11644473600;
    // The volume serial and the 64-bit file index together fill the Device and Index pair.
    facts.Device = info.dwVolumeSerialNumber;
    facts.Index = static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    return "";
}
#else
bool IsLink(const fs::path&, const fs::file_status& status) { return fs::is_symlink(status); }

std::string ReadFileFacts(const fs::path& path, FileFacts& facts) {
    struct stat info {};
    // stat follows links, so the facts describe the target. On failure, the errno text is
    // returned.
    if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
    facts.Folder = S_ISDIR(info.st_mode);
    facts.Regular = S_ISREG(info.st_mode);
    // st_size is cast to unsigned as is.
    facts.Size = static_cast<uint64_t>(info.st_size);
    facts.Modified = info.st_mtime;
    facts.Device = static_cast<uint64_t>(info.st_dev);
    facts.Index = static_cast<uint64_t>(info.st_ino);
    return "";
}
#endif
