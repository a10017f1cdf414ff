// The program for disk 1 of a set whose .ZIP volumes another tool split.
#pragma once
#include "tools/build_options.h"
#include "tools/spanned_set.h"

// The stub with its record and strings and no archive bytes, flagged spanned with .ZIP
// volumes. lastVolume is the set's last file, whose central directory gives TotalSize, the
// password flag and summary.Disks.
BuildError BuildSetProgram(const Bytes& stub, const ByteSource& lastVolume, const SfxSettings& settings, Bytes& program,
                           SetSummary& summary);
