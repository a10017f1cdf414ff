// File times as MS-DOS dates and times, in the builder's local time zone as the stub reads them back.
#pragma once
#include <cstdint>
#include <ctime>

struct DosDateTime {
    uint16_t Date, Time;
};

// A DOS time holds 1980 to 2107 in 2-second steps: earlier times become 1980-01-01 00:00:00,
// later ones 2107-12-31 23:59:58, odd seconds the even second before.
DosDateTime ToDosDateTime(std::time_t when);
