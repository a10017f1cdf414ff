// The deflated inputs as files, written by the host benchmark and read by the Windows timing program.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One deflated stream and what decoding it must give. In the file, per stream: RawSize,
// Deflated.size() and Crc as little-endian 32-bit words, then the deflated bytes.
struct StreamRecord {
    uint32_t RawSize;
    uint32_t Crc;
    std::vector<unsigned char> Deflated;
};

bool WriteStreams(const std::string& path, const std::vector<StreamRecord>& streams);
bool ReadStreams(const std::string& path, std::vector<StreamRecord>& streams);
