// Unpacking the message table at start-up.
#pragma once

// Unpacks the texts into MessageBlock once; a block that would not fit gives the
// header-corrupt box.
void UnpackMessageTable();
