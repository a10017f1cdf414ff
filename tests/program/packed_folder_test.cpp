// Files packed with a password by the builder's own code, unzipped by the real stub after its
// password dialog is answered.
#include <gtest/gtest.h>
#include "tests/program/program_support.h"
#include "tools/input/folder_archive.h"

namespace {

struct PackedPasswordCase {
    const char* Name;
    const char* Given;  // on the command line
    long Exit;
};

TEST(PackedFolder, UnzipsWithItsPasswordAndNotWithAnother) {
    TempFolder folder;
    const std::string source = folder / "src";
    CreateDirectoryA(source.c_str(), nullptr);
    CreateDirectoryA((source + "\\empty").c_str(), nullptr);
    CreateDirectoryA((source + "\\sub").c_str(), nullptr);
    Bytes text, noise(70000);
    for (int i = 0; text.size() < 40000; i++) {
        const std::string line = "line " + std::to_string(i) + " of a packed file\r\n";
        text.insert(text.end(), line.begin(), line.end());
    }
    uint32_t state = 7;
    for (unsigned char& byte : noise) byte = static_cast<unsigned char>((state = state * 1103515245 + 12345) >> 24);
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"a.txt", text}, {"sub\\noise.bin", noise}, {"sub\\empty.txt", {}}};
    for (const auto& file : files) WriteFileBytes(source + "\\" + file.first, file.second);

    std::vector<PackItem> items;
    ASSERT_EQ(WalkInputs({source}, WalkSettings(), items), "");
    PackSettings settings;
    settings.Password = "Kelvor-packed";
    Bytes zip;
    ASSERT_EQ(PackItems(items, settings, zip), "");
    const std::string image = MakeImage(folder, zip);

    const PackedPasswordCase cases[] = {{"right", "Kelvor-packed", Unzipped}, {"wrong", "Kelvor-Packed", Failed}};
    for (const PackedPasswordCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string target = folder / (std::string("out-") + c.Name);
        DrivenProgram program;
        ASSERT_TRUE(program.Start(Quoted(image) + " -p " + c.Given + " -auto " + Quoted(target)));
        EXPECT_EQ(program.WaitForExit(20000), c.Exit) << program.Transcript();
        // Mostly "Incorrect password specified"; once in 256 the check byte passes and the data
        // fails its CRC instead.
        EXPECT_EQ(program.ConsoleLines().size(), c.Exit == Failed ? 1u : 0u);
        if (c.Exit != Unzipped) continue;
        for (const auto& file : files) EXPECT_EQ(ReadFileBytes(target + "\\" + file.first), file.second) << file.first;
        EXPECT_TRUE(FolderExists(target + "\\empty"));
    }
}

}  // namespace
