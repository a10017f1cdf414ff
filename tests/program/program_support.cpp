// Images of the real stub for the end-to-end tests, and the steps every such test takes.
#include "tests/program/program_support.h"
#include <gtest/gtest.h>
#include "tools/image_builder.h"

std::string MakeImage(const TempFolder& folder, const Bytes& zip, const SfxSettings& settings, void (*damage)(Bytes&),
                      const std::string& name) {
    Bytes image;
    ImageSummary summary;
    EXPECT_EQ(BuildImage(ReadFileBytes(KELVOR_STUB), zip, settings, image, summary).Text, "");
    if (damage) damage(image);
    const std::string path = folder / name;
    WriteFileBytes(path, image);
    return path;
}

std::string MakeFixtureImage(const TempFolder& folder, const char* archive, const SfxSettings& settings,
                             void (*damage)(Bytes&), const std::string& name) {
    return MakeImage(folder, ReadFileBytes(FixtureFile(std::string("archives/") + archive)), settings, damage, name);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string FixtureFile(const std::string& relative) { return std::string(KELVOR_FIXTURES) + "/" + relative; }

HWND StartToDialog(DrivenProgram& program, const std::string& image, const std::string& arguments) {
    if (!program.Start(Quoted(image) + arguments)) return nullptr;
    return program.WaitForDialogWith(FolderEditId);
}

void UnzipInto(HWND dialog, const std::string& folder) {
    TypeText(dialog, FolderEditId, folder);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}
