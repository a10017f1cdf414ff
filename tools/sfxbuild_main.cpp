// sfxbuild: reads the stub and the archive, builds the image, writes it and says what it wrote.
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <string>
#include <vector>
#include "tools/build_options.h"
#include "tools/image_builder.h"

namespace {

int Refuse(const std::string& subject, const std::string& problem) {
    std::fprintf(stderr, "sfxbuild: %s: %s\n", subject.c_str(), problem.c_str());
    return 1;
}

// Returns "" or the reason the file could not be read.
std::string ReadFile(const std::string& path, Bytes& data) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::strerror(errno);
    unsigned char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) data.insert(data.end(), buffer, buffer + n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? "read error" : "";
}

std::string WriteFile(const std::string& path, const Bytes& data) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return std::strerror(errno);
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed ? "" : "write error";
}

void PrintSummary(const std::string& path, const Bytes& image, const ImageSummary& summary) {
    const SfxConfigRecord& r = summary.Record;
    std::printf("%s: %zu bytes\n", path.c_str(), image.size());
    std::printf("  %zu entries (%zu encrypted), %lu bytes uncompressed, %llu compressed\n", summary.Entries,
                summary.EncryptedEntries, static_cast<unsigned long>(r.TotalSize),
                static_cast<unsigned long long>(summary.CompressedSize));
    if (summary.SizesFilled)
        std::printf("  %u local headers given the CRC and sizes of their data descriptors\n", summary.SizesFilled);
    std::printf("  strings at 0x%lX, archive at 0x%lX, end record at 0x%lX\n",
                static_cast<unsigned long>(r.StringsOffset), static_cast<unsigned long>(r.ArchiveOffset),
                static_cast<unsigned long>(r.EndRecordOffset));
    if (r.ImageCrc)
        std::printf("  flags 0x%08lX, image CRC 0x%08lX from offset 0x%lX\n", static_cast<unsigned long>(r.Flags),
                    static_cast<unsigned long>(r.ImageCrc), static_cast<unsigned long>(summary.CrcStart));
    else
        std::printf("  flags 0x%08lX, no image CRC\n", static_cast<unsigned long>(r.Flags));
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    const std::string problem = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), line);
    if (!problem.empty()) return Refuse("usage", problem);
    if (line.Help) {
        std::fputs(HelpText(), stdout);
        return 0;
    }

    Bytes stub, zip, image;
    std::string readError = ReadFile(line.StubPath, stub);
    if (!readError.empty()) return Refuse(line.StubPath, readError);
    readError = ReadFile(line.ArchivePath, zip);
    if (!readError.empty()) return Refuse(line.ArchivePath, readError);

    ImageSummary summary{};
    const BuildError error = BuildImage(stub, zip, line.Settings, image, summary);
    switch (error.Source) {
        case ErrorSource::None: break;
        case ErrorSource::Settings: return Refuse("options", error.Text);
        case ErrorSource::Stub: return Refuse(line.StubPath, error.Text);
        case ErrorSource::Archive: return Refuse(line.ArchivePath, error.Text);
    }
    const std::string writeError = WriteFile(line.OutPath, image);
    if (!writeError.empty()) return Refuse(line.OutPath, writeError);
    PrintSummary(line.OutPath, image, summary);
    return 0;
}
