// An image packed from a folder of non-ASCII names, as unzip, 7z, bsdtar and Python's zipfile read it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <algorithm>
#include <filesystem>
#include "tests/tools/tools_test_support.h"

namespace {

namespace fs = std::filesystem;

// The tools print names in the locale's character set.
const std::string Utf8Locale = "LC_ALL=C.UTF-8 ";

// Sorted, a folder's trailing '/' dropped: 7z shows none.
std::vector<std::string> Normalized(std::vector<std::string> names) {
    for (std::string& name : names)
        if (!name.empty() && name.back() == '/') name.pop_back();
    std::sort(names.begin(), names.end());
    return names;
}

// unzip -l: the names after its fixed columns of length, date and time, between the rules.
std::vector<std::string> UnzipNames(const std::string& output) {
    std::vector<std::string> names;
    bool inside = false;
    for (const std::string& line : Lines(output)) {
        if (line.rfind("---------", 0) == 0) {
            inside = !inside;
            continue;
        }
        if (inside) names.push_back(line.size() > 30 ? line.substr(30) : "");
    }
    return names;
}

// 7z l -slt: each entry's "Path = " after the archive's own block.
std::vector<std::string> SevenZipNames(const std::string& output) {
    std::vector<std::string> names;
    bool entries = false;
    for (const std::string& line : Lines(output)) {
        if (line == "----------") entries = true;
        if (entries && line.rfind("Path = ", 0) == 0) names.push_back(line.substr(7));
    }
    return names;
}

const char* const PythonList =
    "python3 -c 'import sys, zipfile; print(\"\\n\".join(zipfile.ZipFile(sys.argv[1]).namelist()))' ";
const char* const PythonAttributes =
    "python3 -c 'import sys, zipfile; print(\"\\n\".join(\"%d %x %s\" % (i.create_system, i.external_attr, "
    "i.filename) for i in zipfile.ZipFile(sys.argv[1]).infolist()))' ";

TEST(ZipToolsListing, EveryToolReadsTheSameNamesAndFiles) {
    ASSERT_FALSE(LoadTestStub().empty());
    TempFolder temp;
    const std::string tree = temp.Path("tree"), image = temp.Path("setup.exe");
    ASSERT_EQ(RunCommand(ShellQuoted(std::string(KELVOR_SOURCE) + "/tests/e2e/unicode_tree.sh") + " " +
                         ShellQuoted(tree))
                  .ExitCode,
              0);
    const CommandResult built = RunCommand(ShellQuoted(KELVOR_SFXBUILD) + " --stub " + ShellQuoted(TestStubPath()) +
                                           " --out " + ShellQuoted(image) + " " + ShellQuoted(tree));
    ASSERT_EQ(built.ExitCode, 0) << built.Output;
    std::vector<std::string> expected;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree))
        expected.push_back(fs::relative(entry.path(), tree).u8string());
    expected = Normalized(expected);
    ASSERT_EQ(expected.size(), 10u);

    // The archive ends where the file does, as a plain ZIP's.
    const Bytes bytes = ReadBytes(image);
    RecordView record{};
    ASSERT_TRUE(ReadRecord(bytes, record));
    EXPECT_EQ(record.EndRecordOffset + 22 + GetU16(&bytes[record.EndRecordOffset + 20]), bytes.size());

    const std::string quoted = ShellQuoted(image);
    // 7z, told nothing of the type, finds the archive after the program, with nothing to warn of.
    const CommandResult sevenZip = RunCommand(Utf8Locale + "7z l -slt " + quoted);
    EXPECT_NE(sevenZip.Output.find("\nType = zip\n"), std::string::npos) << sevenZip.Output;
    EXPECT_EQ(sevenZip.Output.find("Warning"), std::string::npos) << sevenZip.Output;
    EXPECT_EQ(sevenZip.Output.find("WARNING"), std::string::npos) << sevenZip.Output;
    const struct {
        const char* Tool;
        CommandResult Listed;
        std::vector<std::string> (*Names)(const std::string& output);
    } tools[] = {
        {"unzip -l", RunCommand(Utf8Locale + "unzip -l " + quoted), UnzipNames},
        {"7z l", sevenZip, SevenZipNames},
        {"bsdtar -tf", RunCommand(Utf8Locale + "bsdtar -tf " + quoted), Lines},
        {"zipfile", RunCommand(Utf8Locale + PythonList + quoted), Lines},
    };
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.Tool);
        ASSERT_EQ(tool.Listed.ExitCode, 0) << tool.Listed.Output;
        std::vector<std::string> names = tool.Names(tool.Listed.Output);
        names.erase(std::remove(names.begin(), names.end(), ""), names.end());
        EXPECT_EQ(Normalized(names), expected) << tool.Listed.Output;
    }

    // Unzipped by each, the same files, each its owner's to read and write.
    const struct {
        const char* Tool;
        std::string Command;  // OUT is the folder to unzip into
    } extractions[] = {
        {"unzip", "unzip -q " + quoted + " -d OUT"},
        {"7z x", "7z x -y -bd -oOUT " + quoted + " >/dev/null"},
        {"bsdtar -xf", "mkdir OUT && bsdtar -xf " + quoted + " -C OUT"},
        {"zipfile", "python3 -m zipfile -e " + quoted + " OUT"},
    };
    int folder = 0;
    for (const auto& extraction : extractions) {
        SCOPED_TRACE(extraction.Tool);
        const std::string out = temp.Path("out" + std::to_string(folder++));
        std::string command = extraction.Command;
        for (size_t at; (at = command.find("OUT")) != std::string::npos;) command.replace(at, 3, ShellQuoted(out));
        const CommandResult unzipped = RunCommand(Utf8Locale + command);
        ASSERT_EQ(unzipped.ExitCode, 0) << unzipped.Output;
        const CommandResult diff = RunCommand("diff -r " + ShellQuoted(tree) + " " + ShellQuoted(out));
        EXPECT_EQ(diff.ExitCode, 0) << diff.Output;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(out)) {
            const fs::perms needed = entry.is_directory() ? fs::perms::owner_all
                                                          : fs::perms::owner_read | fs::perms::owner_write;
            EXPECT_EQ(entry.status().permissions() & needed, needed) << entry.path();
        }
    }

    // Made by NTFS: MS-DOS attributes, a folder's 0x10 and a file's 0x20.
    const CommandResult attributes = RunCommand(Utf8Locale + PythonAttributes + quoted);
    ASSERT_EQ(attributes.ExitCode, 0) << attributes.Output;
    for (const std::string& line : Lines(attributes.Output)) {
        if (line.empty()) continue;
        SCOPED_TRACE(line);
        const bool isFolder = line.back() == '/';
        EXPECT_EQ(line.substr(0, line.find(' ', 3)), isFolder ? "11 10" : "11 20");
    }
}

}  // namespace
