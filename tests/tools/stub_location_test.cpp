// The stubs that come with sfxbuild: --arch picks one, found beside the installed program or,
// for the build tree's own, in the Windows trees; a missing one is one line saying how to get it.
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include "tests/tools/tools_test_support.h"
#include "tools/cli/build_options.h"
#include "tools/pe/stub_location.h"

namespace {

namespace fs = std::filesystem;

// Lines of sfxbuild's output that name the stub's format, found as substrings.
const char Pe32[] = "  a 32-bit i386 (PE32) program\n";
const char Pe32Plus[] = "  a 64-bit x86-64 (PE32+) program\n";

// Any kind other than "win64" maps to the win32 tree.
std::string TreeOf(const std::string& kind) { return kind == "win64" ? KELVOR_WIN64_TREE : KELVOR_WIN32_TREE; }

// Each part is quoted, so paths with spaces pass as one argument.
CommandResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
    std::string command = ShellQuoted(program);
    for (const std::string& arg : args) command += " " + ShellQuoted(arg);
    return RunCommand(command);
}

// PREFIX/bin/sfxbuild, a copy of the built program, with the test stubs of the given kinds
// installed beside it as the install rules lay them out.
std::string InstallCopy(const TempFolder& temp, const std::vector<std::string>& kinds) {
    // Lays out prefix/bin and prefix/lib/kelvor-sfx side by side, the layout an installed
    // program's stubs are looked up in.
    fs::create_directories(temp.Path("prefix/bin"));
    fs::create_directories(temp.Path("prefix/lib/kelvor-sfx"));
    const std::string program = temp.Path("prefix/bin/sfxbuild");
    // Being a copy outside the build tree, it takes its stubs from prefix/lib and never from the
    // Windows trees.
    fs::copy_file(KELVOR_SFXBUILD, program);
    // Sets the copy's permissions to owner read, write and execute only, so that it can be run.
    fs::permissions(program, fs::perms::owner_all);
    for (const std::string& kind : kinds)
        fs::copy_file(TreeOf(kind) + "/test_stub.exe", temp.Path("prefix/lib/kelvor-sfx/kelvor_stub-" + kind + ".exe"));
    return program;
}

// Only parses the options, with --out and an input appended, so only the options under test can
// fail; Arch 0 means none was given.
TEST(BuiltInStubs, ArchAndStubExcludeEachOther) {
    const struct {
        std::vector<std::string> Args;
        std::string Error;  // "" when taken
        int Arch;
        std::string Stub;
    } cases[] = {
        {{}, "", 0, ""},
        {{"--arch", "32"}, "", 32, ""},
        {{"--arch", "64"}, "", 64, ""},
        {{"--stub", "s.exe"}, "", 0, "s.exe"},
        {{"--arch", "86"}, "--arch takes 32 or 64, not '86'", 0, ""},
        {{"--arch", "x64"}, "--arch takes 32 or 64, not 'x64'", 0, ""},
        {{"--arch", "64", "--stub", "s.exe"}, "--stub and --arch exclude each other", 0, ""},
        {{"--stub", "s.exe", "--arch", "32"}, "--stub and --arch exclude each other", 0, ""},
        {{"--stub", ""}, "--stub needs a file name", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {"--out", "o.exe", "a.zip"});
        CommandLine line;
        EXPECT_EQ(ParseCommandLine(args, line), c.Error);
        // On an error, Arch and StubPath are left unchecked.
        if (!c.Error.empty()) continue;
        EXPECT_EQ(line.Arch, c.Arch);
        EXPECT_EQ(line.StubPath, c.Stub);
    }
}

// The help must name --arch and the install folder, but must not name a build tree or the
// "(required), either" wording.
TEST(BuiltInStubs, HelpNamesTheArchesAndNoBuildTree) {
    const std::string help = HelpText();
    EXPECT_NE(help.find("  --arch 32|64"), std::string::npos);
    EXPECT_NE(help.find("PREFIX/lib/kelvor-sfx/"), std::string::npos);
    EXPECT_EQ(help.find("build/"), std::string::npos);
    EXPECT_EQ(help.find("(required), either"), std::string::npos);
}

TEST(BuiltInStubs, LieBesideTheInstalledProgramOrInTheWindowsTrees) {
    const std::string installed = "install it with sfxbuild (the kelvor-sfx package or cmake --install), or give --stub FILE";
    const struct {
        std::string Program;
        int Arch;
        std::string Path, Remedy;
    } cases[] = {
        {"/usr/bin/sfxbuild", 0, "/usr/lib/kelvor-sfx/kelvor_stub-win32.exe", installed},
        {"/usr/bin/sfxbuild", 32, "/usr/lib/kelvor-sfx/kelvor_stub-win32.exe", installed},
        {"/usr/bin/sfxbuild", 64, "/usr/lib/kelvor-sfx/kelvor_stub-win64.exe", installed},
        {"/opt/kelvor sfx/bin/sfxbuild", 64, "/opt/kelvor sfx/lib/kelvor-sfx/kelvor_stub-win64.exe", installed},
        {KELVOR_SFXBUILD, 0, KELVOR_WIN32_TREE "/kelvor_stub.exe",
         "build it with scripts/build win32, or give --stub FILE"},
        {KELVOR_SFXBUILD, 64, KELVOR_WIN64_TREE "/kelvor_stub.exe",
         "build it with scripts/build win64, or give --stub FILE"},
        // Only the build tree's own program: a copy anywhere else is an installed one.
        {fs::path(KELVOR_SFXBUILD).parent_path().parent_path().string() + "/sfxbuild", 32,
         fs::path(KELVOR_SFXBUILD).parent_path().parent_path().parent_path().string() +
             "/lib/kelvor-sfx/kelvor_stub-win32.exe",
         installed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Program + " " + std::to_string(c.Arch));
        // Arch 0 takes the win32 stub; the lib folder sits beside the program's bin folder, so a
        // space in the prefix is kept.
        const StubPlace place = BuiltInStub(c.Program, c.Arch);
        EXPECT_EQ(place.Path, c.Path);
        EXPECT_EQ(place.Remedy, c.Remedy);
    }
}

// With both stubs installed, no option takes win32, --arch picks either, and --stub overrides them
// with a Windows tree's stub.
TEST(BuiltInStubs, InstalledProgramTakesTheStubsBesideIt) {
    TempFolder temp;
    const std::string program = InstallCopy(temp, {"win32", "win64"});
    const struct {
        std::vector<std::string> Args;
        const char* Format;
    } cases[] = {
        {{}, Pe32},
        {{"--arch", "32"}, Pe32},
        {{"--arch", "64"}, Pe32Plus},
        {{"--stub", KELVOR_WIN64_TREE "/test_stub.exe"}, Pe32Plus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {"--out", temp.Path("setup.exe"), ArchiveFixture("info-zip-1.zip")});
        const CommandResult result = RunProgram(program, args);
        ASSERT_EQ(result.ExitCode, 0) << result.Output;
        EXPECT_NE(result.Output.find(c.Format), std::string::npos) << result.Output;
        RecordView record{};
        // Each output must carry a readable record.
        EXPECT_TRUE(ReadRecord(ReadBytes(temp.Path("setup.exe")), record));
    }
}

// The build tree's own program, run with --arch, takes the stubs from the Windows trees.
TEST(BuiltInStubs, BuildTreeProgramTakesTheWindowsTreesStubs) {
    TempFolder temp;
    for (const auto& c : {std::make_pair("32", Pe32), std::make_pair("64", Pe32Plus)}) {
        SCOPED_TRACE(c.first);
        const CommandResult result =
            RunProgram(KELVOR_SFXBUILD, {"--arch", c.first, "--out", temp.Path("setup.exe"), ArchiveFixture("info-zip-1.zip")});
        ASSERT_EQ(result.ExitCode, 0) << result.Output;
        EXPECT_NE(result.Output.find(c.second), std::string::npos) << result.Output;
    }
}

// Only win64 is installed, so the default, --arch 32 and a spanned build all lack the win32 stub.
TEST(BuiltInStubs, AMissingOneIsOneLineNamingItsPathAndHowToGetIt) {
    TempFolder temp;
    const std::string program = InstallCopy(temp, {"win64"});
    const std::string missing = temp.Path("prefix/lib/kelvor-sfx/kelvor_stub-win32.exe");
    const std::string line = "sfxbuild: " + missing +
                             ": No such file or directory; install it with sfxbuild (the kelvor-sfx package or "
                             "cmake --install), or give --stub FILE\n";
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"--arch", "32"},
                             std::vector<std::string>{"--arch", "32", "--span", "64k"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--out", temp.Path("setup.exe"), ArchiveFixture("info-zip-1.zip")});
        const CommandResult result = RunProgram(program, all);
        // Exit 1 with exactly one line naming the missing path and how to get it.
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Output, line);
        EXPECT_FALSE(fs::exists(temp.Path("setup.exe")));
        // Neither setup.exe nor a disk1 folder may appear, even with --span, so the stub is looked
        // up before anything is written.
        EXPECT_FALSE(fs::exists(temp.Path("disk1")));
    }
}

}  // namespace
