// Writing one file entry: create, decode, stamp, close, check the CRC.
#pragma once

void ExtractEntry();
void CreateOutputFile();
void SetOutputFileTime();
void ShowEntryStatus();
// "Unzipping <name>" into buffer, which holds the text plus a 263-character name.
void FormatUnzippingText(char* buffer);
