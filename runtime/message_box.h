// Every box the program shows goes through here: captioned, owned by the main dialog.
#pragma once

// MessageBoxA with MainWindow as owner and the program's caption; returns the button id.
// Tests link a scripted version that answers from a list and records the texts.
int ShowMessageBox(const char* text, unsigned type);
