// One extraction run: the archive walked forward from its first local header to its end.
#pragma once

// Set exactly while ExtractRun runs; the dialog's timer shows the meter only then.
extern bool RunInProgress;

// Extracts every entry under TargetFolder; returns a RunResult.
int ExtractRun();
