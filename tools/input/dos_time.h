// File times as MS-DOS dates and times: local, as the stub reads them back, or UTC for reproducible archives.
#pragma once
#include <cstdint>
#include <ctime>

struct DosDateTime {
    uint16_t Date, Time;
};

// A DOS time holds 1980 to 2107 in 2-second steps: earlier times become 1980-01-01 00:00:00,
// later ones 2107-12-31 23:59:58, odd seconds the even second before. In the builder's local
// time zone.
DosDateTime ToDosDateTime(std::time_t when);
// The same in UTC: the same bytes in every time zone.
DosDateTime ToUtcDosDateTime(std::time_t when);
