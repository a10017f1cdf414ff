// sfxbuild streams: its peak resident memory stays far below the size of what it packs, appends
// or spans.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include "tests/tools/tools_test_support.h"

namespace {

constexpr size_t InputSize = 64 << 20;
constexpr long MostKilobytes = 40 << 10;

// Text from a small vocabulary in a pseudo-random order: it deflates to about a third.
void WriteLargeText(const std::string& path) {
    static const char* const words[] = {"alpha ", "beta ", "gamma ", "delta\n", "epsilon ", "zeta ", "eta ", "theta\n"};
    std::ofstream out(path, std::ios::binary);
    std::string piece;
    uint32_t state = 11;
    for (size_t written = 0; written < InputSize; written += piece.size()) {
        piece.clear();
        while (piece.size() < (1 << 20)) piece += words[(state = state * 1103515245 + 12345) >> 29];
        out << piece;
    }
}

// The command's exit code and the most memory it held resident, in kilobytes, as the kernel
// counted it for the process.
CommandResult Measured(const std::string& command, long& kilobytes) {
    const CommandResult result = RunCommand(
        "python3 -c 'import resource, subprocess, sys\n"
        "code = subprocess.run([\"sh\", \"-c\", \"exec \" + sys.argv[1]], stdout=subprocess.DEVNULL).returncode\n"
        "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n"
        "sys.exit(code)' " +
        ShellQuoted(command));
    kilobytes = std::atol(result.Output.c_str());
    return result;
}

TEST(BoundedMemory, PeakStaysSmallWhateverTheInputSize) {
    ASSERT_FALSE(LoadTestStub().empty());
    TempFolder temp;
    std::filesystem::create_directory(temp.Path("src"));
    WriteLargeText(temp.Path("src/large.txt"));
    ASSERT_EQ(RunCommand("cd " + ShellQuoted(temp.Path("src")) + " && zip -q -0 ../large.zip large.txt").ExitCode, 0);
    const std::string build = ShellQuoted(KELVOR_SFXBUILD) + " --stub " + ShellQuoted(TestStubPath()) + " --out " +
                              ShellQuoted(temp.Path("SETUP.EXE")) + " ";
    const struct {
        const char* Name;
        std::string Options;
    } cases[] = {
        {"packed", "--level 1 " + ShellQuoted(temp.Path("src"))},
        {"appended", ShellQuoted(temp.Path("large.zip"))},
        {"spanned", "--span 20M " + ShellQuoted(temp.Path("large.zip"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        long kilobytes = 0;
        const CommandResult result = Measured(build + c.Options, kilobytes);
        ASSERT_EQ(result.ExitCode, 0) << result.Output;
        EXPECT_GT(kilobytes, 0) << result.Output;
        EXPECT_LT(kilobytes, MostKilobytes) << "for " << (InputSize >> 20) << " MB of input";
    }
}

}  // namespace
