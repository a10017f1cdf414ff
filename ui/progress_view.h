// A run's progress as the dialog keeps and shows it: the counts, the meter's throttle and
// position, and the status line.
#pragma once
#include <windows.h>
#include <cstdint>

// Zeroed (but for MeterShown and LastMeterRefresh) when a run starts, moved by ReportProgress as
// the engine reports; MeterShown is set by the main dialog as it shows and hides the meter.
struct RunProgressRecord {
    uint32_t BytesDone;       // bytes of full output blocks written in this run
    uint32_t FilesDone;       // file entries whose data this run decoded
    uint32_t LastMeterBytes;  // BytesDone when the meter last moved
    DWORD LastMeterRefresh;   // the tick count then
    bool RunInProgress;       // set exactly while ExtractRun runs; the dialog's timer shows the meter only then
    bool MeterShown;          // the meter shows in place of the status line
};
extern RunProgressRecord RunProgress;
