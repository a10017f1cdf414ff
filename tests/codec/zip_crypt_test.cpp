// Decryption of entries encrypted by real tools, and the password check with both check bytes.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "codec/crc32.h"
#include "codec/zip_crypt.h"
#include "tests/support/codec_doubles.h"
#include "tests/support/test_data.h"

namespace {

const char* const Password = "Kelvor-test-1";

Bytes ReadFixture(const std::string& name) {
    Bytes data;
    if (FILE* f = std::fopen((std::string(KELVOR_FIXTURES) + "/crypt/" + name).c_str(), "rb")) {
        unsigned char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) data.insert(data.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return data;
}

uint32_t Le(const Bytes& d, size_t at, int size) {
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; i--) v = v << 8 | d[at + static_cast<size_t>(i)];
    return v;
}

struct Entry {
    std::string Name;
    uint16_t Flags, Method, DosTime;
    uint32_t Crc;
    Bytes Data;  // encryption header and encrypted data
};

// Entries found through the central directory, which holds sizes even when bit 3 is set.
std::vector<Entry> ReadEntries(const Bytes& zip) {
    std::vector<Entry> entries;
    if (zip.size() < 22) return entries;
    size_t end = zip.size() - 22;
    while (end > 0 && Le(zip, end, 4) != 0x06054b50) end--;
    size_t at = Le(zip, end + 16, 4);
    for (unsigned i = Le(zip, end + 10, 2); i > 0; i--) {
        Entry e;
        e.Flags = static_cast<uint16_t>(Le(zip, at + 8, 2));
        e.Method = static_cast<uint16_t>(Le(zip, at + 10, 2));
        e.DosTime = static_cast<uint16_t>(Le(zip, at + 12, 2));
        e.Crc = Le(zip, at + 16, 4);
        uint32_t size = Le(zip, at + 20, 4);
        size_t nameLength = Le(zip, at + 28, 2);
        e.Name.assign(zip.begin() + static_cast<long>(at + 46), zip.begin() + static_cast<long>(at + 46 + nameLength));
        size_t local = Le(zip, at + 42, 4);
        size_t data = local + 30 + Le(zip, local + 26, 2) + Le(zip, local + 28, 2);
        e.Data.assign(zip.begin() + static_cast<long>(data), zip.begin() + static_cast<long>(data + size));
        entries.push_back(e);
        at += 46 + nameLength + Le(zip, at + 30, 2) + Le(zip, at + 32, 2);
    }
    return entries;
}

// Decrypts the data after a checked header in blocks of the given size, then decodes it.
Bytes Extract(Entry e, size_t block) {
    unsigned char* data = e.Data.data() + EncryptionHeaderSize;
    size_t size = e.Data.size() - EncryptionHeaderSize;
    for (size_t at = 0; at < size; at += block)
        DecryptBlock(data + at, static_cast<uint32_t>(size - at < block ? size - at : block));
    if (e.Method == 0) return Bytes(data, data + size);
    EXPECT_EQ(RunInflate(data, size), 0);
    return Log.Output;
}

uint32_t CrcOf(const Bytes& b) {
    Crc32.Register = 0xFFFFFFFF;
    UpdateCrc(b.data(), static_cast<uint32_t>(b.size()));
    return ~Crc32.Register;
}

TEST(ZipCrypt, RealArchivesDecryptWithTheRightPassword) {
    BuildCrcTable();
    for (const char* archive : {"crypt.zip", "seven.zip"}) {
        const std::vector<Entry> entries = ReadEntries(ReadFixture(archive));
        ASSERT_EQ(entries.size(), 2u) << archive;
        for (const Entry& e : entries) {
            SCOPED_TRACE(std::string(archive) + ": " + e.Name);
            ASSERT_TRUE(e.Flags & 1);
            const unsigned char check = EncryptionCheckByte(e.Crc, e.DosTime, (e.Flags & 8) != 0);
            const Bytes plain = ReadFixture(e.Name);
            for (size_t block : {size_t{1}, size_t{100}, size_t{2048}}) {
                ASSERT_EQ(VerifyEncryptionHeader(e.Data.data(), Password, check), 0);
                const Bytes out = Extract(e, block);
                EXPECT_TRUE(out == plain);
                EXPECT_EQ(CrcOf(out), e.Crc);
            }
        }
    }
}

TEST(ZipCrypt, WrongPasswordsFailTheCheckByte) {
    BuildCrcTable();
    for (const char* archive : {"crypt.zip", "seven.zip"})
        for (const Entry& e : ReadEntries(ReadFixture(archive))) {
            const unsigned char check = EncryptionCheckByte(e.Crc, e.DosTime, (e.Flags & 8) != 0);
            for (const char* wrong : {"", "kelvor-test-1", "Kelvor-test-2", "Kelvor-test-1 "})
                EXPECT_NE(VerifyEncryptionHeader(e.Data.data(), wrong, check), 0) << archive << ", " << wrong;
        }
}

// Info-ZIP sets bit 3 and checks the time's high byte; 7-Zip leaves it clear and checks the CRC's.
TEST(ZipCrypt, CheckByteFollowsBit3) {
    BuildCrcTable();
    const Entry withDescriptor = ReadEntries(ReadFixture("crypt.zip"))[0];
    const Entry withCrc = ReadEntries(ReadFixture("seven.zip"))[0];
    ASSERT_TRUE(withDescriptor.Flags & 8);
    ASSERT_FALSE(withCrc.Flags & 8);
    EXPECT_EQ(EncryptionCheckByte(0x62404C47, 0x4989, true), 0x49);
    EXPECT_EQ(EncryptionCheckByte(0x62404C47, 0x4989, false), 0x62);
    EXPECT_EQ(VerifyEncryptionHeader(withDescriptor.Data.data(), Password, static_cast<unsigned char>(withDescriptor.DosTime >> 8)), 0);
    EXPECT_NE(VerifyEncryptionHeader(withDescriptor.Data.data(), Password, static_cast<unsigned char>(withDescriptor.Crc >> 24)), 0);
    EXPECT_EQ(VerifyEncryptionHeader(withCrc.Data.data(), Password, static_cast<unsigned char>(withCrc.Crc >> 24)), 0);
    EXPECT_NE(VerifyEncryptionHeader(withCrc.Data.data(), Password, static_cast<unsigned char>(withCrc.DosTime >> 8)), 0);
}

}  // namespace
