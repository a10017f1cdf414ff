// Images of the real stub for the end-to-end tests, and the steps every such test takes.
#include "tests/program/program_support.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include "tools/output/image_builder.h"

namespace {

bool IsLink(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Waits, at most 10 seconds, until the link stands or not.
void AwaitLink(const std::string& path, bool standing) {
    for (int waited = 0; waited < 10000 && IsLink(path) != standing; waited += 20) Sleep(20);
}

}  // namespace

std::string UnixPath(const std::string& path) {
    using UnixFileNameCall = char*(CDECL*)(LPCWSTR);
    const auto convert = reinterpret_cast<UnixFileNameCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
    wchar_t wide[MAX_PATH];
    if (!convert || !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH)) return "";
    char* unix = convert(wide);
    if (!unix) return "";
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

void StartUnixProgram(std::string commandLine) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return;
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
}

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

std::wstring Wide(const std::string& text) {
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide, MAX_PATH);
    return wide;
}

std::wstring MoveIntoWideFolder(const std::string& path, const std::string& folder, const std::wstring& name) {
    const std::wstring wideFolder = Wide(folder) + L"\\" + name, moved = wideFolder + L"\\setup.exe";
    CreateDirectoryW(wideFolder.c_str(), nullptr);
    EXPECT_TRUE(MoveFileW(Wide(path).c_str(), moved.c_str()));
    return moved;
}

std::string MakeImageAround(const TempFolder& folder, const Bytes& zip, uint32_t flags) {
    // An image of a stored entry at least as long as zip, then zip in that archive's place:
    // the appended section keeps its size and zip is found where the record says.
    SfxSettings settings;
    settings.Crc = CrcCoverage::None;
    CraftedEntry pad{"pad.bin", Bytes(zip.size() + 100, 0), 0};
    Bytes image;
    ImageSummary summary;
    EXPECT_EQ(BuildImage(ReadFileBytes(KELVOR_STUB), MakeZip({pad}), settings, image, summary).Text, "");
    SfxConfigRecord record = summary.Record;
    const size_t end = image.size();
    image.resize(record.ArchiveOffset);
    const Bytes placed = PlacedAt(zip, record.ArchiveOffset);
    image.insert(image.end(), placed.begin(), placed.end());
    image.resize(end, 0);
    const unsigned char endRecord[] = {'P', 'K', 5, 6};
    const auto found = std::find_end(zip.begin(), zip.end(), std::begin(endRecord), std::end(endRecord));
    const auto recordAt = std::search(image.begin(), image.end(), std::begin(RecordKey), std::end(RecordKey));
    EXPECT_TRUE(recordAt != image.end());
    std::copy(std::begin(RecordKey), std::end(RecordKey), record.Signature);
    record.EndRecordOffset = found == zip.end() ? 0 : record.ArchiveOffset + static_cast<uint32_t>(found - zip.begin());
    record.Flags |= flags;
    std::memcpy(&*recordAt, &record, sizeof record);
    const std::string path = folder / "setup.exe";
    WriteFileBytes(path, image);
    return path;
}

std::string MakeFixtureImage(const TempFolder& folder, const char* archive, const SfxSettings& settings,
                             void (*damage)(Bytes&), const std::string& name) {
    return MakeImage(folder, ReadFileBytes(FixtureFile(std::string("archives/") + archive)), settings, damage, name);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string FixtureFile(const std::string& relative) { return std::string(KELVOR_FIXTURES) + "/" + relative; }

std::string SignedImageFile(const std::string& relative) {
    char folder[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("KELVOR_SIGNED_IMAGES", folder, sizeof folder);
    return length && length < sizeof folder ? std::string(folder) + "/" + relative : "";
}

HWND StartToDialog(DrivenProgram& program, const std::string& image, const std::string& arguments) {
    if (!program.Start(Quoted(image) + arguments)) return nullptr;
    return program.WaitForDialogWith(FolderEditId);
}

void UnzipInto(HWND dialog, const std::string& folder) {
    TypeText(dialog, FolderEditId, folder);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

FolderLink::FolderLink(const std::string& link, const std::string& folder) : link_(link) {
    const std::string unixLink = UnixPath(link), unixFolder = UnixPath(folder);
    if (unixLink.empty() || unixFolder.empty()) return;
    StartUnixProgram("Z:\\bin\\ln -s " + Quoted(unixFolder) + " " + Quoted(unixLink));
    AwaitLink(link_, true);
}

FolderLink::~FolderLink() {
    if (!Made()) return;
    StartUnixProgram("Z:\\bin\\rm " + Quoted(UnixPath(link_)));
    AwaitLink(link_, false);
}

bool FolderLink::Made() const { return IsLink(link_); }

void RemoveWithUnixRm(const std::string& path) {
    const std::string unixPath = UnixPath(path);
    if (unixPath.empty()) return;
    StartUnixProgram("Z:\\bin\\rm -rf " + Quoted(unixPath));
    for (int waited = 0; waited < 10000 && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; waited += 20)
        Sleep(20);
}
