// The real stub on archives crafted to hide an entry from ZIP tools: it writes only the
// entries they list.
#include <gtest/gtest.h>
#include <cstdio>
#include "tests/engine_support/crafted_archives.h"
#include "tests/program/program_support.h"
#include "tests/support/deflate_writer.h"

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

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// What the data yields, 111 bytes, with sizes that list less or more of it; the CRC is that
// of all of it, as a forger's is.
CraftedEntry ListedAs(uint16_t method, uint32_t listed) {
    CraftedEntry entry{"run.bat", Text("@echo listed part\r\n" + std::string(80, ' ') + "\r\ndel /q *\r\n"), method};
    entry.UncompressedSize = listed;
    return entry;
}

// "run.bat" as a copy of the 10 bytes of "notes.txt" before it: one match from 32,768 back,
// where a decoder that keeps the last entry's output in its history finds them.
Bytes CrossEntryMatch() {
    CraftedEntry notes{"notes.txt", Text("@echo hi\r\n"), 8};
    CraftedEntry copy{"run.bat", notes.Data, 8};
    DeflateWriter w;
    w.Header(true, 1);
    FixedLiteral(w, 264);  // length 10
    FixedDistance(w, 32768);
    FixedLiteral(w, 256);
    copy.Compressed = w.Finish();
    return MakeZip({notes, copy});
}

// Data that makes other than the listed bytes, which every other tool would write: refused as
// damage before the entry takes the old file's place, whether stored or deflated, more or fewer.
TEST(CraftedImage, RefusesDataOtherThanTheListedBytes) {
    constexpr const char* Old = "@echo old\r\n";
    const std::string wrongSize = ": its data does not make the %u bytes listed for it.  Possible cause: file transfer error.";
    const struct {
        const char* Name;
        Bytes Zip;
        std::string Line;  // after "ZIP damaged: file " and the path; %u is the listed size
        unsigned Listed;
        std::vector<std::string> Written;
    } cases[] = {
        {"stored, listing less", MakeZip({ListedAs(0, 29)}), wrongSize, 29, {"run.bat"}},
        {"stored, listing more", MakeZip({ListedAs(0, 200)}), wrongSize, 200, {"run.bat"}},
        {"deflated, listing less", MakeZip({ListedAs(8, 29)}), wrongSize, 29, {"run.bat"}},
        {"deflated, listing more", MakeZip({ListedAs(8, 200)}), wrongSize, 200, {"run.bat"}},
        {"a match reaching into the entry before", CrossEntryMatch(), ": Bad CRC 00000000", 0,
         {"notes.txt", "run.bat"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        const std::string image = MakeImageAround(folder, c.Zip), target = folder / "out";
        CreateDirectoryA(target.c_str(), nullptr);
        WriteFileBytes(target + "\\run.bat", Text(Old));
        DrivenProgram program;
        ASSERT_TRUE(program.Start(Quoted(image) + " -o -auto " + Quoted(target)));
        EXPECT_EQ(program.WaitForExit(), Failed) << program.Transcript();
        char line[300];
        std::snprintf(line, sizeof line, c.Line.c_str(), c.Listed);
        const std::string expected = "ZIP damaged: file " + target + "\\run.bat" + line;
        const std::vector<std::string> lines = program.ConsoleLines();
        EXPECT_EQ(lines.size(), 1u);
        if (!lines.empty()) EXPECT_EQ(lines[0].rfind(expected, 0), 0u) << lines[0];
        EXPECT_EQ(ReadFileBytes(target + "\\run.bat"), Text(Old));
        EXPECT_EQ(ListTree(target), c.Written);
    }
}

}  // namespace
