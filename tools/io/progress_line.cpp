// One line of progress, drawn when a stretch of work starts and ends and in between at most four
// times a second, redrawn with a carriage return and erased when the work is done.
#include "tools/io/progress_line.h"
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

struct ProgressState {
    bool Enabled = false, Shown = false;
    const char* Work = "";
    uint64_t Done = 0, Total = 0;
    std::chrono::steady_clock::time_point Last;
};
ProgressState Progress;

void Draw() {
    const uint64_t done = std::min(Progress.Done, Progress.Total);
    // Whole megabytes, or kilobytes for work below 10 MB, where megabytes would hardly move.
    const bool large = Progress.Total >= (10u << 20);
    const int shift = large ? 20 : 10;
    std::fprintf(stderr, "\rsfxbuild: %s %llu of %llu %s\033[K", Progress.Work,
                 static_cast<unsigned long long>(done >> shift),
                 static_cast<unsigned long long>(Progress.Total >> shift), large ? "MB" : "KB");
    std::fflush(stderr);
    Progress.Shown = true;
    Progress.Last = std::chrono::steady_clock::now();
}

}  // namespace

void EnableProgress(bool on) { Progress.Enabled = on; }

void StartProgress(const char* work, uint64_t total) {
    if (!Progress.Enabled) return;
    Progress.Work = work;
    Progress.Done = 0;
    Progress.Total = total;
    Draw();
}

void AdvanceProgress(uint64_t bytes) {
    if (!Progress.Enabled || !Progress.Shown) return;
    Progress.Done += bytes;
    if (Progress.Done >= Progress.Total ||
        std::chrono::steady_clock::now() - Progress.Last >= std::chrono::milliseconds(250))
        Draw();
}

void EndProgress() {
    if (Progress.Shown) std::fputs("\r\033[K", stderr);
    Progress.Shown = false;
}
