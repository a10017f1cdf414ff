// Raw DEFLATE compression for the entries the builder writes itself: whole small inputs, or a
// stream fed in chunks.
#pragma once
#include <cstddef>
#include <functional>
#include <zlib.h>
#include "tools/io/byte_order.h"

// Inputs up to this size may be compressed whole; larger ones go through DeflateStream.
constexpr size_t WholeDeflateLimit = 1 << 20;

// data as one raw DEFLATE stream at level (1 to 9), as a ZIP entry of method 8 holds it.
Bytes DeflateRaw(const unsigned char* data, size_t size, int level);

// One raw DEFLATE stream through zlib, its output handed on as it comes.
class DeflateStream {
public:
    using Output = std::function<void(const unsigned char*, size_t)>;
    DeflateStream(int level, Output output);
    ~DeflateStream();
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    void Add(const unsigned char* data, size_t n);
    // Ends the stream; nothing may be added after.
    void Finish();

private:
    void Run(int flush);

    z_stream stream_{};
    Output output_;
    Bytes buffer_;
};
