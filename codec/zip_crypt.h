// Traditional ZIP decryption: three keys advanced by every plain byte.
#pragma once
#include <cstdint>

struct ZipCryptKeysRecord {
    uint32_t Key0, Key1, Key2;
};
extern ZipCryptKeysRecord ZipCryptKeys;

constexpr unsigned EncryptionHeaderSize = 12;

void InitKeys(const char* password);
void UpdateKeys(unsigned char plain);

inline unsigned char DecryptByte() {
    uint32_t t = (ZipCryptKeys.Key2 & 0xFFFF) | 2;
    return static_cast<unsigned char>((t * (t ^ 1)) >> 8);
}

// Decrypts count bytes in place, in order; the reader calls it once per block it reads.
void DecryptBlock(unsigned char* bytes, uint32_t count);

// The byte the last header byte must decrypt to: the CRC's high byte, or, when the real
// CRC follows the data in a descriptor, the high byte of the DOS time.
unsigned char EncryptionCheckByte(uint32_t crc32, uint16_t dosTime, bool descriptorFollows);

// Sets the keys from password and runs them through the 12 header bytes. Returns 0 when the
// last one decrypts to checkByte (the keys are then ready for the data), non-zero otherwise.
int VerifyEncryptionHeader(const unsigned char* header, const char* password, unsigned char checkByte);
