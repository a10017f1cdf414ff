// The real stub on archives crafted to hide an entry from ZIP tools: it writes only the
// entries they list.
#include <gtest/gtest.h>
#include "tests/engine_support/crafted_archives.h"
#include "tests/program/program_support.h"

namespace {

TEST(CraftedImage, WritesOnlyTheListedEntries) {
    for (const HiddenEntryCase& c : HiddenEntryCases()) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        const std::string image = MakeImageAround(folder, c.Zip), target = folder / "out";
        DrivenProgram program;
        ASSERT_TRUE(program.Start(Quoted(image) + " -auto " + Quoted(target)));
        EXPECT_EQ(program.WaitForExit(), Unzipped) << program.Transcript();
        EXPECT_EQ(ListTree(target), c.Written);
    }
}

constexpr const char* Damaged =
    "Zip file is damaged, truncated, or has been changed since it was created.   If you downloaded this file, try "
    "downloading again.";

// Local headers that say other than the central directory: refused before anything is written,
// unattended with a console line.
TEST(CraftedImage, RefusesLocalHeadersTheDirectoryDoesNotList) {
    for (const DisagreeingCase& c : DisagreeingArchives()) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        const std::string image = MakeImageAround(folder, c.Zip), target = folder / "out";
        CreateDirectoryA(target.c_str(), nullptr);
        DrivenProgram program;
        ASSERT_TRUE(program.Start(Quoted(image) + " -auto " + Quoted(target)));
        EXPECT_EQ(program.WaitForExit(), Failed) << program.Transcript();
        EXPECT_EQ(program.ConsoleLines(), std::vector<std::string>{Damaged});
        EXPECT_EQ(ListTree(target), std::vector<std::string>{});
    }
}

}  // namespace
