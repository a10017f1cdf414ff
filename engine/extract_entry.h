// Writing one file entry: create, decode, stamp, close, check the CRC.
#pragma once

// Writes the current file entry, its input begun (and its encryption header read), to its
// target path, and checks it; ends the run on any failure.
void ExtractEntry();
// Names the entry in CurrentName and opens its output, new or a replacement; a stored entry whose
// sizes differ ends the run before anything is created.
void CreateOutputFile();
void SetOutputFileTime();
