// Images packed from a folder: what unzip finds in them, the times they keep, and the paths refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include "tests/tools/tools_test_support.h"
#include "tools/input/dos_time.h"

namespace {

namespace fs = std::filesystem;

// The tree the end-to-end run under Wine packs too.
std::string MakeTree(const TempFolder& temp) {
    // The shell script from the source tree writes the whole tree into tree. A failed run is
    // reported with its output but does not stop the test, so callers still get the path back.
    const std::string tree = temp.Path("src");
    const CommandResult made = RunCommand(ShellQuoted(std::string(KELVOR_SOURCE) + "/tests/e2e/folder_tree.sh") +
                                          " " + ShellQuoted(tree));
    EXPECT_EQ(made.ExitCode, 0) << made.Output;
    return tree;
}

// Every stored name under folder, found without the builder's code, in byte order.
std::vector<std::string> ExpectedNames(const std::string& folder) {
    std::vector<std::string> names;
    // Each entry becomes its path relative to folder with '/' separators, and folders get a
    // trailing '/'. That is the form in which unzip -Z1 prints names, so the two lists compare
    // directly.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).generic_string() + (entry.is_directory() ? "/" : ""));
    // std::string compares bytes, so "a/" sorts before "a/b" and uppercase before lowercase. This
    // is the order the listing test expects the archive itself to hold.
    std::sort(names.begin(), names.end());
    return names;
}

time_t ModifiedTime(const std::string& path) {
    // The struct is zero-initialised, so a failed stat, which is reported but not fatal, yields a
    // time of 0 rather than an indeterminate value.
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mtime;
}

// unzip extracts image into temp's "out" with the password (none when empty): the same files,
// byte for byte, with their times to DOS's 2-second step.
void ExpectUnzipsTo(const TempFolder& temp, const std::string& image, const std::string& tree,
                    const std::string& password) {
    const std::string out = temp.Path("out");
    // An empty password adds no -P option at all, rather than passing an empty one.
    const std::string key = password.empty() ? "" : " -P " + ShellQuoted(password);
    // ASSERT returns from this helper only. It keeps diff and the time checks from running against
    // an out folder that was never made.
    const CommandResult unzipped = RunCommand("unzip -q" + key + " " + ShellQuoted(image) + " -d " + ShellQuoted(out));
    ASSERT_EQ(unzipped.ExitCode, 0) << unzipped.Output;
    // diff -r exits 0 only when both trees hold the same names with the same bytes.
    const CommandResult diff = RunCommand("diff -r " + ShellQuoted(tree) + " " + ShellQuoted(out));
    EXPECT_EQ(diff.ExitCode, 0) << diff.Output;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree)) {
        // Only regular files have their times compared. Folders and anything else in the tree are
        // skipped.
        if (!entry.is_regular_file()) continue;
        const std::string path = entry.path().string();
        // lost is how far the extracted file's time lags the source's. DOS time holds only even
        // seconds, so an odd second rounds down: a file at 04:05:07 comes out at 04:05:06, lost 1.
        // A time later than the source (negative) or 2 or more seconds behind fails.
        const time_t lost = ModifiedTime(path) - ModifiedTime(out + "/" + fs::relative(path, tree).string());
        EXPECT_TRUE(lost >= 0 && lost < 2) << path << " comes out " << lost << " seconds earlier";
    }
}

TEST(FolderImage, UnzipFindsEveryFileAndFolderWithItsTime) {
    // An empty stub stops the test before any build, which would otherwise fail for that reason
    // alone.
    ASSERT_FALSE(LoadTestStub().empty());
    TempFolder temp;
    const std::string tree = MakeTree(temp), image = temp.Path("setup.exe");
    // The arguments are --stub, --out and the folder as the one input, with no options.
    const CommandResult built = RunCommand(Sfxbuild({"--stub", TestStubPath(), "--out", image, tree}));
    ASSERT_EQ(built.ExitCode, 0) << built.Output;

    // unzip -t checks every entry's CRC without extracting; -q keeps the output to errors.
    const CommandResult tested = RunCommand("unzip -tq " + ShellQuoted(image));
    EXPECT_EQ(tested.ExitCode, 0) << tested.Output;
    // -Z1 runs unzip in zipinfo mode, printing only the names, one per line, in the archive's
    // order.
    const CommandResult listed = RunCommand("unzip -Z1 " + ShellQuoted(image));
    ASSERT_EQ(listed.ExitCode, 0) << listed.Output;
    // The listing in the archive's own order: byte order, each folder before its contents.
    std::vector<std::string> names = Lines(listed.Output);
    // The whole listing is compared with the independent walk: every name, the trailing slashes
    // and the order.
    EXPECT_EQ(names, ExpectedNames(tree));
    // With "long/" in front, this 195-byte name is 200 bytes, the most the stub takes (the refusal
    // test shows 201 refused). It must be stored whole.
    EXPECT_NE(std::find(names.begin(), names.end(), "long/" + std::string(195, 'n')), names.end());
    ExpectUnzipsTo(temp, image, tree, "");
}

TEST(FolderImage, PasswordEncryptsWhatUnzipOnlyOpensWithIt) {
    ASSERT_FALSE(LoadTestStub().empty());
    TempFolder temp;
    const std::string tree = MakeTree(temp), image = temp.Path("setup.exe");
    // The same tree is built, with a password added.
    const CommandResult built =
        RunCommand(Sfxbuild({"--stub", TestStubPath(), "--out", image, "--password", "open sesame", tree}));
    ASSERT_EQ(built.ExitCode, 0) << built.Output;
    // The builder's summary must count 27 encrypted entries for the tree the script makes.
    EXPECT_NE(built.Output.find("(27 encrypted)"), std::string::npos) << built.Output;

    // A wrong password passes an entry's check byte once in 256 times; its data then fails the CRC.
    const CommandResult wrong = RunCommand("unzip -tq -P 'open sesamE' " + ShellQuoted(image));
    EXPECT_NE(wrong.ExitCode, 0) << wrong.Output;
    // unzip must name the password as the reason it skipped entries.
    EXPECT_NE(wrong.Output.find("skipped because of incorrect password"), std::string::npos) << wrong.Output;
    // The right password extracts the same bytes and times as an unencrypted image.
    ExpectUnzipsTo(temp, image, tree, "open sesame");
}

TEST(FolderImage, ListOfPathsPacksEachByItsOwnName) {
    ASSERT_FALSE(LoadTestStub().empty());
    TempFolder temp;
    const std::string tree = MakeTree(temp), image = temp.Path("setup.exe");
    // A folder given as an input keeps its own name: "sizes/" and every path under it, prefixed
    // with "sizes/", read from the tree itself.
    std::vector<std::string> sizes = {"sizes/"};
    for (const std::string& name : ExpectedNames(tree + "/sizes")) sizes.push_back("sizes/" + name);
    const struct {
        std::vector<std::string> Inputs;
        std::vector<std::string> Names;
    } cases[] = {
        {{tree + "/sizes/", tree + "/real/bash", tree + "/empty-file"}, {"bash", "empty-file"}},
        {{tree + "/real/bash"}, {"bash"}},  // one file that is no ZIP archive
    };
    // Every case writes to the same image path, so each build must replace the image the last one
    // left.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Inputs));
        // --level 9 is given so that the list-of-paths route also runs with an explicit
        // compression level.
        std::vector<std::string> args = {"--stub", TestStubPath(), "--out", image, "--level", "9"};
        args.insert(args.end(), c.Inputs.begin(), c.Inputs.end());
        const CommandResult built = RunCommand(Sfxbuild(args));
        ASSERT_EQ(built.ExitCode, 0) << built.Output;
        std::vector<std::string> expected = c.Names;
        // Only a case with several inputs adds the sizes folder. The single-file case expects just
        // "bash", packed by its own name.
        if (c.Inputs.size() > 1) expected.insert(expected.end(), sizes.begin(), sizes.end());
        // The archive holds every input's entries in byte order, not in the order the inputs were
        // given, so the expected list is sorted too.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Lines(RunCommand("unzip -Z1 " + ShellQuoted(image)).Output), expected);
        EXPECT_EQ(RunCommand("unzip -tq " + ShellQuoted(image)).ExitCode, 0);
    }
}

// Each case puts one bad entry at tree/a/NAME beside a good file. The build must exit 1 and print
// one line that starts with "sfxbuild: " and the full path, then the reason. It must leave no
// image behind.
TEST(FolderImage, RefusesWhatTheStubCouldNotMakeOrTheBuilderCannotRead) {
    ASSERT_FALSE(LoadTestStub().empty());
    const struct {
        const char* Name;
        void (*Make)(const std::string& path);
        const char* Says;
    } cases[] = {
        {"link", [](const std::string& path) { fs::create_symlink("target", path); }, "a symbolic link"},
        {"fifo", [](const std::string& path) { mkfifo(path.c_str(), 0600); }, "neither a regular file nor a folder"},
        {"unreadable",
         [](const std::string& path) {
             // The file gets three bytes first, so the refusal comes from reading it, not from an
             // empty file.
             WriteBytes(path, {1, 2, 3});
             // Mode 0 removes every permission bit, so an ordinary user cannot open the file.
             chmod(path.c_str(), 0);
         },
         "cannot read: Permission denied"},
        {"CON.txt", [](const std::string& path) { WriteBytes(path, {1}); }, "a device"},
        {"aux", [](const std::string& path) { fs::create_directory(path); }, "a device"},
        {"n201", [](const std::string& path) { WriteBytes(path, {}); }, "is 201 bytes long; the stub takes at most 200"},
        {"back\\slash", [](const std::string& path) { WriteBytes(path, {}); }, "a backslash in its name"},
        {"latin-1 \xE9t\xE9", [](const std::string& path) { WriteBytes(path, {}); }, "its name is not UTF-8"},
        // As UTF-16 the superscript one is a digit of a device's name.
        {"COM\xC2\xB9", [](const std::string& path) { WriteBytes(path, {}); }, "a device"},
    };
    // Root reads a file whatever its permissions; in a user namespace of its own it keeps its
    // user id but loses that power, so the unreadable file is then unreadable for it too.
    const bool root = geteuid() == 0;
    // The probe succeeds only where this root can create a user namespace, for example when
    // unshare is present and namespaces are allowed.
    const bool rootCanDropOverride = root && RunCommand("unshare --user true").ExitCode == 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool unreadable = std::string(c.Name) == "unreadable";
        // Root that cannot drop its override would read the file and build an image, so only this
        // case is skipped.
        if (unreadable && root && !rootCanDropOverride) continue;
        TempFolder temp;
        const std::string tree = temp.Path("src"), image = temp.Path("setup.exe");
        fs::create_directories(tree + "/a");
        WriteBytes(tree + "/a/fine", {'o', 'k'});
        // The 201-byte name: "a/" and the file's 199 bytes.
        const std::string name = std::string(c.Name) == "n201" ? std::string(199, 'n') : c.Name;
        const std::string path = tree + "/a/" + name;
        c.Make(path);
        const std::string command = Sfxbuild({"--stub", TestStubPath(), "--out", image, tree});
        // Only the unreadable case run as root is wrapped in unshare --user. Every other case runs
        // the command as it is.
        const CommandResult built = RunCommand(unreadable && root ? "unshare --user " + command : command);
        EXPECT_EQ(built.ExitCode, 1);
        // rfind with position 0 returns 0 only when the output starts with the prefix, so this
        // checks the line begins "sfxbuild: PATH: ".
        EXPECT_EQ(built.Output.rfind("sfxbuild: " + path + ": ", 0), 0u) << built.Output;
        EXPECT_NE(built.Output.find(c.Says), std::string::npos) << built.Output;
        // Exactly one newline means exactly one line of output.
        EXPECT_EQ(std::count(built.Output.begin(), built.Output.end(), '\n'), 1) << built.Output;
        // A refused build must not leave a partial image at the out path.
        EXPECT_FALSE(fs::exists(image));
    }
    // The skip comes after the loop, so every other case has already run and been checked.
    if (root && !rootCanDropOverride) GTEST_SKIP() << "the unreadable file: root here cannot make a user namespace to drop its power to read it";
}

TEST(FolderImage, RefusesWhatWouldNeedZip64) {
    ASSERT_FALSE(LoadTestStub().empty());
    const struct {
        const char* Name;
        void (*Make)(const std::string& tree);
        const char* Says;
    } cases[] = {
        // Sparse: refused from its size, before a byte is read.
        {"4 GiB file",
         [](const std::string& tree) {
             WriteBytes(tree + "/big", {});
             // 4ull << 30 is 4,294,967,296 bytes, one more than the largest size a 32-bit field
             // holds.
             fs::resize_file(tree + "/big", 4ull << 30);
         },
         "/big: 4 GiB or more, which would need ZIP64"},
        {"65,536 entries",
         [](const std::string& tree) {
             fs::create_directory(tree + "/many");
             // 65,535 files plus the folder "many" make 65,536 entries, one past what a 16-bit
             // count holds.
             for (int i = 0; i < 65535; i++) WriteBytes(tree + "/many/" + std::to_string(i), {});
         },
         "65536 files and folders, more than 65535, which would need ZIP64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder temp;
        const std::string tree = temp.Path("src"), image = temp.Path("setup.exe");
        // Only the tree folder is made here; each case fills it.
        fs::create_directory(tree);
        c.Make(tree);
        const CommandResult built = RunCommand(Sfxbuild({"--stub", TestStubPath(), "--out", image, tree}));
        // Both limits must be caught before the image is written: exit 1, one line, and no file at
        // out.
        EXPECT_EQ(built.ExitCode, 1);
        EXPECT_NE(built.Output.find(c.Says), std::string::npos) << built.Output;
        EXPECT_EQ(std::count(built.Output.begin(), built.Output.end(), '\n'), 1) << built.Output;
        EXPECT_FALSE(fs::exists(image));
    }
}

TEST(FolderImage, ZipArchiveGivenAloneIsAppendedAsItIs) {
    ASSERT_FALSE(LoadTestStub().empty());
    TempFolder temp;
    const std::string image = temp.Path("setup.exe");
    const CommandResult built =
        RunCommand(Sfxbuild({"--stub", TestStubPath(), "--out", image, ArchiveFixture("info-zip-6.zip")}));
    ASSERT_EQ(built.ExitCode, 0) << built.Output;
    // The image must list exactly what unzip lists for the fixture itself, in the same order.
    EXPECT_EQ(RunCommand("unzip -Z1 " + ShellQuoted(image)).Output,
              RunCommand("unzip -Z1 " + ShellQuoted(ArchiveFixture("info-zip-6.zip"))).Output);
    // Asking for a password with a ZIP given alone is refused, since its entries go in unchanged
    // and cannot be encrypted.
    const CommandResult packing = RunCommand(
        Sfxbuild({"--stub", TestStubPath(), "--out", image, "--password", "x", ArchiveFixture("info-zip-6.zip")}));
    EXPECT_EQ(packing.ExitCode, 1);
    // The refusal names the reason, that the archive is appended as it is.
    EXPECT_NE(packing.Output.find("is a ZIP archive, appended as it is"), std::string::npos) << packing.Output;
}

// Local times in a zone with daylight saving, as the stub reads them back with the same rules.
TEST(DosTime, HoldsLocalTimeInTwoSecondStepsAndClampsToItsYears) {
    // TZ is copied into a std::string because a later setenv may invalidate the pointer getenv
    // returned. The copy lets the original be restored at the end.
    const char* saved = std::getenv("TZ");
    const std::string before = saved ? saved : "";
    // POSIX TZ: one hour ahead of UTC in standard time, with daylight saving from the last Sunday
    // of March to the last Sunday of October at 03:00. tzset must run before localtime sees it.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    // Date holds the year offset in bits 9 to 15 (0 to 127), the month in bits 5 to 8 and the day
    // in bits 0 to 4. Time holds the hours from bit 11, the minutes from bit 5, and the seconds
    // halved in bits 0 to 4, so 7 seconds stores as 3. Times before the first year clamp to offset
    // 0, January 1, 00:00:00. Times past the last year clamp to offset 127, December 31, 23:59:58
    // (29 halves).
    const struct {
        time_t When;
        uint16_t Date, Time;
    } cases[] = {
        {981169507, (21 << 9) | (2 << 5) | 3, (4 << 11) | (5 << 5) | 3},         // 2001-02-03 04:05:07 CET
        {1656633600, (42 << 9) | (7 << 5) | 1, (2 << 11)},                       // 2022-07-01 02:00:00 CEST
        {315529200, (0 << 9) | (1 << 5) | 1, 0},                                 // 1980-01-01 00:00:00 CET
        {315529199, (0 << 9) | (1 << 5) | 1, 0},                                 // a second before: clamped
        {0, (0 << 9) | (1 << 5) | 1, 0},                                         // 1970
        {4354815598, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},  // 2107-12-31 23:59:58 CET
        {4354815600, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},  // 2108: clamped
    };
    // The second case expects hour 2 from a time stamp that is midnight in UTC, which shows the
    // summer offset is applied.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.When);
        const DosDateTime dos = ToDosDateTime(c.When);
        EXPECT_EQ(dos.Date, c.Date);
        EXPECT_EQ(dos.Time, c.Time);
    }
    // TZ is restored, or unset if it had no value, so the zone does not leak into other tests in
    // the process.
    if (saved) setenv("TZ", before.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

}  // namespace
