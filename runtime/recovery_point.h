// Where an unwind lands: the run's recovery point during a run, the start-up one otherwise.
#pragma once
#include <csetjmp>

// The context in force; null before start-up arms its own. Arming is a setjmp in the frame
// that owns the context (it cannot live in a called function), which then sets this.
extern std::jmp_buf* RecoveryPoint;

// setjmp without a frame on both targets, so that the jump back only restores registers. The
// program has no unwind tables: given a frame, the x86-64 runtime would walk the stack by them.
#if defined(_WIN64)
#define ArmRecoveryPoint(point) _setjmp((point), nullptr)
#else
#define ArmRecoveryPoint(point) setjmp(point)
#endif

// Unwinds to the recovery point in force with code (1 or 2). With none in force the box
// has been shown and the program ends with ProgramExitCode.
[[noreturn]] void Unwind(int code);
