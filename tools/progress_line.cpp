// One line of progress, redrawn with a carriage return, throttled by a steady clock.
#include "tools/progress_line.h"
#include <chrono>
#include <cstdio>

namespace {

constexpr uint64_t LargeInput = 32ull << 20;

struct ProgressState {
    bool Shown = false;
    std::chrono::steady_clock::time_point Last;
};
ProgressState Progress;

}  // namespace

void ShowProgress(uint64_t done, uint64_t total) {
    if (total < LargeInput) return;
    const auto now = std::chrono::steady_clock::now();
    if (Progress.Shown && done < total && now - Progress.Last < std::chrono::milliseconds(250)) return;
    Progress.Shown = true;
    Progress.Last = now;
    std::fprintf(stderr, "\rsfxbuild: packed %llu of %llu MB", static_cast<unsigned long long>(done >> 20),
                 static_cast<unsigned long long>(total >> 20));
    std::fflush(stderr);
}

void EndProgress() {
    if (Progress.Shown) std::fputc('\n', stderr);
    Progress.Shown = false;
}
