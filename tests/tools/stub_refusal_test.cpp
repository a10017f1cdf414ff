// Stubs that the builder cannot fill and extend are refused, saying what is wrong with them.
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include "tests/tools/tools_test_support.h"
#include "tests/tools/zip_maker.h"
#include "tools/output/image_builder.h"

namespace {

struct StubCase {
    const char* What;
    std::function<void(Bytes& stub, uint32_t nt, size_t record)> Change;
    const char* Expected;
};

uint32_t TableEnd(const Bytes& stub, uint32_t nt) { return SectionTableAt(stub) + 40 * GetU16(&stub[nt + 6]); }

const StubCase Cases[] = {
    {"no record", [](Bytes& s, uint32_t, size_t record) { s[record + 7] = 0; }, "no configuration record"},
    {"record twice", [](Bytes& s, uint32_t, size_t record) { std::copy_n(s.begin() + record, 8, s.begin() + 0x40); },
     "signature occurs twice"},
    {"bytes appended", [](Bytes& s, uint32_t, size_t) { s.insert(s.end(), 512, 0); },
     "512 bytes after the last section"},
    {"cut short", [](Bytes& s, uint32_t, size_t) { s.resize(s.size() - 512); }, "runs past the end of the file"},
    {"headers end at the section table",
     [](Bytes& s, uint32_t nt, size_t) { PutU32(&s[nt + 84], TableEnd(s, nt)); },
     "no room for one more section header"},
    {"bytes after the section table in use", [](Bytes& s, uint32_t nt, size_t) { s[TableEnd(s, nt) + 39] = 1; },
     "the bytes after the section table are in use"},
    {"no MZ", [](Bytes& s, uint32_t, size_t) { s[0] = 'X'; }, "no MZ header"},
    {"no PE", [](Bytes& s, uint32_t nt, size_t) { s[nt + 1] = 'X'; }, "no PE header"},
    {"ARM64", [](Bytes& s, uint32_t nt, size_t) { PutU16(&s[nt + 4], 0xAA64); }, "known kind: machine 0xAA64,"},
    {"the other format's machine",
     [](Bytes& s, uint32_t nt, size_t) { PutU16(&s[nt + 4], GetU16(&s[nt + 4]) ^ 0x14C ^ 0x8664); }, "known kind"},
    {"ROM magic", [](Bytes& s, uint32_t nt, size_t) { PutU16(&s[nt + 24], 0x107); }, "optional header magic 0x107 "},
    {"the other format's optional header size",
     [](Bytes& s, uint32_t nt, size_t) { PutU16(&s[nt + 20], GetU16(&s[nt + 20]) ^ 224 ^ 240); }, "known kind"},
    {"PE headers past the end",
     [](Bytes& s, uint32_t nt, size_t) {
         const size_t at = s.size() - 40;
         std::copy_n(s.begin() + nt, 26, s.begin() + static_cast<long>(at));
         PutU32(&s[0x3C], static_cast<uint32_t>(at));
     },
     "the PE headers do not fit"},
    {"file alignment 3", [](Bytes& s, uint32_t nt, size_t) { PutU32(&s[nt + 60], 3); }, "not a power of two"},
    {"file alignment 2 GiB", [](Bytes& s, uint32_t nt, size_t) { PutU32(&s[nt + 60], 0x80000000); },
     "file alignment 0x80000000 is not a power of two from 0x200 to 0x10000"},
    {"file alignment 256", [](Bytes& s, uint32_t nt, size_t) { PutU32(&s[nt + 60], 0x100); },
     "file alignment 0x100 is not"},
    {"file alignment 128 KiB",
     [](Bytes& s, uint32_t nt, size_t) {
         PutU32(&s[nt + 56], 0x20000);
         PutU32(&s[nt + 60], 0x20000);
     },
     "file alignment 0x20000 is not"},
    {"section alignment 3", [](Bytes& s, uint32_t nt, size_t) { PutU32(&s[nt + 56], 3); },
     "section alignment 0x3 is not a power of two at least the file alignment"},
    {"section alignment below the file alignment",
     [](Bytes& s, uint32_t nt, size_t) { PutU32(&s[nt + 56], GetU32(&s[nt + 60]) / 2); }, "section alignment 0x"},
    {"sections ending past 32 bits",
     [](Bytes& s, uint32_t nt, size_t) {
         PutU32(&s[TableEnd(s, nt) - 40 + 8], 0x2000);
         PutU32(&s[TableEnd(s, nt) - 40 + 12], 0xFFFFF000);
     },
     "the sections end at 0x100001000 in memory, past 32 bits"},
    {"sections ending where the next boundary is past 32 bits",
     [](Bytes& s, uint32_t nt, size_t) {
         PutU32(&s[TableEnd(s, nt) - 40 + 8], 1);
         PutU32(&s[TableEnd(s, nt) - 40 + 12], 0xFFFFF000);
     },
     "the sections end at 0xFFFFF001 in memory, past 32 bits"},
};

TEST(StubRefusal, RefusesStubsItCannotExtend) {
    const Bytes stub = LoadTestStub();
    ASSERT_FALSE(stub.empty());
    RecordView record{};
    ASSERT_TRUE(ReadRecord(stub, record));
    const uint32_t nt = GetU32(&stub[0x3C]);
    const Bytes zip = MakeZip({MadeEntry{"a.txt"}}).Data;
    for (const StubCase& c : Cases) {
        SCOPED_TRACE(c.What);
        Bytes changed = stub, image;
        c.Change(changed, nt, record.Offset);
        ImageSummary summary{};
        const BuildError error = BuildImage(changed, zip, SfxSettings{}, image, summary);
        EXPECT_EQ(error.Source, ErrorSource::Stub);
        EXPECT_NE(error.Text.find(c.Expected), std::string::npos) << error.Text;
    }
}

// Either kind of stub is taken, its section table and CRC coverage after its own headers.
TEST(StubKinds, TakesTheStubOfEitherKind) {
    const Bytes stub = LoadTestStub();
    ASSERT_FALSE(stub.empty());
    const char* kind = std::getenv("KELVOR_TEST_STUB_KIND");
    const bool pe32Plus = kind && std::string(kind) == "win64";
    SfxSettings settings;
    settings.Crc = CrcCoverage::AfterHeaders;
    Bytes image;
    ImageSummary summary{};
    ASSERT_EQ(BuildImage(stub, MakeZip({MadeEntry{"a.txt"}}).Data, settings, image, summary).Text, "");
    EXPECT_STREQ(summary.StubFormat->Name, pe32Plus ? "64-bit x86-64 (PE32+)" : "32-bit i386 (PE32)");
    EXPECT_EQ(summary.CrcStart, GetU32(&stub[0x3C]) + (pe32Plus ? 264u : 248u));
}

}  // namespace
