// Loading an image at start-up: whole images load, damaged ones stop with their box.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <csetjmp>
#include "codec/inflate.h"
#include "engine/archive_file.h"
#include "engine/path_buffers.h"
#include "image/load_image.h"
#include "records/message_table.h"
#include "records/sfx_config.h"
#include "image/sfx_strings.h"
#include "runtime/program_state.h"
#include "runtime/recovery_point.h"
#include "tests/engine_support/engine_harness.h"
#include "tests/engine_support/scripted_boxes.h"
#include "tools/output/image_builder.h"

namespace {

// Loads image as the program's own file; returns the unwind code, 0 when LoadImage returned.
int Load(const Bytes& image, const SfxConfigRecord& record) {
    // Cleared so that a folder left by an earlier test cannot satisfy the check on TargetFolder
    // below.
    TargetFolder[0] = '\0';
    return RunAtStartup(image, record, false, LoadImage);
}

TEST(LoadImage, AWholeImageLoadsItsTextsAndStrings) {
    SfxSettings settings;
    settings.Folder = "C:\\Kelvor Test";
    // The folder set in the builder's settings must come back through the loaded strings into
    // TargetFolder.
    const BuiltImage built = BuildFixtureImage("info-zip-1.zip", settings);
    ASSERT_EQ(Load(built.Image, built.Record), 0);
    EXPECT_TRUE(BoxesSeen.empty());
    EXPECT_STREQ(TargetFolder, "C:\\Kelvor Test");
    // The message table and the inflate window are only ready if LoadImage ran to its end.
    EXPECT_STREQ(MessageText(MsgSetup), "Setup");
    EXPECT_NE(InflateDecoder.Window, nullptr);
}

TEST(LoadImage, DamagedImagesStopWithTheirBox) {
    const BuiltImage built = BuildFixtureImage("info-zip-1.zip", SfxSettings{});
    struct Case {
        const char* Name;
        Bytes Image;
        std::string Box;
    };
    Bytes changedByte = built.Image;
    // 0x200 lies inside the CRC-covered part, which is why the header-corrupt box is expected.
    changedByte[0x200] ^= 1;
    // Ends one byte past the end record's offset; loading reports this with the long zip-damaged
    // text, not with MsgImageDamaged.
    Bytes cutAfterArchiveStart(built.Image.begin(), built.Image.begin() + built.Record.EndRecordOffset + 1);
    // Ends one byte before the archive, so the covered range runs past the file's end.
    Bytes cutBeforeArchive(built.Image.begin(), built.Image.begin() + built.Record.ArchiveOffset - 1);
    const Case cases[] = {
        {"a changed covered byte", changedByte, HeaderCorruptText},
        {"cut short inside the archive", cutAfterArchiveStart, "Zip file is damaged, truncated, or has been changed since it was created.   If you downloaded this file, try downloading again."},
        {"cut short before the archive", cutBeforeArchive, HeaderCorruptText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every damaged case must unwind with 2 and show exactly one box.
        EXPECT_EQ(Load(c.Image, built.Record), 2);
        ASSERT_EQ(BoxesSeen.size(), 1u);
        EXPECT_EQ(BoxesSeen[0].Text, c.Box);
    }
    // A moved end record with the CRC left out is caught by the end-record check alone.
    SfxConfigRecord moved = built.Record;
    moved.ImageCrc = 0;
    // Shifting the recorded offset by 4 bytes makes the end-record check read bytes that are not
    // the record.
    moved.EndRecordOffset += 4;
    EXPECT_EQ(Load(built.Image, moved), 2);
    ASSERT_EQ(BoxesSeen.size(), 1u);
    EXPECT_EQ(BoxesSeen[0].Text, MessageText(MsgImageDamaged));
}

}  // namespace
