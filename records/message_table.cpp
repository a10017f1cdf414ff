// The message table's texts by index, once start-up has unpacked them.
#include "records/message_table.h"
#include "records/packed_resources.h"

unsigned char* MessageBlock;

const char* MessageText(int index) { return reinterpret_cast<const char*>(MessageBlock + MessageOffsets[index]); }
