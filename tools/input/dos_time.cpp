// Local or UTC time to DOS date and time, clamped to the years a DOS date holds.
#include "tools/input/dos_time.h"

namespace {

DosDateTime FromCalendar(const std::tm* when) {
    if (!when || when->tm_year < 80) return {(0 << 9) | (1 << 5) | 1, 0};
    if (when->tm_year > 207) return {(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29};
    const auto date = static_cast<uint16_t>((when->tm_year - 80) << 9 | (when->tm_mon + 1) << 5 | when->tm_mday);
    // tm_sec may be 60 on a leap second: 29 is the last 2-second step.
    const int halves = when->tm_sec / 2 > 29 ? 29 : when->tm_sec / 2;
    const auto time = static_cast<uint16_t>(when->tm_hour << 11 | when->tm_min << 5 | halves);
    return {date, time};
}

}  // namespace

DosDateTime ToDosDateTime(std::time_t when) { return FromCalendar(std::localtime(&when)); }

DosDateTime ToUtcDosDateTime(std::time_t when) { return FromCalendar(std::gmtime(&when)); }
