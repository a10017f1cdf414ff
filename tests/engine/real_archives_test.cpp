// Archives made by real tools, turned into images by the builder, extracted by the engine.
#include <gtest/gtest.h>
#include <windows.h>
#include "records/sfx_config.h"
#include "runtime/fatal_error.h"
#include "tests/engine_support/engine_harness.h"
#include "tests/engine_support/scripted_boxes.h"
#include "tools/output/image_builder.h"
#include "tools/zip/zip_archive.h"

namespace {

// Fixture folder with an archives/ subfolder of zips and a sample/ subfolder holding the original
// files under the entry names.
const std::string Fixtures = KELVOR_FIXTURES;

uint32_t EntryDosTime(const ZipEntry& e) {
    // The local header holds the modification time at offset 10 and the date at offset 12; the
    // date goes in the high 16 bits. For example, date 0x5A21 and time 0x6000 give 0x5A216000.
    return static_cast<uint32_t>(GetU16(e.LocalHeader.data() + 12)) << 16 | GetU16(e.LocalHeader.data() + 10);
}

TEST(RealArchives, ExtractByteForByteWithTheirTimes) {
    const Bytes stub = ReadFileBytes(KELVOR_TEST_STUB);
    ASSERT_FALSE(stub.empty()) << "the test stub is built by the Win32 tree";
    const char* const archives[] = {"info-zip-0.zip", "info-zip-1.zip",      "info-zip-6.zip",      "info-zip-9.zip",
                                    "info-zip-encrypted.zip", "info-zip-streamed.zip", "7z.zip", "bsdtar.zip",
                                    "python-deflated.zip", "python-stored.zip", "python-streamed.zip", "jar.zip"};
    for (const char* name : archives) {
        SCOPED_TRACE(name);
        const Bytes zip = ReadFileBytes(Fixtures + "/archives/" + name);
        ZipArchive parsed;
        // The parse must report no error text; its entries later drive the checks of the output.
        ASSERT_EQ(ParseZipArchive(zip, parsed), "");
        Bytes image;
        ImageSummary summary;
        ASSERT_EQ(BuildImage(stub, zip, SfxSettings{}, image, summary).Text, "");

        TempFolder target;
        ResetBoxes();
        // The engine reads the built record from SfxConfig when options.UseRecord is set.
        SfxConfig = summary.Record;
        RunOptions options;
        options.UseRecord = true;
        // The password is passed only when the builder counted encrypted entries.
        options.Password = summary.EncryptedEntries ? "Kelvor-test-1" : nullptr;
        ASSERT_EQ(RunArchive(image, "setup.exe", target.Path(), options), RunCompleted);
        EXPECT_TRUE(BoxesSeen.empty());

        size_t files = 0;
        for (const ZipEntry& e : parsed.Entries) {
            std::string relative = e.Name;
            // Entry names use '/'; Windows paths need '\\'.
            for (char& c : relative)
                if (c == '/') c = '\\';
            const std::string path = target / relative;
            // Names ending in '/' are folders: only their existence is checked, and they are not
            // counted as files.
            if (e.Name.back() == '/') {
                EXPECT_TRUE(FolderExists(path)) << e.Name;
                continue;
            }
            files++;
            EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(Fixtures + "/sample/" + e.Name)) << e.Name;
            // Each extracted file must carry the entry's DOS date and time, not the time it was
            // written.
            EXPECT_EQ(LocalDosTimeOf(path), EntryDosTime(e)) << e.Name;
        }
        // Each archive must yield more than three files, so an extraction that writes nothing
        // cannot pass.
        EXPECT_GT(files, 3u);
    }
}

}  // namespace
