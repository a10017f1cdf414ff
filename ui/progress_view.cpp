// A run's progress in the main dialog: the counts, the meter's position and the status line.
#include "ui/progress_view.h"
#include "engine/percentage.h"
#include "engine/progress.h"
#include "records/sfx_config.h"
#include "image/resource.h"
#include "runtime/program_state.h"
#include "ui/meter.h"
#include "ui/unzipping_text.h"

RunProgressRecord RunProgress;

namespace {

constexpr DWORD MeterRefreshInterval = 40;  // milliseconds

// Moves the meter to the run's percentage when the meter is shown, and repaints it at once.
void ShowMeterPosition() {
    if (RunProgress.MeterShown)
        SendDlgItemMessageA(MainWindow, MeterId, MTR_SETPOS, Percentage(RunProgress.BytesDone, SfxConfig.TotalSize), 0);
    InvalidateRect(GetDlgItem(MainWindow, MeterId), nullptr, FALSE);
    UpdateWindow(MainWindow);
}

// Adds a written block to the progress and refreshes the meter after each 64 KB, but not
// more often than the eye can follow: each refresh is a round of window calls, which under
// some platforms cost more than the 64 KB took to unzip.
void CountBytes(uint32_t bytes) {
    RunProgress.BytesDone += bytes;
    if (RunProgress.BytesDone < RunProgress.LastMeterBytes + 0x10000) return;
    const DWORD now = GetTickCount();
    if (now - RunProgress.LastMeterRefresh >= MeterRefreshInterval) {
        RunProgress.LastMeterRefresh = now;
        RunProgress.LastMeterBytes = RunProgress.BytesDone;
        ShowMeterPosition();
    }
}

// The status line names the entry while the meter does not: the meter paints the same text itself.
void ShowEntryStatus() {
    if (RunProgress.MeterShown) return;
    char text[292];
    FormatUnzippingText(text);
    SetDlgItemTextA(MainWindow, StatusLineId, text);
    InvalidateRect(GetDlgItem(MainWindow, StatusLineId), nullptr, FALSE);
}

}  // namespace

void ReportProgress(ProgressStep step, uint32_t bytes) {
    switch (step) {
        case ProgressRunStarts:
            RunProgress.BytesDone = RunProgress.LastMeterBytes = RunProgress.FilesDone = 0;
            RunProgress.RunInProgress = true;
            SetCursor(WaitCursor);
            break;
        case ProgressEntryStarts: ShowEntryStatus(); break;
        case ProgressBytesWritten: CountBytes(bytes); break;
        case ProgressEntryDone: RunProgress.FilesDone++; break;
        case ProgressQuestion:
            if (RunProgress.MeterShown) ShowMeterPosition();
            break;
        case ProgressRunEnds:
            SetCursor(ArrowCursor);
            RunProgress.RunInProgress = false;
            break;
    }
}
