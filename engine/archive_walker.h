// One extraction run: the archive walked forward from its first local header to its end.
#pragma once

// Extracts every entry under TargetFolder; returns a RunResult.
int ExtractRun();
