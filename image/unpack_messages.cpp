// Unpacking the message table at start-up: through the decoder, checked against its block.
#include "image/unpack_messages.h"
#include <windows.h>
#include "engine/memory_unpack.h"
#include "records/message_table.h"
#include "records/packed_resources.h"
#include "runtime/fatal_error.h"

namespace {

constexpr unsigned SentinelAt = MessageBlockSize - 2;

}  // namespace

void UnpackMessageTable() {
    auto* buffer = static_cast<unsigned char*>(LocalAlloc(LMEM_ZEROINIT, MessageBlockSize));
    if (!buffer) ReportHeaderCorrupt();
    // Output that reaches the sentinels is more than the block may hold.
    buffer[SentinelAt] = 0xDE;
    buffer[SentinelAt + 1] = 0xAD;
    UnpackToMemory(PackedMessages, PackedMessagesSize, buffer, MessageBlockSize);
    if (buffer[SentinelAt] != 0xDE || buffer[SentinelAt + 1] != 0xAD) ReportHeaderCorrupt();
    OemToCharBuffA(reinterpret_cast<LPCSTR>(buffer), reinterpret_cast<LPSTR>(buffer), MessageOffsets[MessageCount]);
    HGLOBAL memory = GlobalAlloc(GMEM_ZEROINIT, MessageBlockSize);
    auto* block = memory ? static_cast<unsigned char*>(GlobalLock(memory)) : nullptr;
    if (!block) ReportHeaderCorrupt();
    CopyMemory(block, buffer, MessageBlockSize);
    LocalFree(buffer);
    MessageBlock = block;
}
