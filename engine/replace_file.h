// Replacing an existing file only with a whole, checked one.
#pragma once

// An entry that replaces a file is written to a new file of a unique name in the same folder,
// which takes the old file's place only once its data ended and its CRC matched: until then,
// and after any failure, abort or unwind, the old file stays exactly as it was. Moving it over
// the old name replaces the folder's entry, so another hard link to the old data keeps it.

// Whether the output file is such a replacement, not yet in place.
extern bool ReplacingFile;

// Creates the replacement for the file at the entry's target path; HFILE_ERROR when what stands
// there is no file that may be replaced (a folder, a read-only file) or none could be made.
int CreateReplacementFile();
// Puts the replacement, its data written and its output handle closed, in the old file's place;
// when that fails the run ends with the box that the file cannot be created, and the unwind
// discards the replacement.
void CommitReplacement();
// Deletes a replacement that will not be used, once its output handle is closed too.
void DiscardReplacement();
