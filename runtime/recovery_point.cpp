// The recovery point in force and the unwind to it.
#include "runtime/recovery_point.h"
#include <windows.h>
#include "runtime/program_state.h"

std::jmp_buf* RecoveryPoint;

void Unwind(int code) {
    if (!RecoveryPoint) ExitProcess(ProgramExitCode);
    std::longjmp(*RecoveryPoint, code);
}
