// A run's progress in the main dialog: the meter's position and the status line.
#include <windows.h>
#include "engine/output_sink.h"
#include "engine/percentage.h"
#include "engine/progress.h"
#include "records/sfx_config.h"
#include "image/resource.h"
#include "runtime/program_state.h"
#include "ui/meter.h"

void ShowMeterPosition() {
    if (MeterShown) SendDlgItemMessageA(MainWindow, MeterId, MTR_SETPOS, Percentage(BytesDone, SfxConfig.TotalSize), 0);
    InvalidateRect(GetDlgItem(MainWindow, MeterId), nullptr, FALSE);
    UpdateWindow(MainWindow);
}

void ShowStatusText(const char* text) {
    SetDlgItemTextA(MainWindow, StatusLineId, text);
    InvalidateRect(GetDlgItem(MainWindow, StatusLineId), nullptr, FALSE);
}
