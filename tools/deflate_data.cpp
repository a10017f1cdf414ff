// Raw DEFLATE: libdeflate where the tree has it (faster, and smaller output at the same level),
// zlib in the Windows trees, which have no libdeflate package.
#include "tools/deflate_data.h"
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
#include <zlib.h>

Bytes DeflateRaw(const unsigned char* data, size_t size, int level) {
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, static_cast<uLong>(size)));
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}
#endif
