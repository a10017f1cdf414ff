// sfxbuild's output: its folder checked before any work, never a file the build reads, written
// beside its place and moved in only when whole, never packed into itself.
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include "tests/tools/tools_test_support.h"
#include "tests/tools/zip_maker.h"

namespace {

namespace fs = std::filesystem;

// Every file under folder with its bytes.
std::map<std::string, Bytes> Snapshot(const std::string& folder) {
    std::map<std::string, Bytes> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        files[entry.path().string()] = entry.is_regular_file() ? ReadBytes(entry.path().string()) : Bytes{};
    return files;
}

// "@" in text stands for the test's folder.
std::string Placed(std::string text, const std::string& folder) {
    for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, folder);
    return text;
}

// A build made to fail: the command's one line on stderr and the folder's files as they were.
struct Refusal {
    const char* Name;
    std::function<std::string(const TempFolder&)> Make;  // makes the files, returns the command
    std::string Line;                                     // the start of the one line, "@" the folder
};

TEST(SafeOutput, RefusesBeforeWorkAndLeavesEveryFileAsItWas) {
    ASSERT_FALSE(LoadTestStub().empty());
    const std::string stub = TestStubPath(), good = ArchiveFixture("info-zip-6.zip");
    // An archive of 200 KB stored, appended as it is: the image or volume written passes a 64 KB
    // file size limit, and nothing else is written before.
    const auto noise = [](const TempFolder& temp) {
        std::string bytes(200000, '\0');
        uint32_t state = 3;
        for (char& byte : bytes) byte = static_cast<char>((state = state * 1103515245 + 12345) >> 24);
        WriteBytes(temp.Path("noise.zip"), MakeZip({MadeEntry{"noise.bin", bytes}}).Data);
    };
    // Writes fail with "File too large" past 64 KB; the signal that would end the program is ignored.
    const std::string limited = "ulimit -f 64; trap '' XFSZ; ";
    const Refusal cases[] = {
        {"a missing folder, before the input is walked",
         [&](const TempFolder& temp) {
             WriteBytes(temp.Path("src/back\\slash"), {1});
             return Sfxbuild({"--stub", stub, "--out", temp.Path("no/such/setup.exe"), temp.Path("src")});
         },
         "sfxbuild: @/no/such: cannot write setup.exe there: No such file or directory"},
        {"a missing folder for a set",
         [&](const TempFolder& temp) {
             return Sfxbuild({"--stub", stub, "--out", temp.Path("no/such/SETUP.EXE"), "--span", "64k", good});
         },
         "sfxbuild: @/no/such: cannot write SETUP.EXE there: No such file or directory"},
        {"a file where the folder should be",
         [&](const TempFolder& temp) {
             WriteBytes(temp.Path("file"), {1});
             return Sfxbuild({"--stub", stub, "--out", temp.Path("file/setup.exe"), good});
         },
         "sfxbuild: @/file: cannot write setup.exe there: Not a directory"},
        {"the stub under another name",
         [&](const TempFolder& temp) {
             fs::copy_file(stub, temp.Path("stub.exe"));
             fs::create_hard_link(temp.Path("stub.exe"), temp.Path("setup.exe"));
             return Sfxbuild({"--stub", temp.Path("stub.exe"), "--out", temp.Path("setup.exe"), good});
         },
         "sfxbuild: @/setup.exe: the same file as the stub, which the build reads; name another output"},
        {"the icon under another name",
         [&](const TempFolder& temp) {
             // One image: a bitmap header alone, which is all the builder looks at.
             Bytes icon = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 40, 0, 0, 0, 22, 0, 0, 0, 40};
             icon.resize(22 + 40, 0);
             WriteBytes(temp.Path("logo.ico"), icon);
             fs::create_hard_link(temp.Path("logo.ico"), temp.Path("setup.exe"));
             return Sfxbuild({"--stub", stub, "--out", temp.Path("setup.exe"), "--icon", temp.Path("logo.ico"), good});
         },
         "sfxbuild: @/setup.exe: the same file as the icon, which the build reads; name another output"},
        {"the input archive through a link",
         [&](const TempFolder& temp) {
             fs::copy_file(good, temp.Path("in.zip"));
             fs::create_symlink("in.zip", temp.Path("setup.exe"));
             return Sfxbuild({"--stub", stub, "--out", temp.Path("setup.exe"), temp.Path("in.zip")});
         },
         "sfxbuild: @/setup.exe: the same file as the input @/in.zip, which the build reads; name another output"},
        {"one of the files packed",
         [&](const TempFolder& temp) {
             WriteBytes(temp.Path("a.txt"), {'a'});
             WriteBytes(temp.Path("b.txt"), {'b'});
             return Sfxbuild({"--stub", stub, "--out", temp.Path("./b.txt"), temp.Path("a.txt"), temp.Path("b.txt")});
         },
         "sfxbuild: @/./b.txt: the same file as the input @/b.txt, which the build reads; name another output"},
        {"a failed write keeps the previous image",
         [&](const TempFolder& temp) {
             noise(temp);
             WriteBytes(temp.Path("setup.exe"), {'o', 'l', 'd'});
             return limited + Sfxbuild({"--stub", stub, "--out", temp.Path("setup.exe"), temp.Path("noise.zip")});
         },
         "sfxbuild: @/setup.exe: File too large"},
        {"a failed write keeps the previous set",
         [&](const TempFolder& temp) {
             noise(temp);
             fs::create_directory(temp.Path("disk1"));
             WriteBytes(temp.Path("disk1/SETUP.ZIP"), {'o', 'l', 'd'});
             return limited + Sfxbuild({"--stub", stub, "--out", temp.Path("SETUP.EXE"), "--span", "1M",
                                        temp.Path("noise.zip")});
         },
         "sfxbuild: @/disk1/SETUP.ZIP: File too large"},
        {"a stub that cannot be read",
         [&](const TempFolder& temp) {
             return Sfxbuild({"--stub", temp.Path("src"), "--out", temp.Path("setup.exe"), good});
         },
         "sfxbuild: @/src: Is a directory"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder temp;
        fs::create_directory(temp.Path("src"));
        const std::string command = c.Make(temp);
        const auto before = Snapshot(temp.Path(""));
        const CommandResult result = RunCommand(command);
        const std::string line = Placed(c.Line, temp.Path("").substr(0, temp.Path("").size() - 1));
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Output.compare(0, line.size(), line), 0) << line << "\n" << result.Output;
        EXPECT_EQ(std::count(result.Output.begin(), result.Output.end(), '\n'), 1) << result.Output;
        EXPECT_TRUE(Snapshot(temp.Path("")) == before) << "the folder's files changed";
    }
}

TEST(SafeOutput, AnInterruptedBuildLeavesTheEarlierImageAndNoOtherFile) {
    ASSERT_FALSE(LoadTestStub().empty());
    TempFolder temp;
    fs::create_directory(temp.Path("out"));
    // Random bytes at level 9: seconds of work, well past the moment the signal comes.
    ASSERT_EQ(RunCommand("mkdir " + ShellQuoted(temp.Path("src")) + " && head -c 64000000 /dev/urandom >" +
                         ShellQuoted(temp.Path("src/noise.bin")))
                  .ExitCode,
              0);
    const struct {
        const char* Signal;
        int Number;
    } cases[] = {{"INT", 2}, {"TERM", 15}, {"HUP", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Signal);
        WriteBytes(temp.Path("out/setup.exe"), {'o', 'l', 'd'});
        // The signal goes once the build's first file beside the output exists, or after 5 seconds.
        const std::string out = ShellQuoted(temp.Path("out"));
        // A job the shell starts in the background ignores SIGINT unless told otherwise.
        const CommandResult result = RunCommand(
            "env --default-signal=INT " +
            Sfxbuild({"--stub", TestStubPath(), "--out", temp.Path("out/setup.exe"), "--level", "9", temp.Path("src")}) +
            " & build=$!; for i in $(seq 500); do ls " + out + " | grep -q sfxtmp && break; sleep 0.01; done; kill -" +
            c.Signal +
            " $build; wait $build; echo \"status $?\"");
        EXPECT_NE(result.Output.find("status " + std::to_string(128 + c.Number)), std::string::npos) << result.Output;
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(temp.Path("out")))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"setup.exe"});
        EXPECT_EQ(ReadBytes(temp.Path("out/setup.exe")), (Bytes{'o', 'l', 'd'}));
    }
}

// The names an image holds, as unzip lists them.
std::string Listed(const std::string& image) { return RunCommand("unzip -Z1 " + ShellQuoted(image)).Output; }

TEST(SafeOutput, NeverPacksTheOutputIntoItself) {
    ASSERT_FALSE(LoadTestStub().empty());
    const struct {
        const char* Name;
        const char* Out;    // under the folder packed, "@" the test's folder
        const char* Input;  // the folder packed
    } cases[] = {
        {"named as packed", "@/src/setup.exe", "@/src"},
        {"by another path", "@/src/../src/setup.exe", "@/src/."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder temp;
        const std::string folder = temp.Path("").substr(0, temp.Path("").size() - 1);
        fs::create_directory(temp.Path("src"));
        WriteBytes(temp.Path("src/a.txt"), {'a'});
        const std::string out = Placed(c.Out, folder), input = Placed(c.Input, folder);
        const std::string build = Sfxbuild({"--stub", TestStubPath(), "--out", out, input});
        // The first build meets only its own file beside the output; the second an earlier image.
        const CommandResult first = RunCommand(build);
        ASSERT_EQ(first.ExitCode, 0) << first.Output;
        EXPECT_EQ(first.Output.find("note:"), std::string::npos) << first.Output;
        EXPECT_EQ(Listed(out), "a.txt\n");
        const CommandResult second = RunCommand(build);
        ASSERT_EQ(second.ExitCode, 0) << second.Output;
        EXPECT_NE(second.Output.find("sfxbuild: note: " + out + " is the output; not packed into itself\n"),
                  std::string::npos)
            << second.Output;
        EXPECT_EQ(Listed(out), "a.txt\n");
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(temp.Path("src")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "setup.exe"}));
    }
}

}  // namespace
