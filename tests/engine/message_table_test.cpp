// The unpacked message table: every text as listed, the template after them, guards intact.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "records/message_table.h"
#include "records/packed_resources.h"
#include "tests/engine_support/engine_harness.h"

namespace {

TEST(MessageTable, EveryTextAsListedAndTheTemplateAfterThem) {
    SetUpProgram();  // unpacks the table
    const char* listed[MessageCount] = {};
#define KELVOR_MESSAGE(index, text) listed[index] = text;
#include "image/messages.inc"
#undef KELVOR_MESSAGE
    for (int i = 0; i < MessageCount; i++) EXPECT_STREQ(MessageText(i), listed[i] ? listed[i] : "") << i;
    EXPECT_STREQ(MessageText(MsgAbortQuestion), "Abort unzip operation?");
    EXPECT_STREQ(MessageText(MsgInvalidHeader), "Invalid ZIP header.  Possible cause: file transfer error.");

    // Entry 52 is the main dialog's template: its style word first, then no extended style
    // and 14 items; the bytes after the block stay zero up to the guards.
    const auto* dialog = reinterpret_cast<const unsigned char*>(MessageText(MainDialogTemplateIndex));
    const unsigned char header[] = {0xC4, 0x00, 0xC8, 0x90, 0, 0, 0, 0, 14, 0};
    EXPECT_EQ(std::memcmp(dialog, header, sizeof header), 0);
    EXPECT_EQ(MessageBlock[UnpackedMessagesSize], 0);
    EXPECT_EQ(MessageBlock[MessageBlockSize - 2], 0xDE);
    EXPECT_EQ(MessageBlock[MessageBlockSize - 1], 0xAD);
    // The program hands 1,024 bytes from the template to the dialog box call.
    EXPECT_LE(MessageOffsets[MainDialogTemplateIndex] + 1024, MessageBlockSize);
}

}  // namespace
