// What a run tells the user as it goes, through one call: the dialog (ui/progress_view.cpp)
// counts, throttles and draws; the engine only reports.
#pragma once
#include <cstdint>

enum ProgressStep : int {
    ProgressRunStarts,     // ExtractRun begins: nothing is counted yet
    ProgressEntryStarts,   // a file entry's data is about to be written, under CurrentName
    ProgressBytesWritten,  // bytes more of a full output block were written
    ProgressEntryDone,     // a file entry's data is all decoded: one more file
    ProgressQuestion,      // a question about an existing file is about to be put
    ProgressRunEnds,       // ExtractRun returns, completed or not
};

// Implemented by the dialog; bytes counts only with ProgressBytesWritten.
void ReportProgress(ProgressStep step, uint32_t bytes);
