// ZIP signatures, kept in the program as their last three bytes only.
#include "engine/zip_layout.h"

unsigned char ZipSignatures[SigCount][SignatureSize];

namespace {

const char StoredSignatures[SigCount][4] = {"K\x03\x04", "K\x07\x08", "K\x01\x02", "K\x05\x06", "K00"};

}  // namespace

void AssembleSignatures() {
    for (int i = 0; i < SigCount; i++) {
        ZipSignatures[i][0] = 'P';
        // Read one byte at a time, so that the compiler cannot fold the four bytes into
        // one constant in the code.
        for (int j = 0; j < 3; j++)
            ZipSignatures[i][j + 1] = *static_cast<const volatile unsigned char*>(
                reinterpret_cast<const unsigned char*>(&StoredSignatures[i][j]));
    }
}

bool IsSignature(const unsigned char* bytes, ZipSignature which) {
    for (unsigned j = 0; j < SignatureSize; j++)
        if (bytes[j] != ZipSignatures[which][j]) return false;
    return true;
}
