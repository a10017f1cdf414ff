// The recovery point in force and the unwind to it.
#include "startup/recovery_point.h"
#include <windows.h>

std::jmp_buf* RecoveryPoint;

void Unwind(int code) {
    if (!RecoveryPoint) ExitProcess(0);
    std::longjmp(*RecoveryPoint, code);
}
