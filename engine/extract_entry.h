// Writing one file entry: create, decode, stamp, close, check the CRC.
#pragma once

void ExtractEntry();
// Names the entry in CurrentName and opens its output, new or a replacement; a stored entry whose
// sizes differ ends the run before anything is created.
void CreateOutputFile();
void SetOutputFileTime();
void ShowEntryStatus();
// "Unzipping <name>" into buffer, which holds the text plus a 263-character name.
void FormatUnzippingText(char* buffer);
