// Traditional ZIP encryption of an entry's stored data, in pieces as they are written.
#pragma once
#include <string>
#include "tools/io/byte_order.h"

// Starts an entry: keys from password, and the 12-byte header of random bytes whose last byte is
// the CRC's high byte, encrypted, which an encrypted entry without a data descriptor stores first.
Bytes StartEncryption(const std::string& password, uint32_t crc);

// Encrypts the entry's next stored bytes in place, going on from the header and earlier bytes.
void EncryptInPlace(unsigned char* data, size_t n);
