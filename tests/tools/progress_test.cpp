// sfxbuild's progress line: on a terminal, for every long stretch of work, silenced by --quiet,
// and erased before the summary.
#include <gtest/gtest.h>
#include <filesystem>
#include "tests/tools/tools_test_support.h"

namespace {

// The command run on a terminal of its own, as script(1) gives one; all it wrote, as the terminal
// got it.
CommandResult OnTerminal(const std::string& command) {
    return RunCommand("script -qec " + ShellQuoted(command) + " /dev/null");
}

TEST(Progress, ShowsEveryStretchOfWorkOnATerminal) {
    ASSERT_FALSE(LoadTestStub().empty());
    const struct {
        const char* Name;
        std::string Options;                // after --out, "@" the test's folder
        std::vector<const char*> Shown;     // the work each line names
    } cases[] = {
        {"a folder packed", "@/src", {"packing", "checking", "appending"}},
        {"an archive appended", ShellQuoted(ArchiveFixture("info-zip-6.zip")), {"checking", "appending"}},
        {"an archive recompressed", "@/bzip2.zip", {"recompressing", "checking", "appending"}},
        {"a set spanned", "--span 64k @/src", {"packing", "checking", "spanning"}},
        {"quiet", "--quiet @/src", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder temp;
        const std::string folder = temp.Path("").substr(0, temp.Path("").size() - 1);
        std::filesystem::create_directory(temp.Path("src"));
        std::string text;
        for (int i = 0; i < 20000; i++) text += "line " + std::to_string(i * 7919 % 1000) + "\n";
        WriteBytes(temp.Path("src/text.txt"), Bytes(text.begin(), text.end()));
        ASSERT_EQ(RunCommand("cd " + ShellQuoted(temp.Path("src")) + " && 7z a -bd -tzip -mm=BZip2 ../bzip2.zip "
                             "text.txt >/dev/null").ExitCode,
                  0);
        std::string options = c.Options;
        for (size_t at; (at = options.find('@')) != std::string::npos;) options.replace(at, 1, folder);
        const CommandResult result = OnTerminal(ShellQuoted(KELVOR_SFXBUILD) + " --stub " +
                                                ShellQuoted(TestStubPath()) + " --out " +
                                                ShellQuoted(temp.Path("SETUP.EXE")) + " " + options);
        ASSERT_EQ(result.ExitCode, 0) << result.Output;
        for (const char* work : c.Shown)
            EXPECT_NE(result.Output.find(std::string("\rsfxbuild: ") + work + " "), std::string::npos)
                << work << "\n" << result.Output;
        if (c.Shown.empty()) {
            EXPECT_EQ(result.Output.find("\rsfxbuild: "), std::string::npos) << result.Output;
        } else {
            // The line is erased before the summary, which starts on a clean line.
            const size_t erased = result.Output.rfind("\r\033[K");
            ASSERT_NE(erased, std::string::npos) << result.Output;
            EXPECT_EQ(result.Output.compare(erased + 4, temp.Path("SETUP.EXE").size(), temp.Path("SETUP.EXE")), 0)
                << result.Output;
        }
    }
}

}  // namespace
