// The recovery point in force and the unwind to it.
#include "startup/recovery_point.h"
#include <windows.h>
#include "startup/program_state.h"

std::jmp_buf* RecoveryPoint;

void Unwind(int code) {
    if (!RecoveryPoint) ExitProcess(ProgramExitCode);
    std::longjmp(*RecoveryPoint, code);
}
