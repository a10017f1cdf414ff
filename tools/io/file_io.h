// Files by their UTF-8 paths: read at any offset, or written beside their place and moved into it whole.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include "tools/io/byte_order.h"

// The path that UTF-8 text names: on Windows its UTF-16 form, which reaches every name.
std::filesystem::path PathFromUtf8(const std::string& text);

#ifdef _WIN32
// UTF-16 text as UTF-8; false when it holds a lone surrogate, which no UTF-8 can carry.
bool Utf8FromWide(const wchar_t* text, std::string& utf8);
#endif

// Which file a path reaches, whatever the name: device and inode, on Windows volume and index.
struct FileIdentity {
    bool Known = false;  // false: nothing there, or it cannot be looked at
    uint64_t Device = 0, Index = 0;
    bool operator==(const FileIdentity& other) const {
        return Known && other.Known && Device == other.Device && Index == other.Index;
    }
};
FileIdentity IdentityOf(const std::string& path);

// Removes every new file not yet committed when SIGINT, SIGTERM or SIGHUP ends the program, then
// ends it as the signal would; a signal ignored already stays ignored. Not on Windows, which
// cannot remove a file that is still open.
void RemoveNewFilesOnSignals();

// One open file. Every failure is kept, the first one only, as "PATH: reason".
class FileHandle {
public:
    FileHandle() = default;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    // Closes the file; a new one that was never committed is removed.
    ~FileHandle();

    // Opens an existing file to read.
    bool OpenToRead(const std::string& path);
    // Creates a new file, readable too, beside target in its folder, named so that no other
    // file is touched; a folder that is missing or cannot be written is named in Problem.
    bool CreateBeside(const std::string& target);
    // Closes the new file and moves it over target; false, with the file removed, on any failure.
    bool Commit();
    // Keeps problem, a whole line naming its file, as this file's failure: nothing is read or
    // written after it.
    void Refuse(const std::string& problem);

    bool ReadAt(uint64_t offset, unsigned char* out, size_t n);
    // At the end, or over bytes already written.
    void Write(const unsigned char* data, size_t n);
    void WriteAt(uint64_t offset, const unsigned char* data, size_t n);
    // Drops every byte from size on, which must not pass the end.
    void Truncate(uint64_t size);

    uint64_t Size() const { return size_; }
    const std::string& Path() const { return path_; }
    const std::string& Problem() const { return problem_; }
    // The system's reason alone, without the path.
    const std::string& Reason() const { return reason_; }
    FileIdentity Identity() const;
    // For the signal handler: the new file's own path, and the next new file.
    const char* NewPath() const { return path_.c_str(); }
    FileHandle* NextNew() const { return nextNew_; }

private:
    bool Fail(const std::string& reason);
    bool SeekTo(uint64_t offset, bool writing);
    void Unlist();

    FILE* file_ = nullptr;
    std::string path_;    // as given, or the new file's
    std::string target_;  // a new file's place; empty for a file opened to read
    uint64_t size_ = 0;
    uint64_t position_ = 0;
    bool positioned_ = false, writing_ = false;
    std::string problem_, reason_;
    FileHandle* nextNew_ = nullptr;  // in the list of new files a signal removes
};

// The whole of a small file, such as a stub; "" or "PATH: reason".
std::string ReadWholeFile(const std::string& path, Bytes& data);
