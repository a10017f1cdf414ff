// Deterministic inputs for the codec tests and benchmarks: text, binary, random, runs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// Words and punctuation drawn from a fixed vocabulary: compresses like prose.
Bytes MakeText(size_t size, uint32_t seed = 1);
// Records of small integers, offsets and padding: compresses like program data.
Bytes MakeBinary(size_t size, uint32_t seed = 2);
// Incompressible bytes.
Bytes MakeRandom(size_t size, uint32_t seed = 3);
// Runs of one byte, 1 to 600 long: highly compressible.
Bytes MakeRuns(size_t size, uint32_t seed = 4);

// Raw DEFLATE of data by zlib (windowBits -15).
Bytes ZlibDeflate(const Bytes& data, int level, int strategy);
