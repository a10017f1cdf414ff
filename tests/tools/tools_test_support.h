// Files, commands and image fields for the builder tests.
#pragma once
#include <string>
#include <vector>
#include "tools/io/byte_order.h"

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& data);

// The test stub of the kind KELVOR_TEST_STUB_KIND names (win32, the default, or win64), from
// that tree: the suite runs once per kind. Empty, with a test failure saying why, when missing.
std::string TestStubPath();
Bytes LoadTestStub();
// The real stub of the same kind, with its manifest.
std::string RealStubPath();

// Where a program's section table starts: after its optional header, whatever its format.
uint32_t SectionTableAt(const Bytes& program);
std::string ArchiveFixture(const std::string& name);

// A folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string Path(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct CommandResult {
    int ExitCode;
    std::string Output;  // stdout and stderr together
};
CommandResult RunCommand(const std::string& command);
std::string ShellQuoted(const std::string& text);
// The shell command that runs the sfxbuild under test with args.
std::string Sfxbuild(const std::vector<std::string>& args);
// text split at its line breaks, a last line without one included.
std::vector<std::string> Lines(const std::string& text);

// The configuration record in an image, read back field by field.
struct RecordView {
    size_t Offset;
    uint32_t ImageCrc, ArchiveOffset, StringsOffset, EndRecordOffset, TotalSize, Flags;
    uint16_t CompleteMarker;
    uint32_t EntryPoint;
};
bool ReadRecord(const Bytes& image, RecordView& record);

// One entry of a well-formed source archive, read without the builder's code.
struct SourceEntry {
    std::string Name;
    uint16_t CentralFlags;
    uint32_t Crc, CompressedSize, UncompressedSize;
    Bytes LocalHeader;    // signature to the end of the extra field
    Bytes Data;           // compressed, with any encryption header
    Bytes CentralHeader;  // signature to the end of the comment
};
// In central directory order. The archive must have no comment holding "PK\5\6".
std::vector<SourceEntry> ReadSource(const Bytes& zip);

// zlib's CRC-32 over image[start, end) with the record's ImageCrc field taken as zero.
uint32_t IndependentImageCrc(const Bytes& image, size_t recordOffset, size_t start, size_t end);
