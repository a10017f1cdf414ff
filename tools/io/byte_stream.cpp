// Chunked reading and writing over memory or a file, with the work counted on the progress line.
#include "tools/io/byte_stream.h"
#include <algorithm>
#include <cstring>
#include "tools/io/progress_line.h"

std::string ByteSource::ReadAt(uint64_t offset, unsigned char* out, size_t n) const {
    if (file_) return file_->ReadAt(offset, out, n) ? "" : file_->Problem();
    // The check is written as two comparisons so that offset + n is never computed and cannot
    // overflow.
    if (offset > memory_->size() || n > memory_->size() - offset) return "read past the end of the archive";
    // When n is 0 no copy is made, since data() of an empty vector may be null.
    if (n) std::memcpy(out, memory_->data() + offset, n);
    return "";
}

std::string ByteSource::ReadAt(uint64_t offset, size_t n, Bytes& out) const {
    out.resize(n);
    return ReadAt(offset, out.data(), n);
}

std::string ByteSource::ForEachChunk(uint64_t offset, uint64_t n,
                                     const std::function<bool(const unsigned char*, size_t)>& take) const {
    // The buffer is the smaller of n and ChunkSize, so small reads allocate little. With n of 0
    // there is no read and no call to take.
    Bytes buffer(static_cast<size_t>(std::min<uint64_t>(n, ChunkSize)));
    for (uint64_t done = 0; done < n;) {
        // For example, 600 KiB in 256 KiB chunks is read as 256, 256 and then 88 KiB.
        const auto size = static_cast<size_t>(std::min<uint64_t>(n - done, buffer.size()));
        const std::string problem = ReadAt(offset + done, buffer.data(), size);
        if (!problem.empty()) return problem;
        done += size;
        // Progress is counted before take, so a chunk counts even when take stops there.
        AdvanceProgress(size);
        // A stop asked for by take returns "". The caller keeps its own reason, as CopyBytes does
        // with sink.Problem().
        if (!take(buffer.data(), size)) break;
    }
    return "";
}

void ByteSink::Write(const unsigned char* data, size_t n) {
    if (file_) file_->Write(data, n);
    else memory_->insert(memory_->end(), data, data + n);
}

void ByteSink::WriteAt(uint64_t offset, const Bytes& data) {
    if (file_) file_->WriteAt(offset, data.data(), data.size());
    else std::copy(data.begin(), data.end(), memory_->begin() + static_cast<long>(offset));
}

void ByteSink::Truncate(uint64_t size) {
    if (file_) file_->Truncate(size);
    else memory_->resize(static_cast<size_t>(size));
}

std::string CopyBytes(const ByteSource& source, uint64_t offset, uint64_t n, ByteSink sink) {
    const std::string problem = source.ForEachChunk(offset, n, [&](const unsigned char* data, size_t size) {
        sink.Write(data, size);
        // Copying stops at the first failed write, which a file sink keeps as its problem.
        return sink.Problem().empty();
    });
    // A read failure is reported in preference to the sink's problem.
    return problem.empty() ? sink.Problem() : problem;
}
