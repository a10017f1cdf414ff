// The one way to end an operation that cannot go on: a box with the text (unattended, a console
// line), then the unwind.
#pragma once

// Results of a run, and the codes an unwind carries.
enum RunResult : int { RunCompleted = 0, RunCancelled = 1, RunAborted = 2 };

// Which read came up short, appended to the read-error message.
enum ReadErrorCode : int {
    ReadEntryNameShort = 1,
    ReadEntryDataShort = 2,
    ReadLocalHeaderAfterSwitch = 3,
    ReadLocalHeaderShort = 4,
    ReadCentralHeaderShort = 6,
    ReadEndRecordShort = 7,
    ReadSignatureAfterSwitch = 8,
    ReadSignatureShort = 9,
    ReadEncryptionHeaderShort = 14,
};

[[noreturn]] void FatalError(const char* text);
[[noreturn]] void ReportHeaderCorrupt();
[[noreturn]] void ReportReadError(int code);
// Ends the operation without a box when the user gives up on a disk: a missing disk fails the run.
[[noreturn]] void AbortRun();
