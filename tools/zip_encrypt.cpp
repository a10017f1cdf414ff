// Encryption with the stub's own key schedule, so that both sides agree on every key byte.
#include "tools/zip_encrypt.h"
#include <random>
#include "codec/crc32.h"
#include "codec/zip_crypt.h"

namespace {

void EncryptInto(const unsigned char* plain, size_t count, Bytes& out) {
    for (size_t i = 0; i < count; i++) {
        out.push_back(plain[i] ^ DecryptByte());
        UpdateKeys(plain[i]);
    }
}

}  // namespace

Bytes EncryptEntryData(const Bytes& data, const std::string& password, uint32_t crc) {
    // The header's bytes must not repeat between entries or runs: a known plain header would
    // reveal the keys.
    static std::random_device random;
    unsigned char header[EncryptionHeaderSize];
    for (unsigned i = 0; i + 1 < EncryptionHeaderSize; i++) header[i] = static_cast<unsigned char>(random());
    header[EncryptionHeaderSize - 1] = EncryptionCheckByte(crc, 0, false);

    BuildCrcTable();
    InitKeys(password.c_str());
    Bytes out;
    out.reserve(EncryptionHeaderSize + data.size());
    EncryptInto(header, EncryptionHeaderSize, out);
    EncryptInto(data.data(), data.size(), out);
    return out;
}
