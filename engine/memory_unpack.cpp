// Memory input and memory output around one run of the decoder.
#include "engine/memory_unpack.h"
#include "codec/inflate.h"
#include "engine/entry_input.h"
#include "engine/entry_output.h"

void UnpackToMemory(const unsigned char* packed, unsigned packedSize, unsigned char* target, unsigned capacity) {
    BeginMemoryInput(packed, packedSize);
    BeginMemoryOutput(target, capacity);
    Inflate();  // a damaged block is caught by the caller's own checks
    EndMemoryOutput();
    EndMemoryInput();
}
