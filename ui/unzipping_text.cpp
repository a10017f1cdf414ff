// "Unzipping <name>", worded from the message table, named from CurrentName.
#include "ui/unzipping_text.h"
#include <windows.h>
#include "engine/display_name.h"
#include "records/message_table.h"

void FormatUnzippingText(char* buffer) { wsprintfA(buffer, MessageText(MsgUnzipping), ShownFileName(CurrentName)); }
