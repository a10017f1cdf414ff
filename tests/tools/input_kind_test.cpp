// One file given alone: a ZIP archive however many bytes follow it, a cut one refused with its
// reason, anything else, or an archive with --as-file, packed as a file and said so.
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>
#include "tests/tools/tools_test_support.h"

namespace {

Bytes Fixture() { return ReadBytes(ArchiveFixture("info-zip-6.zip")); }

Bytes WithTail(size_t n) {
    Bytes zip = Fixture();
    zip.insert(zip.end(), n, 0x5A);
    return zip;
}

Bytes Cut() {
    Bytes zip = Fixture();
    zip.resize(zip.size() / 2);
    return zip;
}

Bytes Text() { return {'h', 'e', 'l', 'l', 'o'}; }

// A program may hold the end record's signature as a constant: no directory stands before it.
Bytes HoldingTheSignature() {
    Bytes data(100, 'x');
    const unsigned char record[22] = {'P', 'K', 5, 6};
    data.insert(data.end(), record, record + sizeof record);
    data.insert(data.end(), 10, 'y');
    return data;
}

std::vector<std::string> NamesIn(const std::string& zip) {
    const CommandResult listed = RunCommand("unzip -Z1 " + ShellQuoted(zip));
    EXPECT_EQ(listed.ExitCode, 0) << listed.Output;
    return Lines(listed.Output);
}

TEST(InputKind, ArchivesHoweverTheyEndAndFilesSaidSo) {
    ASSERT_FALSE(LoadTestStub().empty());
    const std::vector<std::string> archiveNames = NamesIn(ArchiveFixture("info-zip-6.zip"));
    const std::vector<std::string> fileName = {"input.bin"};
    const struct {
        const char* Name;
        Bytes Input;
        std::vector<std::string> Options;
        int ExitCode;
        std::string Said;
        const std::vector<std::string>* Names;  // in the image; none when refused
    } cases[] = {
        {"archive", Fixture(), {}, 0, "  11 entries (0 encrypted), 222083 bytes uncompressed", &archiveNames},
        {"4 bytes after the archive", WithTail(4), {}, 0, "note: %IN%: 4 bytes after the archive's end record, left out",
         &archiveNames},
        {"70,000 bytes after the archive", WithTail(70000), {}, 0,
         "note: %IN%: 70000 bytes after the archive's end record, left out", &archiveNames},
        {"cut archive", Cut(), {}, 1,
         "sfxbuild: %IN%: starts as a ZIP archive but holds no end of central directory record: cut short or damaged "
         "(--as-file packs it as a file)",
         nullptr},
        {"cut archive, --as-file", Cut(), {"--as-file"}, 0, "note: %IN%: packed as a file", &fileName},
        {"archive, --as-file", Fixture(), {"--as-file"}, 0, "note: %IN%: packed as a file", &fileName},
        {"text", Text(), {}, 0, "note: %IN%: packed as a file", &fileName},
        {"a program holding the signature", HoldingTheSignature(), {}, 0, "note: %IN%: packed as a file", &fileName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder temp;
        const std::string input = temp.Path("input.bin"), out = temp.Path("setup.exe");
        WriteBytes(input, c.Input);
        std::vector<std::string> args = {"--stub", TestStubPath(), "--out", out};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.push_back(input);
        const CommandResult result = RunCommand(Sfxbuild(args));
        EXPECT_EQ(result.ExitCode, c.ExitCode) << result.Output;
        std::string said = c.Said;
        if (const size_t at = said.find("%IN%"); at != std::string::npos) said.replace(at, 4, input);
        EXPECT_NE(result.Output.find(said), std::string::npos) << result.Output;
        if (!c.Names) {
            EXPECT_FALSE(std::filesystem::exists(out));
            continue;
        }
        EXPECT_EQ(NamesIn(out), *c.Names);
    }
}

}  // namespace
