// Unpacking into memory: contiguous output across blocks, bounded by the target's capacity.
#include <gtest/gtest.h>
#include <windows.h>
#include <zlib.h>
#include <cstring>
#include "codec/crc32.h"
#include "codec/inflate_io.h"
#include "engine/memory_unpack.h"
#include "engine/entry_output.h"
#include "tests/engine_support/engine_harness.h"
#include "tests/support/test_data.h"
#include "ui/progress_view.h"

namespace {

Bytes Texts(size_t size) {
    Bytes b(size);
    for (size_t i = 0; i < size; i++) b[i] = static_cast<unsigned char>("Unzipping %s\0Setup\0"[i % 19]);
    return b;
}

TEST(MemoryUnpack, LandsContiguouslyAndTouchesNothingElse) {
    SetUpProgram();
    const Bytes data = Texts(4295);
    const Bytes packed = ZlibDeflate(data, 9, Z_DEFAULT_STRATEGY);
    Bytes target(5619, 0);
    RunProgress.BytesDone = 12345;
    Crc32.Register = 0xABCDEF01;
    UnpackToMemory(packed.data(), static_cast<unsigned>(packed.size()), target.data(), 5619);
    EXPECT_EQ(std::memcmp(target.data(), data.data(), data.size()), 0);
    EXPECT_EQ(target[4295], 0);
    EXPECT_EQ(RunProgress.BytesDone, 12345u);
    EXPECT_EQ(Crc32.Register, 0xABCDEF01u);
    EXPECT_EQ(EntryOutput.MemoryEnd, nullptr);
    EXPECT_EQ(InflateInput.Cursor, nullptr);
}

// A block that unpacks to more than its target holds stops at the target's end.
TEST(MemoryUnpack, NeverWritesPastTheTarget) {
    SetUpProgram();
    const Bytes data = Texts(10000);
    const Bytes packed = ZlibDeflate(data, 9, Z_DEFAULT_STRATEGY);
    HANDLE heap = GetProcessHeap();
    // The target ends right before a guard that must stay untouched.
    auto* block = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 600 + 64));
    std::memset(block + 600, 0x5A, 64);
    UnpackToMemory(packed.data(), static_cast<unsigned>(packed.size()), block, 600);
    EXPECT_EQ(std::memcmp(block, data.data(), 600), 0);
    for (int i = 0; i < 64; i++) EXPECT_EQ(block[600 + i], 0x5A) << i;
    HeapFree(heap, 0, block);
}

}  // namespace
