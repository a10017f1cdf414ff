// Which reparse points the extraction refuses to create through.
#include <gtest/gtest.h>
#include "engine/file_system.h"

namespace {

// ReparseFolder differs from Folder only by the reparse-point attribute 0x400, and the tag is read
// only when that bit is set. Then named link tags, another vendor's tag and the unfilled value 1
// count as links, while the placeholder and deduplication tags do not.
TEST(LinkTag, NameSurrogatesAndUnknownTagsAreLinks) {
    constexpr uint32_t Folder = 0x10, ReparseFolder = 0x410;
    const struct {
        const char* What;
        uint32_t Attributes, Tag;
        bool Link;
    } cases[] = {
        {"symbolic link", ReparseFolder, 0xA000000C, true},
        {"junction", ReparseFolder, 0xA0000003, true},
        {"tag of another vendor", ReparseFolder, 0x00000042, true},
        {"tag left unfilled, as Wine leaves it", ReparseFolder, 1, true},
        {"cloud placeholder folder", ReparseFolder, 0x9000601A, false},
        {"deduplicated file", 0x420, 0x80000013, false},
        {"plain folder with a stale tag field", Folder, 0xA000000C, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsLinkTag(c.Attributes, c.Tag), c.Link) << c.What;
}

}  // namespace
