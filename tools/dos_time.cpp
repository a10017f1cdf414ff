// Local time to DOS date and time, clamped to the years a DOS date holds.
#include "tools/dos_time.h"

DosDateTime ToDosDateTime(std::time_t when) {
    const std::tm* local = std::localtime(&when);
    if (!local || local->tm_year < 80) return {(0 << 9) | (1 << 5) | 1, 0};
    if (local->tm_year > 207) return {(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29};
    const auto date = static_cast<uint16_t>((local->tm_year - 80) << 9 | (local->tm_mon + 1) << 5 | local->tm_mday);
    // tm_sec may be 60 on a leap second: 29 is the last 2-second step.
    const int halves = local->tm_sec / 2 > 29 ? 29 : local->tm_sec / 2;
    const auto time = static_cast<uint16_t>(local->tm_hour << 11 | local->tm_min << 5 | halves);
    return {date, time};
}
