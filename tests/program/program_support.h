// What the end-to-end tests of the stub share: images made to order and their exit codes.
#pragma once
#include <windows.h>
#include <string>
#include "image/resource.h"
#include "tests/engine_support/engine_harness.h"
#include "tests/ui_driver/ui_driver.h"

// The stub's exit codes, as scripts rely on them: the files were unzipped, a failure stopped
// it, the user stopped it.
enum : long { Unzipped = 0, Failed = 1, Cancelled = 2 };

// The real stub and zip made into folder\name, then changed by damage when given.
std::string MakeImage(const TempFolder& folder, const Bytes& zip, const SfxSettings& settings = {},
                      void (*damage)(Bytes&) = nullptr, const std::string& name = "setup.exe");
// The real stub with zip appended as it is, for archives the builder would refuse: what is
// tested is the stub's own walk. No image CRC; the record is pointed at zip's end record and
// carries flags besides.
std::string MakeImageAround(const TempFolder& folder, const Bytes& zip, uint32_t flags = 0);
// The same from an archive of the fixtures.
std::string MakeFixtureImage(const TempFolder& folder, const char* archive, const SfxSettings& settings = {},
                             void (*damage)(Bytes&) = nullptr, const std::string& name = "setup.exe");

std::string Quoted(const std::string& text);
// A path in the ANSI code page, or a name, as UTF-16.
std::wstring Wide(const std::string& text);
// Moves the image at path into folder\\name, a folder named in UTF-16 that it makes; returns
// the image's new path.
std::wstring MoveIntoWideFolder(const std::string& path, const std::string& folder, const std::wstring& name);
std::string FixtureFile(const std::string& relative);
// A file of the signed images that tests/e2e/signed_image.sh makes and names in
// KELVOR_SIGNED_IMAGES; "" when the variable is not set.
std::string SignedImageFile(const std::string& relative);

// Starts image with arguments and waits for its main dialog; null when it did not come.
HWND StartToDialog(DrivenProgram& program, const std::string& image, const std::string& arguments = "");

// Types folder into the folder box and presses Unzip.
void UnzipInto(HWND dialog, const std::string& folder);

// The Unix path Wine gives a Windows path, or "" when there is none.
std::string UnixPath(const std::string& path);
// Starts a Unix program through Wine, which runs it on its own: what it does is waited for by
// what it changes, not by its process.
void StartUnixProgram(std::string commandLine);

// A Unix symbolic link to a folder, which Wine shows as a reparse point, removed again by the
// destructor. Windows programs under Wine cannot make one: ln and rm do, as Unix programs that
// Wine starts on their own, so each is waited for by what it changes.
class FolderLink {
public:
    FolderLink(const std::string& link, const std::string& folder);
    ~FolderLink();
    // Whether the link stands, seen as a reparse point.
    bool Made() const;

private:
    std::string link_;
};

// Removes what stands at path, links included, as rm -rf does: Windows programs under Wine
// cannot remove a link to a folder. Waits until it is gone.
void RemoveWithUnixRm(const std::string& path);
