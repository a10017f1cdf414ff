// Archives spread over several removable disks: which disk is in, and asking for the next.
#pragma once
#include <cstdint>

extern bool Spanned;            // the archive is spanned over several disks
extern bool SpannedVolumesExe;  // its volume files end in .EXE rather than .ZIP
extern uint16_t CurrentDisk;    // disk whose volume file is open
extern uint16_t VolumeLabelDisk;  // disk number of the label read last

constexpr uint16_t NoDiskLabel = 0xFFFF;

// Makes sure disk n is in the drive and opens its volume file as ArchiveFile, at offset 0.
// Unwinds when the user gives up or the file cannot be opened.
void RequestDisk(uint16_t n, bool exe);

// The disk number on the label of the disk in the drive, or NoDiskLabel when there is none.
uint16_t ReadVolumeLabelDisk(char driveLetter);
// The label of the disk in the drive into label (size bytes); false when it cannot be read.
bool QueryVolumeLabel(char driveLetter, char* label, unsigned size);

// The disk number in a volume label of the form PKBACK# 001, or NoDiskLabel.
uint16_t ParseVolumeLabelDisk(const char* label);
