// The default folder from TMP, TEMP and the Windows folder, and the folder-name test.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "engine/path_buffers.h"
#include "tests/engine_support/engine_harness.h"
#include "ui/default_folder.h"

namespace {

class DefaultFolder : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpProgram();
        GetEnvironmentVariableA("TMP", tmp_, sizeof tmp_);
        GetEnvironmentVariableA("TEMP", temp_, sizeof temp_);
    }
    void TearDown() override {
        SetEnvironmentVariableA("TMP", tmp_);
        SetEnvironmentVariableA("TEMP", temp_);
    }
    static std::string Default() {
        char folder[TargetFolderSize] = "untouched";
        return DefaultTargetFolder(folder) ? folder : std::string("none: ") + folder;
    }
    char tmp_[MAX_PATH] = "", temp_[MAX_PATH] = "";
};

TEST_F(DefaultFolder, TmpThenTempWithTheTrailingBackslashRule) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\TEMP\\", "C:\\TEMP"}, {"C:\\", "C:\\"}, {"C:\\a\\\\", "C:\\a\\\\"}, {"C:", "C:"},
        {"C:\\does\\not\\exist", "C:\\does\\not\\exist"}};
    for (auto [value, expected] : cases) {
        SetEnvironmentVariableA("TMP", value);
        EXPECT_EQ(Default(), expected) << value;
    }
    SetEnvironmentVariableA("TMP", "");
    SetEnvironmentVariableA("TEMP", "D:\\from-temp\\");
    EXPECT_EQ(Default(), "D:\\from-temp");
    SetEnvironmentVariableA("TMP", std::string(300, 'x').c_str());  // too long for the buffer
    EXPECT_EQ(Default(), "D:\\from-temp");
}

TEST_F(DefaultFolder, WindowsTempWhenNeitherVariableWill) {
    SetEnvironmentVariableA("TMP", nullptr);
    SetEnvironmentVariableA("TEMP", nullptr);
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    EXPECT_EQ(Default(), std::string(windows) + "\\TEMP");
}

TEST(FolderNames, SingleByteCodePagesHaveNoUnsupportedCharacters) {
    EXPECT_FALSE(FolderHasUnsupportedChars(nullptr));
    EXPECT_FALSE(FolderHasUnsupportedChars(""));
    EXPECT_FALSE(FolderHasUnsupportedChars("C:\\\x81\\x\\\x93/"));
}

}  // namespace
