// Entries with a Unicode Path field: the image's archive lists each under the name the stub
// writes, whichever ZIP tool reads it.
#include <gtest/gtest.h>
#include <zlib.h>
#include "tests/tools/tools_test_support.h"
#include "tests/tools/zip_maker.h"

namespace {

// The tools print names in the locale's character set.
const std::string Utf8Locale = "LC_ALL=C.UTF-8 ";

// An entry whose Unicode Path field, in both headers after a time field, gives utf8.
MadeEntry WithUnicodePath(const std::string& name, const std::string& utf8, uint16_t flags = 0) {
    Bytes extra = {0x55, 0x54, 5, 0, 1, 0, 0, 0, 0};
    const Bytes field = UnicodePathField(name, utf8);
    extra.insert(extra.end(), field.begin(), field.end());
    return {name, "data", 0, flags, extra, extra};
}

// Each tool's one name for the image's one entry.
struct Listed {
    std::string Unzip, SevenZip, Python, Bsdtar;
};

std::string LastLine(const std::string& output, const std::string& prefix = "") {
    std::string found;
    for (const std::string& line : Lines(output))
        if (line.rfind(prefix, 0) == 0) found = line.substr(prefix.size());
    return found;
}

Listed ListImage(const std::string& image) {
    const std::string quoted = ShellQuoted(image);
    return {LastLine(RunCommand(Utf8Locale + "zipinfo -1 " + quoted + " 2>/dev/null").Output),
            LastLine(RunCommand(Utf8Locale + "7z l -slt " + quoted).Output, "Path = "),
            LastLine(RunCommand("python3 -c 'import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).namelist()[0])' " +
                                quoted)
                         .Output),
            LastLine(RunCommand(Utf8Locale + "bsdtar -tf " + quoted).Output)};
}

TEST(NameAgreement, EveryToolListsTheNameTheStubWrites) {
    ASSERT_FALSE(LoadTestStub().empty());
    const struct {
        const char* What;
        MadeEntry Entry;
        std::string Name;  // what the stub writes, and every tool must list
        bool Rewritten;
    } cases[] = {
        // Python lists the header's name, unzip and 7z the field's.
        {"an ASCII name, its field naming another file", WithUnicodePath("a.txt", "b.txt"), "b.txt", true},
        // bsdtar lists the field's name, the others the header's.
        {"bit 11, the field naming another file", WithUnicodePath("a.txt", "b.txt", 0x800), "a.txt", true},
        // As zip writes a name on Windows: the OEM code page in the header, UTF-8 in the field.
        {"a code page name with its UTF-8", WithUnicodePath("\x9A" "bersicht.pdf", "\xC3\x9C" "bersicht.pdf"),
         "\xC3\x9C" "bersicht.pdf", true},
        {"the field repeating an ASCII name", WithUnicodePath("same.txt", "same.txt"), "same.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TempFolder temp;
        const std::string zip = temp.Path("in.zip"), image = temp.Path("setup.exe");
        WriteBytes(zip, MakeZip({c.Entry}).Data);
        const CommandResult built =
            RunCommand(Sfxbuild({"--stub", TestStubPath(), "--out", image, zip}));
        ASSERT_EQ(built.ExitCode, 0) << built.Output;
        EXPECT_EQ(built.Output.find("given the name of its Unicode Path field") != std::string::npos, c.Rewritten)
            << built.Output;
        const Listed listed = ListImage(image);
        EXPECT_EQ(listed.Unzip, c.Name);
        EXPECT_EQ(listed.SevenZip, c.Name);
        EXPECT_EQ(listed.Python, c.Name);
        EXPECT_EQ(listed.Bsdtar, c.Name);
    }
}

}  // namespace
