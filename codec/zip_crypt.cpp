// Traditional ZIP decryption keys and the password check on the encryption header.
#include "codec/zip_crypt.h"
#include "codec/crc32.h"

ZipCryptKeysRecord ZipCryptKeys;

void InitKeys(const char* password) {
    ZipCryptKeys = {0x12345678u, 0x23456789u, 0x34567890u};
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(password); *p; p++) UpdateKeys(*p);
}

void UpdateKeys(unsigned char plain) {
    ZipCryptKeys.Key0 = CrcStep(ZipCryptKeys.Key0, plain);
    ZipCryptKeys.Key1 = (ZipCryptKeys.Key1 + (ZipCryptKeys.Key0 & 0xFF)) * 134775813u + 1;
    ZipCryptKeys.Key2 = CrcStep(ZipCryptKeys.Key2, static_cast<unsigned char>(ZipCryptKeys.Key1 >> 24));
}

void DecryptBlock(unsigned char* bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) {
        unsigned char plain = bytes[i] ^ DecryptByte();
        UpdateKeys(plain);
        bytes[i] = plain;
    }
}

unsigned char EncryptionCheckByte(uint32_t crc32, uint16_t dosTime, bool descriptorFollows) {
    return descriptorFollows ? static_cast<unsigned char>(dosTime >> 8) : static_cast<unsigned char>(crc32 >> 24);
}

int VerifyEncryptionHeader(const unsigned char* header, const char* password, unsigned char checkByte) {
    unsigned char plain[EncryptionHeaderSize];
    for (unsigned i = 0; i < EncryptionHeaderSize; i++) plain[i] = header[i];
    InitKeys(password);
    DecryptBlock(plain, EncryptionHeaderSize);
    return plain[EncryptionHeaderSize - 1] != checkByte;
}
