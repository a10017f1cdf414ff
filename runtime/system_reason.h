// The system's own words for an error code, for boxes that say why something failed.
#pragma once

// Fills text (size bytes) with the reason, without its line break; "error N" when the system has none.
void SystemReason(unsigned long error, char* text, unsigned size);
