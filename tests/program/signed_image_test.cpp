// A code-signed image changed after signing, from tests/e2e/signed_image.sh, which signs it.
#include <gtest/gtest.h>
#include "tests/program/program_support.h"

namespace {

// A signed image with a byte changed after signing must not run. It stops at a message box, and
// after OK the program exits Failed.
TEST(SignedImage, ChangedInACoveredByteStopsWithTheHeaderCorruptBox) {
    const std::string image = SignedImageFile("changed.exe");
    // The image exists only once the script has built and signed it.
    ASSERT_TRUE(FileExists(image)) << "run through tests/e2e/signed_image.sh, which signs the images";
    DrivenProgram program;
    ASSERT_TRUE(program.Start(Quoted(image)));
    HWND box = program.WaitForBox();
    ASSERT_NE(box, nullptr);
    // A message box keeps its text in the static control with ID 0xFFFF.
    EXPECT_EQ(ControlText(box, 0xFFFF),
              "Kelvor Self-Extractor header corrupt.  Possible cause:  bad disk or file transfer error");
    Press(box, IDOK);
    EXPECT_EQ(program.WaitForExit(), Failed);
}

}  // namespace
