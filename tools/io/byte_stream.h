// Where the builder reads an archive from and writes an image to: files in sfxbuild, memory in the
// tests. Entry data passes through in chunks of ChunkSize, so memory stays small whatever the size.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include "tools/io/byte_order.h"
#include "tools/io/file_io.h"

constexpr size_t ChunkSize = 256 * 1024;

class ByteSource {
public:
    ByteSource(const Bytes& memory) : memory_(&memory) {}
    ByteSource(FileHandle& file) : file_(&file) {}

    uint64_t Size() const { return file_ ? file_->Size() : memory_->size(); }
    // "" or "PATH: reason"; in memory, reads stay inside the bytes.
    std::string ReadAt(uint64_t offset, unsigned char* out, size_t n) const;
    std::string ReadAt(uint64_t offset, size_t n, Bytes& out) const;
    // Hands data[offset, offset + n) to take chunk by chunk; take returns false to stop there.
    std::string ForEachChunk(uint64_t offset, uint64_t n,
                             const std::function<bool(const unsigned char*, size_t)>& take) const;

private:
    const Bytes* memory_ = nullptr;
    FileHandle* file_ = nullptr;
};

// Writes go to the end, or over bytes already written; a file's first failure is kept.
class ByteSink {
public:
    ByteSink(Bytes& memory) : memory_(&memory) {}
    ByteSink(FileHandle& file) : file_(&file) {}

    uint64_t Size() const { return file_ ? file_->Size() : memory_->size(); }
    void Write(const unsigned char* data, size_t n);
    void Write(const Bytes& data) { Write(data.data(), data.size()); }
    void WriteAt(uint64_t offset, const Bytes& data);
    // Drops the bytes from size on.
    void Truncate(uint64_t size);
    // "" or "PATH: reason" for the first write that failed.
    std::string Problem() const { return file_ ? file_->Problem() : ""; }

private:
    Bytes* memory_ = nullptr;
    FileHandle* file_ = nullptr;
};

// Copies source[offset, offset + n) to the end of sink; "" or why not.
std::string CopyBytes(const ByteSource& source, uint64_t offset, uint64_t n, ByteSink sink);
