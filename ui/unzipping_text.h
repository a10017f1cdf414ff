// The text that names the entry being unzipped: the meter draws it across, the status line
// shows it while the meter does not.
#pragma once

// "Unzipping <name>" for CurrentName into buffer, which holds the text plus a 263-character name.
void FormatUnzippingText(char* buffer);
