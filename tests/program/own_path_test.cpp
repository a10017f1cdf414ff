// The program finds its own file by the name the system gives it in UTF-16: a folder whose name
// the ANSI code page holds only as a look-alike, or not at all, never leads it to another file
// nor keeps it from starting. Run in code page 1252 and again in 932.
#include <gtest/gtest.h>
#include "tests/program/program_support.h"

namespace {

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A character whose best fit in the code page is a path separator: U+FF0F is '/' in 1252,
// U+00A5 is '\' in 932.
wchar_t SeparatorLookAlike() { return GetACP() == 932 ? L'\u00A5' : L'\uFF0F'; }

std::vector<std::string> RunFrom(const std::wstring& image, const std::string& target) {
    DrivenProgram program;
    EXPECT_TRUE(program.Start(L"\"" + image + L"\" -auto \"" + Wide(target) + L"\""));
    EXPECT_EQ(program.WaitForExit(), Unzipped) << program.Transcript();
    return ListTree(target);
}

// A copy planted at the path the look-alike maps to, of the same program with another archive,
// would pass the start-up checks: it is its own whole image.
TEST(OwnPath, OpensItselfNotTheLookAlikePath) {
    TempFolder folder;
    const std::string real = MakeImage(folder, MakeZip({{"real.txt", Text("real"), 8}}));
    const std::wstring image = MoveIntoWideFolder(real, folder.Path(), std::wstring(L"a") + SeparatorLookAlike() + L"b");
    CreateDirectoryA((folder / "a").c_str(), nullptr);
    CreateDirectoryA((folder / "a\\b").c_str(), nullptr);
    const std::string decoy = MakeImage(folder, MakeZip({{"decoy.txt", Text("decoy"), 8}}), {}, nullptr, "a\\b\\setup.exe");
    EXPECT_EQ(RunFrom(image, folder / "out"), std::vector<std::string>{"real.txt"});
    EXPECT_EQ(ReadFileBytes(folder / "out\\real.txt"), Text("real"));
}

// A folder named in a script the code page lacks.
TEST(OwnPath, StartsFromAFolderTheCodePageCannotName) {
    TempFolder folder;
    const std::string built = MakeImage(folder, MakeZip({{"real.txt", Text("real"), 8}}));
    const std::wstring name = GetACP() == 932 ? L"\uD55C\uAD6D\uC5B4" : L"\u0414\u043E\u043A\u0443\u043C\u0435\u043D\u0442\u044B";
    EXPECT_EQ(RunFrom(MoveIntoWideFolder(built, folder.Path(), name), folder / "out"), std::vector<std::string>{"real.txt"});
}

}  // namespace
