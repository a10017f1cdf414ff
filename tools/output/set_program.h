// The program for disk 1 of a set whose .ZIP volumes another tool split.
#pragma once
#include "tools/output/sfx_settings.h"
#include "tools/output/spanned_set.h"

// The stub with its record and strings and no archive bytes, flagged spanned with .ZIP volumes.
// archive is the model ReadZipArchive made of the set's last volume (ZipSource::LastVolume),
// whose central directory gives TotalSize, the password flag and summary.Disks.
BuildError BuildSetProgram(const Bytes& stub, ZipArchive& archive, const ByteSource& lastVolume,
                           const SfxSettings& settings, Bytes& program, SetSummary& summary);

// The same from the last volume's bytes alone, read here.
BuildError BuildSetProgram(const Bytes& stub, const ByteSource& lastVolume, const SfxSettings& settings, Bytes& program,
                           SetSummary& summary);
