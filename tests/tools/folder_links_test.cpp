// Symbolic links in a packed folder: followed, skipped or refused as --links says, every refused one named.
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include "tests/tools/tools_test_support.h"

namespace {

namespace fs = std::filesystem;

// Replaces each "TREE" in text with tree.
std::string WithTree(std::string text, const std::string& tree) {
    // Each pass replaces the first "TREE" left in the text (4 bytes long) with the path.
    for (size_t at; (at = text.find("TREE")) != std::string::npos;) text.replace(at, 4, tree);
    return text;
}

// TREE/a/file.txt and, beside a, the links of each case.
void LinkToFile(const std::string& tree) { fs::create_symlink("a/file.txt", tree + "/to-file"); }
// The link's target "a" is relative, resolved from the folder that holds the link.
void LinkToFolder(const std::string& tree) { fs::create_directory_symlink("a", tree + "/to-folder"); }
void LinksInTwoFolders(const std::string& tree) {
    LinkToFile(tree);
    LinkToFolder(tree);
    // From tree/a, "../../outside.txt" reaches temp/outside.txt, a file outside the packed folder
    // that the test body writes.
    fs::create_symlink("../../outside.txt", tree + "/a/outside");
}
// ".." from inside tree/a resolves to tree itself, so following the link would enter the same
// folder again without end.
void LinkToItsParent(const std::string& tree) { fs::create_directory_symlink("..", tree + "/a/up"); }
// "missing" never exists, so the link points at nothing.
void LinkToNothing(const std::string& tree) { fs::create_symlink("missing", tree + "/a/dangling"); }

// With no option, links are followed. --links follow follows them even out of the folder, skip
// leaves them out, and refuse names every link in one line. A link that loops or leads nowhere is
// refused unless skipped.
TEST(FolderLinks, FollowedSkippedOrRefusedAsAsked) {
    ASSERT_FALSE(LoadTestStub().empty());
    const struct {
        const char* Name;
        void (*Make)(const std::string& tree);
        std::vector<std::string> Options;
        std::vector<std::string> Names;  // listed by unzip when built
        std::string Line;                // otherwise the one line said; TREE is the folder packed
    } cases[] = {
        {"a link to a file, by default", LinkToFile, {}, {"a/", "a/file.txt", "to-file"}, ""},
        {"a link to a folder, by default", LinkToFolder, {}, {"a/", "a/file.txt", "to-folder/", "to-folder/file.txt"}, ""},
        {"links followed, one out of the folder",
         LinksInTwoFolders,
         {"--links", "follow"},
         {"a/", "a/file.txt", "a/outside", "to-file", "to-folder/", "to-folder/file.txt", "to-folder/outside"},
         ""},
        {"links skipped", LinksInTwoFolders, {"--links=skip"}, {"a/", "a/file.txt"}, ""},
        {"links refused, all named at once",
         LinksInTwoFolders,
         {"--links", "refuse"},
         {},
         "sfxbuild: TREE/a/outside, TREE/to-file, TREE/to-folder: 3 symbolic links, refused by --links refuse"},
        {"one link refused", LinkToFile, {"--links", "refuse"}, {},
         "sfxbuild: TREE/to-file: a symbolic link, refused by --links refuse"},
        {"a link to the folder that holds it", LinkToItsParent, {}, {},
         "sfxbuild: TREE/a/up: a folder inside itself through symbolic links: following them would never end"},
        {"a link to nothing", LinkToNothing, {}, {},
         "sfxbuild: TREE/a/dangling: a symbolic link to what cannot be read: No such file or directory"},
        {"a link to nothing, skipped", LinkToNothing, {"--links", "skip"}, {"a/", "a/file.txt"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder temp;
        const std::string tree = temp.Path("src"), image = temp.Path("setup.exe");
        fs::create_directories(tree + "/a");
        WriteBytes(tree + "/a/file.txt", {'i', 'n'});
        WriteBytes(temp.Path("outside.txt"), {'o', 'u', 't'});
        c.Make(tree);
        // The command is built here, quoting each option on its own so that "--links=skip" and the
        // split "--links refuse" both reach the builder as given.
        std::string command = ShellQuoted(KELVOR_SFXBUILD) + " --stub " + ShellQuoted(TestStubPath()) + " --out " +
                              ShellQuoted(image);
        for (const std::string& option : c.Options) command += " " + ShellQuoted(option);
        const CommandResult built = RunCommand(command + " " + ShellQuoted(tree));
        // A non-empty Line marks a refused build. The whole output must be that line with TREE
        // replaced, the exit code 1, and no image.
        if (!c.Line.empty()) {
            EXPECT_EQ(built.ExitCode, 1);
            EXPECT_EQ(built.Output, WithTree(c.Line, tree) + "\n");
            EXPECT_FALSE(fs::exists(image));
            continue;
        }
        ASSERT_EQ(built.ExitCode, 0) << built.Output;
        // The names are compared in order, so a followed folder link must list as a folder with
        // its contents under the link's name.
        EXPECT_EQ(Lines(RunCommand("unzip -Z1 " + ShellQuoted(image)).Output), c.Names);
        // A followed link holds what it points to.
        for (const std::string& name : c.Names) {
            // Entries reached through the link that leaves the tree must hold outside.txt's "out".
            // Other files hold file.txt's "in". Folders have no contents to check.
            const std::string expected = name == "a/outside" || name == "to-folder/outside" ? "out"
                                         : name.back() == '/'                                 ? ""
                                                                                              : "in";
            if (!expected.empty())
                EXPECT_EQ(RunCommand("unzip -p " + ShellQuoted(image) + " " + ShellQuoted(name)).Output, expected)
                    << name;
        }
    }
}

// A path given on the command line is taken for what it names, even under --links refuse.
TEST(FolderLinks, PathsGivenAreFollowed) {
    ASSERT_FALSE(LoadTestStub().empty());
    TempFolder temp;
    // The real folder holds one file one level down, so a followed folder link must bring in a
    // subfolder as well.
    fs::create_directories(temp.Path("real/inner"));
    WriteBytes(temp.Path("real/inner/file.txt"), {'x'});
    WriteBytes(temp.Path("real.txt"), {'y'});
    // One link points at a folder and one at a file. Both are relative, so they resolve inside
    // temp.
    fs::create_directory_symlink("real", temp.Path("folder-link"));
    fs::create_symlink("real.txt", temp.Path("file-link"));
    const struct {
        std::vector<std::string> Inputs;
        std::vector<std::string> Names;
    } cases[] = {
        {{"folder-link"}, {"inner/", "inner/file.txt"}},
        {{"folder-link", "file-link"}, {"file-link", "folder-link/", "folder-link/inner/", "folder-link/inner/file.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Inputs));
        const std::string image = temp.Path("setup.exe");
        std::string command = ShellQuoted(KELVOR_SFXBUILD) + " --stub " + ShellQuoted(TestStubPath()) + " --out " +
                              ShellQuoted(image) + " --links refuse";
        for (const std::string& input : c.Inputs) command += " " + ShellQuoted(temp.Path(input));
        const CommandResult built = RunCommand(command);
        ASSERT_EQ(built.ExitCode, 0) << built.Output;
        EXPECT_EQ(Lines(RunCommand("unzip -Z1 " + ShellQuoted(image)).Output), c.Names);
    }
}

}  // namespace
