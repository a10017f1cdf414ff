// Memory input and memory output around one run of the decoder.
#include "engine/memory_unpack.h"
#include "codec/inflate.h"
#include "engine/archive_reader.h"
#include "engine/output_sink.h"

void UnpackToMemory(const unsigned char* packed, unsigned packedSize, unsigned char* target, unsigned capacity) {
    ArchiveReader.InputCursor = packed;
    ArchiveReader.BytesLeft = packedSize;
    BeginMemoryOutput(target, capacity);
    Inflate();  // a damaged block is caught by the caller's own checks
    EndMemoryOutput();
    ArchiveReader.InputCursor = nullptr;
    ArchiveReader.BytesLeft = 0;
}
