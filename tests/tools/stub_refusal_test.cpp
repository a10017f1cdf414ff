// Stubs that the builder cannot fill and extend are refused, saying what is wrong with them.
#include <gtest/gtest.h>
#include <functional>
#include "tests/tools/tools_test_support.h"
#include "tests/tools/zip_maker.h"
#include "tools/image_builder.h"

namespace {

struct StubCase {
    const char* What;
    std::function<void(Bytes& stub, uint32_t nt, size_t record)> Change;
    const char* Expected;
};

uint32_t TableEnd(const Bytes& stub, uint32_t nt) { return nt + 248 + 40 * GetU16(&stub[nt + 6]); }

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
    {"PE32+", [](Bytes& s, uint32_t nt, size_t) { PutU16(&s[nt + 24], 0x20B); }, "32-bit i386 PE"},
    {"other machine", [](Bytes& s, uint32_t nt, size_t) { PutU16(&s[nt + 4], 0x8664); }, "32-bit i386 PE"},
    {"file alignment 3", [](Bytes& s, uint32_t nt, size_t) { PutU32(&s[nt + 60], 3); }, "not a power of two"},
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

}  // namespace
