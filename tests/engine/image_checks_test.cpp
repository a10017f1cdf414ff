// The start-up checks on images from the builder: CRC coverage, end record, entry point.
#include <gtest/gtest.h>
#include <windows.h>
#include <csetjmp>
#include <algorithm>
#include <functional>
#include "engine/archive_file.h"
#include "image/image_checks.h"
#include "image/pe_headers.h"
#include "records/message_table.h"
#include "records/sfx_config.h"
#include "runtime/program_state.h"
#include "runtime/recovery_point.h"
#include "tests/engine_support/engine_harness.h"
#include "tests/engine_support/scripted_boxes.h"
#include "tools/output/image_builder.h"

namespace {

// Builds the info-zip-6.zip fixture with default settings except for how much of the image the
// stored CRC covers, so each test can compare coverage modes on the same archive.
BuiltImage BuildFixtureImage(CrcCoverage coverage) {
    SfxSettings settings;
    settings.Crc = coverage;
    return BuildFixtureImage("info-zip-6.zip", settings);
}

// Runs check as the start-up code would, with image standing as the program's own file and record
// as its configuration; the result is the unwind code, 0 when check returned normally.
int RunCheck(const Bytes& image, const SfxConfigRecord& record, const std::function<void()>& check) {
    return RunAtStartup(image, record, true, check);
}

// Feeds VerifyImageCrc the record's archive offset, stored CRC and signature, so a changed record
// field is tested as well as a changed image byte.
int VerifyCrc(const Bytes& image, const SfxConfigRecord& record) {
    return RunCheck(image, record, [&] { VerifyImageCrc(record.ArchiveOffset, record.ImageCrc, record.Signature); });
}

TEST(ImageChecks, CrcCoversWhatItShould) {
    const BuiltImage whole = BuildFixtureImage(CrcCoverage::Whole);
    EXPECT_EQ(VerifyCrc(whole.Image, whole.Record), 0);
    EXPECT_TRUE(BoxesSeen.empty());

    const uint32_t record = whole.Record.StringsOffset - 1;  // a byte of the program part
    // Flipping one bit anywhere in the covered range must fail: 0x3E lies inside e_lfanew in the
    // DOS header, 0x100 in the headers, then the program part and the last byte before the
    // archive. Each run must end with unwind 2 and exactly one header-corrupt box.
    const uint32_t changes[] = {0x3E, 0x100, record, whole.Record.ArchiveOffset - 1};
    for (uint32_t at : changes) {
        Bytes changed = whole.Image;
        changed[at] ^= 1;
        EXPECT_EQ(VerifyCrc(changed, whole.Record), 2) << at;
        ASSERT_EQ(BoxesSeen.size(), 1u);
        EXPECT_EQ(BoxesSeen[0].Text, HeaderCorruptText);
    }

    // Without the headers: the DOS header and the optional header's last byte (which ends at
    // 248 or 264 bytes, as the program's format has it) may change, the section table may not.
    const BuiltImage after = BuildFixtureImage(CrcCoverage::AfterHeaders);
    // e_lfanew is little-endian at 0x3C; only its two low bytes are read. For example, bytes 0x80
    // 0x00 give 128.
    const uint32_t lfanew = after.Image[0x3C] | after.Image[0x3D] << 8;
    // The section table starts right after the NT headers, so tableAt - 1 is the optional header's
    // last byte and tableAt + 1 lies in the first section entry.
    const uint32_t tableAt = lfanew + NtHeadersSize(BuiltPeFormat);
    // 0x40 is the first byte after the 64-byte DOS header.
    for (uint32_t at : {0x40u, tableAt - 1}) {
        Bytes headerChanged = after.Image;
        headerChanged[at] ^= 1;
        EXPECT_EQ(VerifyCrc(headerChanged, after.Record), 0) << at;
    }
    Bytes tableChanged = after.Image;
    tableChanged[tableAt + 1] ^= 1;
    EXPECT_EQ(VerifyCrc(tableChanged, after.Record), 2);
}

TEST(ImageChecks, CoverageOutsideTheFileIsAHeaderError) {
    const BuiltImage after = BuildFixtureImage(CrcCoverage::AfterHeaders);
    SfxConfigRecord tooShort = after.Record;
    // An archive offset of 7 leaves too few covered bytes to hold the headers the check reads.
    tooShort.ArchiveOffset = 7;
    EXPECT_EQ(VerifyCrc(after.Image, tooShort), 2);
    Bytes farHeaders = after.Image;
    // Setting the top byte of e_lfanew puts it near 0x7F000000.
    farHeaders[0x3F] = 0x7F;  // e_lfanew far past the covered bytes
    EXPECT_EQ(VerifyCrc(farHeaders, after.Record), 2);
    ASSERT_EQ(BoxesSeen.size(), 1u);
    EXPECT_EQ(BoxesSeen[0].Text, HeaderCorruptText);
}

TEST(ImageChecks, EndRecordAndEntryPoint) {
    const BuiltImage built = BuildFixtureImage(CrcCoverage::Whole);
    EXPECT_EQ(RunCheck(built.Image, built.Record, CheckEndRecord), 0);

    // Keeps only two bytes from the end record's offset, so the record is cut short.
    Bytes cut(built.Image.begin(), built.Image.begin() + built.Record.EndRecordOffset + 2);
    EXPECT_EQ(RunCheck(cut, built.Record, CheckEndRecord), 2);
    ASSERT_EQ(BoxesSeen.size(), 1u);
    EXPECT_EQ(BoxesSeen[0].Text, MessageText(MsgImageDamaged));
    SfxConfigRecord moved = built.Record;
    // The image is whole, but the recorded offset now points two bytes early, so the check reads
    // the wrong bytes.
    moved.EndRecordOffset -= 2;
    EXPECT_EQ(RunCheck(built.Image, moved, CheckEndRecord), 2);

    bool pass = false;
    RunCheck(built.Image, built.Record, [&] { pass = CheckEntryPoint(); });
    EXPECT_TRUE(pass);
    Bytes changed = built.Image;
    const uint32_t lfanew = changed[0x3C] | changed[0x3D] << 8;
    // lfanew + 40 is AddressOfEntryPoint: 4 bytes of PE signature, 20 of file header, then 16 into
    // the optional header. Flipping bit 0x10 moves the entry point.
    changed[lfanew + 40] ^= 0x10;
    RunCheck(changed, built.Record, [&] { pass = CheckEntryPoint(); });
    EXPECT_FALSE(pass);
}

}  // namespace
