// Boxes that only tell, with nothing to answer but OK: in unattended mode, console lines.
#pragma once

// ShowMessageBox(text, type), or in unattended mode WriteConsoleLine(text), so that nothing
// waits for a person.
void ShowNotice(const char* text, unsigned type);
