// Images built from archives that real tools made: ZIP tools read them cleanly, the record
// describes them, and a walk made the way the stub walks reaches the end record exactly.
#include <gtest/gtest.h>
#include <cstring>
#include "tests/tools/tools_test_support.h"
#include "tools/output/image_builder.h"

namespace {

const char* const Fixtures[] = {"info-zip-0.zip",        "info-zip-1.zip",        "info-zip-6.zip",
                                "info-zip-9.zip",        "info-zip-encrypted.zip", "info-zip-streamed.zip",
                                "7z.zip",                "bsdtar.zip",             "python-deflated.zip",
                                "python-stored.zip",     "python-streamed.zip",    "jar.zip"};

struct PeView {
    uint32_t Nt, SectionCount, FileAlignment, SectionAlignment, SizeOfImage, EntryPoint;
    const unsigned char* Section(const Bytes& file, unsigned i) const { return &file[SectionTableAt(file) + 40 * i]; }
};

PeView ReadPe(const Bytes& file) {
    const uint32_t nt = GetU32(&file[0x3C]);
    return {nt, GetU16(&file[nt + 6]), GetU32(&file[nt + 60]), GetU32(&file[nt + 56]), GetU32(&file[nt + 80]),
            GetU32(&file[nt + 40])};
}

class FixtureImage : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_FALSE((stub_ = LoadTestStub()).empty());
        zip_ = ReadBytes(ArchiveFixture(GetParam()));
        ASSERT_FALSE(zip_.empty()) << "missing fixture " << GetParam();
        source_ = ReadSource(zip_);
    }

    Bytes Build(CrcCoverage crc = CrcCoverage::Whole) {
        SfxSettings settings;
        settings.Crc = crc;
        Bytes image;
        ImageSummary summary{};
        const BuildError error = BuildImage(stub_, zip_, settings, image, summary);
        EXPECT_EQ(error.Text, "");
        return image;
    }

    Bytes stub_, zip_;
    std::vector<SourceEntry> source_;
};

TEST_P(FixtureImage, ZipToolsReadTheImageWithoutWarnings) {
    TempFolder temp;
    const std::string path = temp.Path("setup.exe");
    WriteBytes(path, Build());
    // The password is ignored for the archives that have no encrypted entry.
    const CommandResult test = RunCommand("unzip -t -q -P Kelvor-test-1 " + ShellQuoted(path));
    EXPECT_EQ(test.ExitCode, 0);
    EXPECT_EQ(test.Output, "No errors detected in compressed data of " + path + ".\n");

    const CommandResult listed = RunCommand("zipinfo -1 " + ShellQuoted(path));
    const CommandResult original = RunCommand("zipinfo -1 " + ShellQuoted(ArchiveFixture(GetParam())));
    EXPECT_EQ(listed.ExitCode, 0) << listed.Output;
    EXPECT_EQ(listed.Output, original.Output);
}

TEST_P(FixtureImage, RecordDescribesTheImage) {
    const Bytes image = Build();
    RecordView record{};
    ASSERT_TRUE(ReadRecord(image, record));
    const PeView pe = ReadPe(image);
    uint64_t total = 0;
    bool encrypted = false;
    for (const SourceEntry& e : source_) {
        total += e.UncompressedSize;
        encrypted |= (e.CentralFlags & 1) != 0;
    }

    // Zeros after the stub, then the five bytes of an empty strings block, ending on the alignment.
    EXPECT_EQ(record.ArchiveOffset % pe.FileAlignment, 0u);
    EXPECT_EQ(record.StringsOffset, record.ArchiveOffset - 5);
    EXPECT_EQ(Bytes(image.begin() + static_cast<long>(stub_.size()), image.begin() + record.ArchiveOffset),
              Bytes(record.ArchiveOffset - stub_.size(), 0));
    EXPECT_EQ(GetU32(&image[record.ArchiveOffset]), 0x04034b50u);
    EXPECT_EQ(GetU32(&image[record.EndRecordOffset]), 0x06054b50u);
    EXPECT_EQ(record.TotalSize, total);
    EXPECT_EQ(record.CompleteMarker, 0xFFFF);
    EXPECT_EQ(record.EntryPoint, pe.EntryPoint);
    EXPECT_EQ(record.EntryPoint, ReadPe(stub_).EntryPoint);
    EXPECT_EQ(record.Flags, encrypted ? 0x100u : 0u) << "the password flag follows the entries";
}

TEST_P(FixtureImage, ImageCrcCoversWhatTheFlagSays) {
    const struct {
        CrcCoverage Crc;
        bool AfterHeaders;
    } cases[] = {{CrcCoverage::Whole, false}, {CrcCoverage::AfterHeaders, true}, {CrcCoverage::None, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Crc));
        const Bytes image = Build(c.Crc);
        RecordView record{};
        ASSERT_TRUE(ReadRecord(image, record));
        EXPECT_EQ((record.Flags & 0x800) != 0, c.AfterHeaders);
        const size_t start = c.AfterHeaders ? SectionTableAt(image) : 0;
        if (c.Crc == CrcCoverage::None)
            EXPECT_EQ(record.ImageCrc, 0u);
        else
            EXPECT_EQ(record.ImageCrc, IndependentImageCrc(image, record.Offset, start, record.ArchiveOffset));
    }
}

// Forward from ArchiveOffset, sizes from local headers only, 16 bytes after data with bit 3:
// every local header must carry its entry's CRC and sizes, and the walk must land on the end
// record the record names, then on the end of the archive's bytes.
TEST_P(FixtureImage, StubWalkReachesTheEndRecordExactly) {
    const Bytes image = Build();
    RecordView record{};
    ASSERT_TRUE(ReadRecord(image, record));
    size_t p = record.ArchiveOffset, locals = 0, centrals = 0;
    for (;;) {
        ASSERT_LE(p + 4, image.size());
        const uint32_t signature = GetU32(&image[p]);
        if (signature == 0x04034b50) {
            ASSERT_LT(locals, source_.size());
            const SourceEntry& e = source_[locals++];
            SCOPED_TRACE(e.Name);
            const unsigned char* h = &image[p];
            ASSERT_LE(GetU16(h + 26), 200);
            EXPECT_EQ(GetU32(h + 14), e.Crc);
            EXPECT_EQ(GetU32(h + 18), e.CompressedSize);
            EXPECT_EQ(GetU32(h + 22), e.UncompressedSize);
            // Everything else as the source wrote it: flags (bit 3 too), time, name, extra.
            Bytes expected = e.LocalHeader;
            std::memcpy(&expected[14], h + 14, 12);
            EXPECT_EQ(Bytes(h, h + expected.size()), expected);
            p += expected.size() + GetU32(h + 18);
            if (GetU16(h + 6) & 8) {
                EXPECT_EQ(GetU32(&image[p]), 0x08074b50u);
                EXPECT_EQ(GetU32(&image[p + 4]), e.Crc);
                EXPECT_EQ(GetU32(&image[p + 8]), e.CompressedSize);
                EXPECT_EQ(GetU32(&image[p + 12]), e.UncompressedSize);
                p += 16;
            }
        } else if (signature == 0x02014b50) {
            centrals++;
            ASSERT_LE(GetU16(&image[p + 28]), 200);
            p += 46 + GetU16(&image[p + 28]) + GetU16(&image[p + 30]) + GetU16(&image[p + 32]);
        } else {
            ASSERT_EQ(signature, 0x06054b50u) << "at offset " << p;
            break;
        }
    }
    EXPECT_EQ(locals, source_.size());
    EXPECT_EQ(centrals, source_.size());
    EXPECT_EQ(p, record.EndRecordOffset);
    EXPECT_EQ(p + 22 + GetU16(&image[p + 20]), image.size()) << "the file ends with the archive";
}

// The strings block is one more section, the archive after it outside every section, and
// outside the fields the builder fills the program part is the stub byte for byte.
TEST_P(FixtureImage, StringsAreTheLastSectionAndTheArchiveFollows) {
    const Bytes image = Build();
    RecordView record{};
    ASSERT_TRUE(ReadRecord(image, record));
    const PeView before = ReadPe(stub_), after = ReadPe(image);
    ASSERT_EQ(after.SectionCount, before.SectionCount + 1);
    const unsigned char* last = before.Section(stub_, before.SectionCount - 1);
    const unsigned char* added = after.Section(image, before.SectionCount);
    const uint32_t align = before.SectionAlignment;
    const uint32_t virtualAddress = (GetU32(last + 12) + GetU32(last + 8) + align - 1) / align * align;
    const uint32_t rawStart = GetU32(added + 20), rawSize = GetU32(added + 16);

    EXPECT_EQ(std::string(reinterpret_cast<const char*>(added), 8), "_kelvor_");
    EXPECT_EQ(rawStart, stub_.size());
    EXPECT_EQ(rawSize % before.FileAlignment, 0u);
    EXPECT_LE(rawStart, record.StringsOffset);
    EXPECT_EQ(rawStart + rawSize, record.ArchiveOffset) << "the strings end the section";
    EXPECT_EQ(GetU32(added + 8), rawSize);
    EXPECT_EQ(GetU32(added + 12), virtualAddress);
    EXPECT_EQ(GetU32(added + 36), 0x40000040u);
    EXPECT_EQ(after.SizeOfImage, (virtualAddress + rawSize + align - 1) / align * align);
    EXPECT_EQ(GetU32(&image[after.Nt + 32]), GetU32(&stub_[before.Nt + 32]) + rawSize);

    Bytes program(image.begin(), image.begin() + static_cast<long>(stub_.size())), expected = stub_;
    for (Bytes* b : {&program, &expected}) {
        std::fill_n(b->begin() + static_cast<long>(record.Offset) + 8, 50, 0);  // the record after its key
        std::fill_n(b->begin() + before.Nt + 6, 2, 0);                          // NumberOfSections
        std::fill_n(b->begin() + before.Nt + 32, 4, 0);                         // SizeOfInitializedData
        std::fill_n(b->begin() + before.Nt + 80, 4, 0);                         // SizeOfImage
        std::fill_n(b->begin() + before.Nt + 88, 4, 0);                         // CheckSum
        std::fill_n(b->begin() + SectionTableAt(stub_) + 40 * before.SectionCount, 40, 0);
    }
    EXPECT_EQ(program, expected);
}

INSTANTIATE_TEST_SUITE_P(Archives, FixtureImage, testing::ValuesIn(Fixtures), [](const auto& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// The streamed fixtures are the ones whose local headers lack what the descriptors hold; were
// a tool to start filling them in, the walk above would no longer prove the builder does.
TEST(FixtureArchives, StreamedOnesLeaveSizesToTheirDescriptors) {
    for (const char* name : {"info-zip-streamed.zip", "bsdtar.zip", "python-streamed.zip", "jar.zip"}) {
        SCOPED_TRACE(name);
        unsigned withoutSizes = 0;
        for (const SourceEntry& e : ReadSource(ReadBytes(ArchiveFixture(name))))
            if ((GetU16(&e.LocalHeader[6]) & 8) && GetU32(&e.LocalHeader[18]) != e.CompressedSize) withoutSizes++;
        EXPECT_GT(withoutSizes, 0u);
    }
}

}  // namespace
