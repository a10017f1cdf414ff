// Runs the engine under Wine on an archive file, the way the program's dialog starts a run.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "records/sfx_config.h"
#include "tests/engine_support/zip_writer.h"
#include "tools/cli/build_options.h"

// A fresh empty folder for one test, removed with everything in it by the destructor; in
// the temporary folder, or in parent when given.
class TempFolder {
public:
    explicit TempFolder(const std::string& parent = "");
    ~TempFolder();
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

// The state start-up makes: buffers, CRC table, signatures. Safe to call again.
void SetUpProgram();
// OwnPath and its shown form, as start-up makes them, from a path in the ANSI code page.
void SetOwnPath(const std::string& path);

struct RunOptions {
    bool UseRecord = false;            // SfxConfig is already filled, as from an image
    uint32_t ArchiveOffset = 0;        // the archive starts here in the file
    const char* Password = nullptr;    // as confirmed in the password dialog
    bool OverwriteWithoutPrompt = false;
    uint32_t TotalSize = 0;
};

// Writes file as `fileName` in the temporary folder, then extracts it into target. Returns the
// RunResult; BoxesSeen holds the boxes.
int RunArchive(const Bytes& file, const std::string& fileName, const std::string& target, const RunOptions& options = {});

// Runs a file that is already on disk; with UseRecord, SfxConfig is already its record.
int RunImageFile(const std::string& path, const std::string& target, const RunOptions& options = {});

Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& data);
bool FileExists(const std::string& path);
// The file's last-write time as a DOS date (high half) and time, read back as local time.
uint32_t LocalDosTimeOf(const std::string& path);
bool FolderExists(const std::string& path);
// Files below folder, as relative paths with '/', sorted; folders end in '/'.
std::vector<std::string> ListTree(const std::string& folder);
// The same with names in UTF-8, read through the wide calls: exactly as they are on disk.
std::vector<std::string> ListTreeUtf8(const std::string& folder);

// The 8 bytes by which a builder and the program find the record in the file.
constexpr unsigned char RecordKey[8] = {'H', 'Z', 'Q', 0x01, 's', 'f', 'x', 0x02};

// An image the builder makes from a fixture archive and the test stub, with its record as
// it stands in the image, signature included.
struct BuiltImage {
    Bytes Image;
    SfxConfigRecord Record;
};
BuiltImage BuildFixtureImage(const std::string& archive, const SfxSettings& settings);

// Writes image as the program's own file, with SfxConfig = record, and runs step under a
// recovery point, the file open as ArchiveFile first when openFile. Returns the unwind
// code, 0 when step returned; the boxes are in BoxesSeen.
int RunAtStartup(const Bytes& image, const SfxConfigRecord& record, bool openFile, const std::function<void()>& step);
