// The compressed texts and dialog templates that the build writes into the program's data.
#pragma once
#include <cstdint>

constexpr unsigned MessageOffsetCount = 53;

// Offsets of texts 0 to 51 in the unpacked block; the last is the main dialog template's.
extern const uint32_t MessageOffsets[MessageOffsetCount];
extern const unsigned char PackedMessages[];
extern const uint32_t PackedMessagesSize, UnpackedMessagesSize;
extern const unsigned char PackedPasswordDialog[];
extern const uint32_t PackedPasswordDialogSize, UnpackedPasswordDialogSize;
