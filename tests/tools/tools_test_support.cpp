// Test helpers: file and process plumbing, and an independent look at the record and CRC.
#include "tests/tools/tools_test_support.h"
#include <gtest/gtest.h>
#include <zlib.h>
#include <sys/wait.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

namespace {

std::string StubTree() {
    const char* kind = std::getenv("KELVOR_TEST_STUB_KIND");
    return kind && std::strcmp(kind, "win64") == 0 ? KELVOR_WIN64_TREE : KELVOR_WIN32_TREE;
}

}  // namespace

std::string TestStubPath() { return StubTree() + "/test_stub.exe"; }

std::string RealStubPath() { return StubTree() + "/kelvor_stub.exe"; }

Bytes LoadTestStub() {
    const std::string path = TestStubPath();
    Bytes stub = ReadBytes(path);
    if (stub.empty()) ADD_FAILURE() << path << " is missing: build its tree first (scripts/build win32 win64)";
    return stub;
}

uint32_t SectionTableAt(const Bytes& program) {
    const uint32_t nt = GetU32(&program[0x3C]);
    return nt + 24 + GetU16(&program[nt + 20]);
}

std::string ArchiveFixture(const std::string& name) { return std::string(KELVOR_FIXTURES) + "/archives/" + name; }

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvor-tools-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
    else ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

CommandResult RunCommand(const std::string& command) {
    CommandResult result{-1, ""};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.Output.append(buffer, n);
    const int status = pclose(pipe);
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string Sfxbuild(const std::vector<std::string>& args) {
    std::string command = ShellQuoted(KELVOR_SFXBUILD);
    for (const std::string& arg : args) command += " " + ShellQuoted(arg);
    return command;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

bool ReadRecord(const Bytes& image, RecordView& record) {
    static const unsigned char key[8] = {'H', 'Z', 'Q', 0x01, 's', 'f', 'x', 0x02};
    const auto found = std::search(image.begin(), image.end(), std::begin(key), std::end(key));
    if (found == image.end() || image.end() - found < 58) return false;
    record.Offset = static_cast<size_t>(found - image.begin());
    const unsigned char* p = &*found;
    record.ImageCrc = GetU32(p + 8);
    record.ArchiveOffset = GetU32(p + 12);
    record.StringsOffset = GetU32(p + 16);
    record.EndRecordOffset = GetU32(p + 20);
    record.TotalSize = GetU32(p + 24);
    record.Flags = GetU32(p + 28);
    record.CompleteMarker = GetU16(p + 42);
    record.EntryPoint = GetU32(p + 54);
    return true;
}

std::vector<SourceEntry> ReadSource(const Bytes& zip) {
    size_t end = zip.size() - 22;
    while (GetU32(&zip[end]) != 0x06054b50) end--;
    std::vector<SourceEntry> entries;
    size_t p = GetU32(&zip[end + 16]);
    for (unsigned i = GetU16(&zip[end + 10]); i > 0; i--) {
        const unsigned char* c = &zip[p];
        const size_t centralLength = 46 + GetU16(c + 28) + GetU16(c + 30) + GetU16(c + 32);
        SourceEntry e{std::string(reinterpret_cast<const char*>(c) + 46, GetU16(c + 28)), GetU16(c + 8),
                      GetU32(c + 16), GetU32(c + 20), GetU32(c + 24), {}, {}, Bytes(c, c + centralLength)};
        const auto local = zip.begin() + GetU32(c + 42);
        const auto data = local + 30 + GetU16(&local[26]) + GetU16(&local[28]);
        e.LocalHeader.assign(local, data);
        e.Data.assign(data, data + e.CompressedSize);
        entries.push_back(e);
        p += centralLength;
    }
    return entries;
}

uint32_t IndependentImageCrc(const Bytes& image, size_t recordOffset, size_t start, size_t end) {
    Bytes covered(image.begin(), image.begin() + static_cast<long>(end));
    std::fill_n(covered.begin() + static_cast<long>(recordOffset) + 8, 4, 0);
    return static_cast<uint32_t>(crc32(0, covered.data() + start, static_cast<uInt>(end - start)));
}
