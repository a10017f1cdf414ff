// Traditional ZIP encryption of an entry's stored data.
#pragma once
#include <string>
#include "tools/byte_order.h"

// data behind a 12-byte header of random bytes whose last byte is the CRC's high byte, all
// encrypted with password: what an encrypted entry without a data descriptor stores.
Bytes EncryptEntryData(const Bytes& data, const std::string& password, uint32_t crc);
