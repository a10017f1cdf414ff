// Reproducible images: with SOURCE_DATE_EPOCH or --mtime, the same folder gives the same bytes in any time zone.
#include <gtest/gtest.h>
#include <algorithm>
#include "tests/tools/tools_test_support.h"

namespace {

constexpr const char* Epoch = "1700000000";  // 2023-11-14 22:13:20 UTC
constexpr uint16_t EpochDate = (43 << 9) | (11 << 5) | 14, EpochTime = (22 << 11) | (13 << 5) | 10;
// real/bash's time, 1999-12-31 23:59:58 UTC, earlier than Epoch: kept, as UTC.
constexpr uint16_t BashDate = (19 << 9) | (12 << 5) | 31, BashTime = (23 << 11) | (59 << 5) | 29;

// The tree the folder-image tests pack, real/bash's time set in UTC.
std::string MakeTree(const TempFolder& temp) {
    const std::string tree = temp.Path("src");
    const CommandResult made = RunCommand(ShellQuoted(std::string(KELVOR_SOURCE) + "/tests/e2e/folder_tree.sh") +
                                          " " + ShellQuoted(tree) + " && touch -d @946684798 " +
                                          ShellQuoted(tree + "/real/bash"));
    EXPECT_EQ(made.ExitCode, 0) << made.Output;
    return tree;
}

// sfxbuild run with TZ and SOURCE_DATE_EPOCH (unset when null) in its environment.
CommandResult Build(const std::string& zone, const char* epoch, const std::vector<std::string>& options,
                    const std::string& image, const std::string& tree) {
    std::string command = "TZ=" + zone + (epoch ? std::string(" SOURCE_DATE_EPOCH=") + epoch : "") + " " +
                          ShellQuoted(KELVOR_SFXBUILD) + " --stub " + ShellQuoted(TestStubPath()) + " --out " +
                          ShellQuoted(image);
    for (const std::string& option : options) command += " " + ShellQuoted(option);
    return RunCommand(command + " " + ShellQuoted(tree));
}

// The entry's DOS date and time from its central header.
std::pair<uint16_t, uint16_t> DateTimeOf(const std::vector<SourceEntry>& entries, const std::string& name) {
    for (const SourceEntry& entry : entries)
        if (entry.Name == name) return {GetU16(&entry.CentralHeader[14]), GetU16(&entry.CentralHeader[12])};
    ADD_FAILURE() << name << " is not in the image";
    return {};
}

// Built in UTC, then in Japan after touching a folder and a file: the bytes stay when the time is fixed.
TEST(ReproducibleImage, SameBytesInAnotherTimeZoneAfterATouch) {
    ASSERT_FALSE(LoadTestStub().empty());
    const struct {
        const char* Name;
        const char* SourceDateEpoch;  // null: unset
        std::vector<std::string> Options;
        bool Same;
    } cases[] = {
        {"SOURCE_DATE_EPOCH", Epoch, {}, true},
        {"--mtime", nullptr, {"--mtime", Epoch}, true},
        {"--mtime rather than SOURCE_DATE_EPOCH", "1", {std::string("--mtime=") + Epoch}, true},
        {"neither: local times", nullptr, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder temp;
        const std::string tree = MakeTree(temp), first = temp.Path("first.exe"), second = temp.Path("second.exe");
        const CommandResult built = Build("UTC0", c.SourceDateEpoch, c.Options, first, tree);
        ASSERT_EQ(built.ExitCode, 0) << built.Output;
        ASSERT_EQ(RunCommand("touch " + ShellQuoted(tree + "/nested") + " " + ShellQuoted(tree + "/empty-file")).ExitCode,
                  0);
        const CommandResult again = Build("JST-9", c.SourceDateEpoch, c.Options, second, tree);
        ASSERT_EQ(again.ExitCode, 0) << again.Output;
        const Bytes one = ReadBytes(first), two = ReadBytes(second);
        EXPECT_EQ(one == two, c.Same);
        if (!c.Same) continue;
        const std::vector<SourceEntry> entries = ReadSource(one);
        for (const char* touched : {"nested/", "empty-file"})
            EXPECT_EQ(DateTimeOf(entries, touched), std::make_pair(EpochDate, EpochTime)) << touched;
        EXPECT_EQ(DateTimeOf(entries, "real/bash"), std::make_pair(BashDate, BashTime));
    }
}

// Encrypted data starts with random bytes, so only the headers repeat.
TEST(ReproducibleImage, EncryptedEntriesKeepTheirHeaders) {
    ASSERT_FALSE(LoadTestStub().empty());
    TempFolder temp;
    const std::string tree = MakeTree(temp), first = temp.Path("first.exe"), second = temp.Path("second.exe");
    ASSERT_EQ(Build("UTC0", Epoch, {"--password", "pw"}, first, tree).ExitCode, 0);
    ASSERT_EQ(Build("JST-9", Epoch, {"--password", "pw"}, second, tree).ExitCode, 0);
    const std::vector<SourceEntry> one = ReadSource(ReadBytes(first)), two = ReadSource(ReadBytes(second));
    ASSERT_EQ(one.size(), two.size());
    size_t differing = 0;
    for (size_t i = 0; i < one.size(); i++) {
        SCOPED_TRACE(one[i].Name);
        EXPECT_EQ(one[i].LocalHeader, two[i].LocalHeader);
        EXPECT_EQ(one[i].CentralHeader, two[i].CentralHeader);
        EXPECT_EQ(one[i].Data != two[i].Data, (one[i].CentralFlags & 1) != 0);
        differing += one[i].Data != two[i].Data;
    }
    EXPECT_GT(differing, 0u);
}

}  // namespace
