// Files through the C library by UTF-8 path, wide on Windows; new files created exclusively beside
// their place and renamed over it only when whole.
#include "tools/io/file_io.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>
#include <system_error>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
FILE* OpenForReading(const std::string& path) { return _wfopen(PathFromUtf8(path).c_str(), L"rb"); }

// Exclusive, so that a file of that name which appeared meanwhile is never truncated.
FILE* CreateNew(const std::string& path) {
    const int fd = _wopen(PathFromUtf8(path).c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    return fd < 0 ? nullptr : _fdopen(fd, "w+b");
}

bool IsFolder(FILE* file) {
    struct _stat64 info {};
    return _fstat64(_fileno(file), &info) == 0 && (info.st_mode & _S_IFDIR);
}

int Seek(FILE* file, uint64_t offset) { return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET); }
int Cut(FILE* file, uint64_t size) { return _chsize_s(_fileno(file), static_cast<__int64>(size)) == 0 ? 0 : -1; }
int RemoveFile(const std::string& path) { return _wremove(PathFromUtf8(path).c_str()); }

std::string MoveOver(const std::string& from, const std::string& to) {
    if (MoveFileExW(PathFromUtf8(from).c_str(), PathFromUtf8(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return "";
    return std::system_category().message(static_cast<int>(GetLastError()));
}

FileIdentity IdentityOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return {};
    return {true, info.dwVolumeSerialNumber, static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}
#else
FILE* OpenForReading(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

FILE* CreateNew(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd < 0 ? nullptr : fdopen(fd, "w+b");
}

bool IsFolder(FILE* file) {
    struct stat info {};
    return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}

int Seek(FILE* file, uint64_t offset) { return fseeko(file, static_cast<off_t>(offset), SEEK_SET); }
int Cut(FILE* file, uint64_t size) { return ftruncate(fileno(file), static_cast<off_t>(size)); }
int RemoveFile(const std::string& path) { return std::remove(path.c_str()); }

std::string MoveOver(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? "" : std::strerror(errno);
}

FileIdentity IdentityOfStat(const struct stat& info) {
    return {true, static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}
#endif

#ifdef _WIN32
const char* const Separators = "/\\";
#else
const char* const Separators = "/";
#endif

// The folder part of a path, "." when it has none; the separator stays for a root.
std::string FolderOf(const std::string& path) {
    const size_t separator = path.find_last_of(Separators);
    if (separator == std::string::npos) return ".";
    return path.substr(0, separator == 0 ? 1 : separator);
}

std::string NameOf(const std::string& path) {
    const size_t separator = path.find_last_of(Separators);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The new files not yet moved into place, newest first. Only this thread changes the list; a
// signal handler on it only reads.
FileHandle* volatile NewFiles = nullptr;

}  // namespace

std::filesystem::path PathFromUtf8(const std::string& text) { return std::filesystem::u8path(text); }

#ifdef _WIN32
bool Utf8FromWide(const wchar_t* text, std::string& utf8) {
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return false;
    utf8.resize(static_cast<size_t>(size));
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, &utf8[0], size, nullptr, nullptr);
    utf8.pop_back();  // the terminating NUL
    return true;
}
#endif

FileIdentity IdentityOf(const std::string& path) {
#ifdef _WIN32
    // Backup semantics open folders too; no access is asked for, so locked files answer as well.
    const HANDLE handle = CreateFileW(PathFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const FileIdentity identity = IdentityOfHandle(handle);
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    return identity;
#else
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? IdentityOfStat(info) : FileIdentity{};
#endif
}

FileHandle::~FileHandle() {
    Unlist();
    if (file_) std::fclose(file_);
    if (!target_.empty()) RemoveFile(path_);
}

void FileHandle::Unlist() {
    for (FileHandle* volatile* link = &NewFiles; *link; link = &(*link)->nextNew_) {
        if (*link == this) {
            *link = nextNew_;
            return;
        }
    }
}

#ifdef _WIN32
void RemoveNewFilesOnSignals() {}
#else
namespace {

// unlink is safe in a signal handler; the paths were made before the files were listed.
void RemoveNewFiles(int signal) {
    for (FileHandle* file = NewFiles; file; file = file->NextNew()) unlink(file->NewPath());
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

// A signal ignored from the start stays ignored: nohup and background jobs rely on that.
void RemoveNewFilesOnSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        if (std::signal(signal, RemoveNewFiles) == SIG_IGN) std::signal(signal, SIG_IGN);
}
#endif

// A new file is named by the place it goes to: the name beside it is the builder's own.
bool FileHandle::Fail(const std::string& reason) {
    if (!problem_.empty()) return false;
    reason_ = reason;
    problem_ = (target_.empty() ? path_ : target_) + ": " + reason;
    return false;
}

void FileHandle::Refuse(const std::string& problem) {
    if (problem_.empty()) problem_ = problem;
}

bool FileHandle::OpenToRead(const std::string& path) {
    path_ = path;
    file_ = OpenForReading(path);
    if (!file_) return Fail(std::strerror(errno));
    if (IsFolder(file_)) return Fail(std::strerror(EISDIR));
    if (std::fseek(file_, 0, SEEK_END) != 0) return Fail(std::strerror(errno));
#ifdef _WIN32
    const int64_t end = _ftelli64(file_);
#else
    const int64_t end = ftello(file_);
#endif
    if (end < 0) return Fail(std::strerror(errno));
    size_ = static_cast<uint64_t>(end);
    return true;
}

bool FileHandle::CreateBeside(const std::string& target) {
    const std::string folder = FolderOf(target);
    const std::string name = NameOf(target);
    std::random_device random;
    for (int attempt = 0; attempt < 100 && !file_; attempt++) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08x.sfxtmp", static_cast<unsigned>(random()));
        path_ = (folder == "." ? "" : folder + (folder.back() == '/' ? "" : "/")) + name + suffix;
        file_ = CreateNew(path_);
        if (!file_ && errno != EEXIST) break;
    }
    if (!file_) {
        reason_ = std::strerror(errno);
        problem_ = folder + ": cannot write " + name + " there: " + reason_;
        return false;
    }
    target_ = target;
    nextNew_ = NewFiles;
    NewFiles = this;
    return true;
}

// The C library wants a seek between reading and writing; reads and writes that go on where the
// last one ended in the same direction need none, which keeps its buffer.
bool FileHandle::SeekTo(uint64_t offset, bool writing) {
    if (positioned_ && offset == position_ && writing == writing_) return true;
    positioned_ = Seek(file_, offset) == 0;
    position_ = offset;
    writing_ = writing;
    return positioned_ || Fail(std::strerror(errno));
}

bool FileHandle::ReadAt(uint64_t offset, unsigned char* out, size_t n) {
    if (!problem_.empty() || !SeekTo(offset, false)) return false;
    position_ += n;
    if (std::fread(out, 1, n, file_) == n) return true;
    positioned_ = false;
    if (std::ferror(file_)) return Fail(std::strerror(errno));
    return Fail("shorter than when it was opened: it changed while sfxbuild read it");
}

void FileHandle::Write(const unsigned char* data, size_t n) { WriteAt(size_, data, n); }

void FileHandle::WriteAt(uint64_t offset, const unsigned char* data, size_t n) {
    if (!problem_.empty() || !SeekTo(offset, true)) return;
    position_ += n;
    if (std::fwrite(data, 1, n, file_) != n) {
        Fail(std::strerror(errno));
        return;
    }
    if (offset + n > size_) size_ = offset + n;
}

void FileHandle::Truncate(uint64_t size) {
    if (!problem_.empty() || !file_) return;
    if (std::fflush(file_) != 0 || Cut(file_, size) != 0) {
        Fail(std::strerror(errno));
        return;
    }
    positioned_ = false;
    size_ = size;
}

bool FileHandle::Commit() {
    if (!file_) return false;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed) Fail(std::strerror(errno));
    if (!problem_.empty()) return false;
    const std::string moveError = MoveOver(path_, target_);
    if (!moveError.empty()) {
        reason_ = moveError;
        problem_ = target_ + ": " + moveError;
        return false;
    }
    target_.clear();
    Unlist();
    return true;
}

FileIdentity FileHandle::Identity() const {
    if (!file_) return {};
#ifdef _WIN32
    return IdentityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file_))));
#else
    struct stat info {};
    return fstat(fileno(file_), &info) == 0 ? IdentityOfStat(info) : FileIdentity{};
#endif
}

std::string ReadWholeFile(const std::string& path, Bytes& data) {
    FileHandle file;
    if (file.OpenToRead(path)) {
        data.resize(static_cast<size_t>(file.Size()));
        file.ReadAt(0, data.data(), data.size());
    }
    return file.Problem();
}
