// Raw DEFLATE. Whole inputs: libdeflate where the tree has it (faster, and smaller output at the
// same level), zlib in the Windows trees, which have no libdeflate package. Streams: zlib, since
// libdeflate takes only whole inputs.
#include "tools/zip/deflate_data.h"
#ifdef KELVOR_LIBDEFLATE
#include <libdeflate.h>

Bytes DeflateRaw(const unsigned char* data, size_t size, int level) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    Bytes out(libdeflate_deflate_compress_bound(compressor, size));
    out.resize(libdeflate_deflate_compress(compressor, data, size, out.data(), out.size()));
    libdeflate_free_compressor(compressor);
    return out;
}
#else
Bytes DeflateRaw(const unsigned char* data, size_t size, int level) {
    Bytes out;
    DeflateStream stream(level, [&out](const unsigned char* bytes, size_t n) { out.insert(out.end(), bytes, bytes + n); });
    stream.Add(data, size);
    stream.Finish();
    return out;
}
#endif

DeflateStream::DeflateStream(int level, Output output) : output_(std::move(output)), buffer_(65536) {
    deflateInit2(&stream_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
}

DeflateStream::~DeflateStream() { deflateEnd(&stream_); }

void DeflateStream::Add(const unsigned char* data, size_t n) {
    // zlib counts input in 32 bits.
    while (n > 0) {
        const auto take = static_cast<uInt>(n < (1u << 30) ? n : (1u << 30));
        stream_.next_in = const_cast<unsigned char*>(data);
        stream_.avail_in = take;
        Run(Z_NO_FLUSH);
        data += take;
        n -= take;
    }
}

void DeflateStream::Finish() { Run(Z_FINISH); }

void DeflateStream::Run(int flush) {
    int result;
    do {
        stream_.next_out = buffer_.data();
        stream_.avail_out = static_cast<uInt>(buffer_.size());
        result = deflate(&stream_, flush);
        const size_t produced = buffer_.size() - stream_.avail_out;
        if (produced) output_(buffer_.data(), produced);
    } while (stream_.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
}
