// The archive checked against its central directory before anything is written.
#pragma once

// ZIP tools and scanners list the central directory; the walk writes what the local headers say.
// So before a single-file archive is unzipped, its local headers, walked from the archive's
// start as the walk goes, must be exactly the central entries in order: same offsets, names,
// flags that change what is written (encryption, descriptor, UTF-8 name), methods, CRCs and
// sizes, descriptors that repeat them, the same name chosen from each header's extra field, and
// no byte between two entries or before the directory that no entry accounts for. Otherwise
// the run ends with the damaged-image box before it writes anything. An archive without an end
// record that ZIP tools would find lists nothing to disagree with and is walked as it stands.
void CheckCentralDirectory();
