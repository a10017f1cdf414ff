// Encryption with the stub's own key schedule, so that both sides agree on every key byte.
#include "tools/zip/zip_encrypt.h"
#include <random>
#include "codec/crc32.h"
#include "codec/zip_crypt.h"

Bytes StartEncryption(const std::string& password, uint32_t crc) {
    // The header's bytes must not repeat between entries or runs: a known plain header would
    // reveal the keys.
    static std::random_device random;
    Bytes header(EncryptionHeaderSize);
    for (unsigned i = 0; i + 1 < EncryptionHeaderSize; i++) header[i] = static_cast<unsigned char>(random());
    header[EncryptionHeaderSize - 1] = EncryptionCheckByte(crc, 0, false);

    BuildCrcTable();
    InitKeys(password.c_str());
    EncryptInPlace(header.data(), header.size());
    return header;
}

void EncryptInPlace(unsigned char* data, size_t n) {
    for (size_t i = 0; i < n; i++) {
        const unsigned char plain = data[i];
        data[i] = plain ^ DecryptByte();
        UpdateKeys(plain);
    }
}
