// The decoder benchmarks' inputs: real files of this machine and generated data, raw and deflated.
#pragma once
#include <vector>
#include "bench/stream_file.h"

struct BenchInput {
    const char* Name;
    // One raw part per deflated stream; the streams are decoded one after another.
    std::vector<std::vector<unsigned char>> Raw;
    std::vector<StreamRecord> Streams;
    size_t RawSize;
};

// mixed (files of this machine, each deflated on its own), logs, incompressible, repetitive.
constexpr int BenchInputCount = 4;
extern const char* const BenchInputNames[BenchInputCount];

// Built on first use and kept for the process.
const BenchInput& GetBenchInput(int index);
