// Archives made by real tools with ZIP64 fields or in other methods: sfxbuild makes images
// that unzip tests and lists like the source, or refuses with one line naming the entry.
#include <gtest/gtest.h>
#include "tests/tools/tools_test_support.h"

namespace {

// Files for the archives: one that deflates well, one small, one that does not shrink.
void WriteInputs(const TempFolder& temp) {
    std::string text;
    for (int i = 0; i < 4000; i++) text += "line " + std::to_string(i * 7919 % 1000) + " of the text\n";
    WriteBytes(temp.Path("text.txt"), Bytes(text.begin(), text.end()));
    WriteBytes(temp.Path("one.txt"), Bytes{'1'});
    Bytes noise(40000);
    uint32_t state = 1;
    for (unsigned char& byte : noise) byte = static_cast<unsigned char>((state = state * 1103515245 + 12345) >> 16);
    WriteBytes(temp.Path("noise.bin"), noise);
}

std::string SevenZip(const std::string& method) {
    return "7z a -bd -tzip -mm=" + method + " archive.zip text.txt one.txt noise.bin >/dev/null";
}

std::string BuildFrom(const TempFolder& temp) {
    return ShellQuoted(KELVOR_SFXBUILD) + " --stub " + ShellQuoted(TestStubPath()) + " --out " +
           ShellQuoted(temp.Path("setup.exe")) + " " + ShellQuoted(temp.Path("archive.zip"));
}

TEST(RecompressZipTools, ImagesFromZip64AndOtherMethodsPassUnzip) {
    const struct {
        const char* Tool;
        std::string Command;
        std::string Note;  // sfxbuild's line on what it changed
    } cases[] = {
        {"zip from a pipe", "cat text.txt | zip -q - - >archive.zip", "ZIP64 fields dropped"},
        {"pigz --zip", "pigz --zip -c text.txt >archive.zip", "ZIP64 fields dropped"},
        {"7z BZip2", SevenZip("BZip2"), "1 entry in other methods recompressed with Deflate"},
        {"7z LZMA", SevenZip("LZMA"), "1 entry in other methods recompressed with Deflate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tool);
        TempFolder temp;
        WriteInputs(temp);
        const CommandResult made = RunCommand("cd " + ShellQuoted(temp.Path("")) + " && " + c.Command);
        ASSERT_EQ(made.ExitCode, 0) << made.Output;
        const CommandResult built = RunCommand(BuildFrom(temp));
        ASSERT_EQ(built.ExitCode, 0) << built.Output;
        EXPECT_NE(built.Output.find(c.Note), std::string::npos) << built.Output;
        const std::string image = temp.Path("setup.exe");
        EXPECT_EQ(RunCommand("unzip -t -q " + ShellQuoted(image)).Output,
                  "No errors detected in compressed data of " + image + ".\n");
        EXPECT_EQ(RunCommand("zipinfo -1 " + ShellQuoted(image)).Output,
                  RunCommand("zipinfo -1 " + ShellQuoted(temp.Path("archive.zip"))).Output);
    }
}

TEST(RecompressZipTools, RefusesDeflate64NamingTheEntry) {
    TempFolder temp;
    WriteInputs(temp);
    ASSERT_EQ(RunCommand("cd " + ShellQuoted(temp.Path("")) + " && 7z a -bd -tzip -mm=Deflate64 archive.zip "
                         "text.txt >/dev/null").ExitCode, 0);
    const CommandResult built = RunCommand(BuildFrom(temp));
    EXPECT_EQ(built.ExitCode, 1);
    EXPECT_EQ(built.Output, "sfxbuild: " + temp.Path("archive.zip") +
                                ": entry \"text.txt\": compression method 9 (Deflate64): the builder cannot "
                                "decompress it (libarchive: Unsupported ZIP compression method (9: "
                                "deflation-64-bit))\n");
}

}  // namespace
