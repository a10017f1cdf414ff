// Where a set's files go, one folder per disk beside the named output, and the disks' labels.
#pragma once
#include <cstdint>
#include <string>

// For out DIR/SETUP.EXE: DIR/disk<N>. The stub opens its own path with the extension replaced
// on every disk, so a set's files share one name and differ by folder and extension.
std::string DiskFolder(const std::string& outPath, uint16_t disk);

// DIR/disk<N>/SETUP<extension>: the output's base name with extension.
std::string DiskFilePath(const std::string& outPath, uint16_t disk, const std::string& extension);

// The label the stub looks for on that disk: PKBACK# 001, PKBACK# 002, ...
std::string VolumeLabel(uint16_t disk);
