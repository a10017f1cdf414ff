// Where the stub writes: a bare drive as the target folder, and links found under it.
#include <gtest/gtest.h>
#include <string>
#include "tests/program/program_support.h"

namespace {

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string RefusedText(const std::string& name) {
    return "The Zip file names a file outside the folder to unzip to: \"" + name + "\".  Unzip operation cancelled.";
}

// The program's own folder is current when it runs, so "A:" alone would resolve to that
// folder; it means the drive's root, as "A:\" does. A: is the test prefix's first floppy drive.
TEST(TargetFolder, ABareDriveIsItsRoot) {
    for (const char* target : {"A:", "A:\\"}) {
        SCOPED_TRACE(target);
        TempFolder folder("A:\\");
        const std::string name = "kelvor-root-" + std::to_string(GetCurrentProcessId()) + ".txt";
        const std::string image = MakeImage(folder, MakeZip({{name, Text("root"), 0}}));
        DrivenProgram program;
        ASSERT_TRUE(program.Start(Quoted(image) + " -auto " + target));
        EXPECT_EQ(program.WaitForExit(), Unzipped) << program.Transcript();
        EXPECT_EQ(ReadFileBytes("A:\\" + name), Text("root"));
        DeleteFileA(("A:\\" + name).c_str());
    }
}

// A link below the target folder, to a folder outside it, is refused before anything is
// written through it.
TEST(TargetFolder, ALinkBelowItIsNotFollowed) {
    for (const char* entry : {"link/f.txt", "link/sub/", "link/sub/f.txt", "in/link/f.txt"}) {
        SCOPED_TRACE(entry);
        TempFolder folder, outside;
        const std::string target = folder / "out";
        CreateDirectoryA(target.c_str(), nullptr);
        CreateDirectoryA((target + "\\in").c_str(), nullptr);
        const Bytes data = std::string(entry).back() == '/' ? Bytes{} : Text("x");  // a folder holds none
        const std::string image = MakeImage(folder, MakeZip({{"fine.txt", Text("fine"), 0}, {entry, data, 0}}));
        FolderLink atTop(target + "\\link", outside.Path()), inFolder(target + "\\in\\link", outside.Path());
        ASSERT_TRUE(atTop.Made() && inFolder.Made());
        DrivenProgram program;
        ASSERT_TRUE(program.Start(Quoted(image) + " -auto " + Quoted(target)));
        EXPECT_EQ(program.WaitForExit(), Failed);
        EXPECT_EQ(program.ConsoleLines(), std::vector<std::string>{RefusedText(entry)});
        EXPECT_EQ(ListTree(outside.Path()), std::vector<std::string>{});
        EXPECT_EQ(ReadFileBytes(target + "\\fine.txt"), Text("fine"));
    }
}

// A run looks at each folder once; the next run looks again: a folder that became a link
// between two Unzip commands is refused in the second.
TEST(TargetFolder, ALinkMadeBetweenTwoRunsIsRefused) {
    TempFolder folder, outside;
    const std::string target = folder / "out";
    const std::string image = MakeImage(folder, MakeZip({{"sub/f.txt", Text("f"), 0}}));
    DrivenProgram program;
    HWND dialog = StartToDialog(program, image);
    ASSERT_NE(dialog, nullptr);
    CheckDlgButton(dialog, OverwriteBoxId, BST_CHECKED);
    UnzipInto(dialog, target);
    ASSERT_TRUE(program.Answer("1 file(s) unzipped successfully", IDOK)) << program.Transcript();
    DeleteFileA((target + "\\sub\\f.txt").c_str());
    ASSERT_TRUE(RemoveDirectoryA((target + "\\sub").c_str()));
    FolderLink link(target + "\\sub", outside.Path());
    ASSERT_TRUE(link.Made());
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(program.Answer(RefusedText("sub/f.txt"), IDOK)) << program.Transcript();
    EXPECT_EQ(program.WaitForExit(), Failed);
    EXPECT_EQ(ListTree(outside.Path()), std::vector<std::string>{});
}

// The target folder itself may be a link the user chose.
TEST(TargetFolder, ItMayItselfBeALink) {
    TempFolder folder, outside;
    const std::string image = MakeImage(folder, MakeZip({{"f.txt", Text("f"), 0}, {"sub/g.txt", Text("g"), 0}}));
    FolderLink link(folder / "link", outside.Path());
    ASSERT_TRUE(link.Made());
    DrivenProgram program;
    ASSERT_TRUE(program.Start(Quoted(image) + " -auto " + Quoted(folder / "link")));
    EXPECT_EQ(program.WaitForExit(), Unzipped) << program.Transcript();
    EXPECT_EQ(ListTree(outside.Path()), (std::vector<std::string>{"f.txt", "sub/", "sub/g.txt"}));
}

}  // namespace
