// sfxbuild: reads the stub and the archive, or packs one from files and folders, builds an
// image or a spanned set, writes it and says what it wrote.
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>
#include "tools/archive_normalize.h"
#include "tools/build_options.h"
#include "tools/folder_archive.h"
#include "tools/image_builder.h"
#include "tools/progress_line.h"
#include "tools/set_layout.h"
#include "tools/set_program.h"
#include "tools/spanned_set.h"
#include "tools/stub_location.h"
#include "tools/zip_reader.h"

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

// The archive named in messages: the one path given, or the archive packed from several.
std::string ArchiveName(const CommandLine& line) {
    return line.Inputs.size() == 1 ? line.Inputs[0] : "the packed archive";
}

// Returns 0, or 1 after saying which build step refused and why.
int RefuseBuild(const BuildError& error, const CommandLine& line) {
    switch (error.Source) {
        case ErrorSource::None: return 0;
        case ErrorSource::Settings: return Refuse("options", error.Text);
        case ErrorSource::Stub: return Refuse(line.StubPath, error.Text);
        case ErrorSource::Archive: return Refuse(ArchiveName(line), error.Text);
    }
    return 1;
}

// Makes the disk's folder and writes the file there; returns 0 or 1 after saying why not.
int WriteDiskFile(const std::string& outPath, uint16_t disk, const std::string& extension, const Bytes& data) {
    const std::string folder = DiskFolder(outPath, disk), path = DiskFilePath(outPath, disk, extension);
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    if (error) return Refuse(folder, error.message());
    const std::string writeError = WriteFile(path, data);
    return writeError.empty() ? 0 : Refuse(path, writeError);
}

void PrintChanges(const std::string& path, const ArchiveChanges& changes) {
    if (changes.Zip64Dropped) std::printf("%s: ZIP64 fields dropped, every size and offset fits 32 bits\n", path.c_str());
    if (changes.Recompressed)
        std::printf("%s: %u entr%s in other methods recompressed with Deflate\n", path.c_str(), changes.Recompressed,
                    changes.Recompressed == 1 ? "y" : "ies");
}

// "1 entry", "2 entries": the count and the word that goes with it.
std::string Count(uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void PrintEntries(const ImageSummary& summary) {
    std::printf("  %s (%zu encrypted), %s uncompressed, %llu compressed\n",
                Count(summary.Entries, "entry", "entries").c_str(), summary.EncryptedEntries,
                Count(summary.Record.TotalSize, "byte", "bytes").c_str(),
                static_cast<unsigned long long>(summary.CompressedSize));
    if (summary.SizesFilled)
        std::printf("  %s given the CRC and sizes of %s\n",
                    Count(summary.SizesFilled, "local header", "local headers").c_str(),
                    summary.SizesFilled == 1 ? "its data descriptor" : "their data descriptors");
}

void PrintFlags(const ImageSummary& summary) {
    const SfxConfigRecord& r = summary.Record;
    std::printf("  a %s program\n", summary.StubFormat->Name);
    if (r.ImageCrc)
        std::printf("  flags 0x%08lX, image CRC 0x%08lX from offset 0x%lX\n", static_cast<unsigned long>(r.Flags),
                    static_cast<unsigned long>(r.ImageCrc), static_cast<unsigned long>(summary.CrcStart));
    else
        std::printf("  flags 0x%08lX, no image CRC\n", static_cast<unsigned long>(r.Flags));
    if (r.ImageCrc && summary.CrcStart == 0)
        std::printf("  note: signed, this image would refuse to start (header corrupt): --crc whole covers the\n"
                    "  PE header fields that code signing changes; --crc after-headers, the default, does not\n");
}

void PrintImage(const std::string& path, const Bytes& image, const ImageSummary& summary) {
    const SfxConfigRecord& r = summary.Record;
    std::printf("%s: %s\n", path.c_str(), Count(image.size(), "byte", "bytes").c_str());
    PrintEntries(summary);
    std::printf("  strings at 0x%lX, archive at 0x%lX, end record at 0x%lX\n",
                static_cast<unsigned long>(r.StringsOffset), static_cast<unsigned long>(r.ArchiveOffset),
                static_cast<unsigned long>(r.EndRecordOffset));
    PrintFlags(summary);
}

int WriteImage(const CommandLine& line, const Bytes& stub, const Bytes& zip) {
    Bytes image;
    ImageSummary summary{};
    if (RefuseBuild(BuildImage(stub, zip, line.Settings, image, summary), line)) return 1;
    const std::string writeError = WriteFile(line.OutPath, image);
    if (!writeError.empty()) return Refuse(line.OutPath, writeError);
    PrintImage(line.OutPath, image, summary);
    return 0;
}

int WriteSpannedSet(const CommandLine& line, const Bytes& stub, const Bytes& zip) {
    std::vector<DiskFile> files;
    SetSummary summary{};
    if (RefuseBuild(BuildSpannedSet(stub, zip, line.Settings, {line.VolumeSize, line.ExeVolumes}, files, summary),
                    line))
        return 1;
    for (const DiskFile& file : files)
        if (WriteDiskFile(line.OutPath, file.Disk, file.Extension, file.Data)) return 1;

    const SfxConfigRecord& r = summary.Image.Record;
    std::printf("%s: spanned over %u disk%s, volumes of at most %lu bytes named %s\n", line.OutPath.c_str(),
                summary.Disks, summary.Disks == 1 ? "" : "s", static_cast<unsigned long>(line.VolumeSize),
                line.ExeVolumes ? ".EXE" : ".ZIP");
    PrintEntries(summary.Image);
    std::printf("  strings at 0x%lX, archive at 0x%lX\n", static_cast<unsigned long>(r.StringsOffset),
                static_cast<unsigned long>(r.ArchiveOffset));
    PrintFlags(summary.Image);
    for (uint16_t disk = 1; disk <= summary.Disks; disk++) {
        std::printf("  disk %u, label %s:", disk, VolumeLabel(disk).c_str());
        const char* separator = " ";
        for (const DiskFile& file : files) {
            if (file.Disk != disk) continue;
            std::printf("%s%s (%s)", separator, DiskFilePath(line.OutPath, disk, file.Extension).c_str(),
                        Count(file.Data.size(), "byte", "bytes").c_str());
            separator = ", ";
        }
        std::printf("\n");
    }
    // The stub reads a volume up to its file's end, so a signature after it would be read as data.
    if (line.ExeVolumes)
        std::printf("  note: disk 1's SETUP.EXE holds the first volume: signed, its signature would be read as\n"
                    "  entry data; a set to be signed takes --span-names zip, the default\n");
    return 0;
}

int WriteSetProgram(const CommandLine& line, const Bytes& stub, const Bytes& lastVolume) {
    Bytes program;
    SetSummary summary{};
    if (RefuseBuild(BuildSetProgram(stub, lastVolume, line.Settings, program, summary), line)) return 1;
    if (WriteDiskFile(line.OutPath, 1, ".EXE", program)) return 1;

    const SfxConfigRecord& r = summary.Image.Record;
    std::printf("%s: %s, the program for a set of %u disks with .ZIP volumes\n",
                DiskFilePath(line.OutPath, 1, ".EXE").c_str(), Count(program.size(), "byte", "bytes").c_str(),
                summary.Disks);
    PrintEntries(summary.Image);
    std::printf("  strings at 0x%lX\n", static_cast<unsigned long>(r.StringsOffset));
    PrintFlags(summary.Image);
    for (uint16_t disk = 1; disk <= summary.Disks; disk++)
        std::printf("  disk %u, label %s: the set's volume %u as %s\n", disk, VolumeLabel(disk).c_str(), disk,
                    DiskFilePath(line.OutPath, disk, ".ZIP").c_str());
    return 0;
}

// Reads the one ZIP archive given, or packs the files and folders given into zip; returns 0,
// or 1 after saying why not.
int ReadOrPack(const CommandLine& line, Bytes& zip) {
    std::error_code error;
    if (line.SetProgram || (line.Inputs.size() == 1 && std::filesystem::is_regular_file(line.Inputs[0], error))) {
        const std::string readError = ReadFile(line.Inputs[0], zip);
        if (!readError.empty()) return Refuse(line.Inputs[0], readError);
        size_t endRecord;
        if (line.SetProgram || FindEndRecord(zip, endRecord)) {
            if (line.Level || !line.Password.empty())
                return Refuse("options", "--level and --password pack files and folders; " + line.Inputs[0] +
                                             " is a ZIP archive, appended as it is");
            return 0;
        }
    }
    std::vector<PackItem> items;
    std::string problem = WalkInputs(line.Inputs, line.Walk, items);
    PackSettings settings;
    settings.Level = line.Level.value_or(6);
    settings.Password = line.Password;
    settings.Progress = isatty(fileno(stderr)) ? ShowProgress : nullptr;
    if (problem.empty()) problem = PackItems(items, settings, zip);
    EndProgress();
    if (problem.empty()) return 0;
    std::fprintf(stderr, "sfxbuild: %s\n", problem.c_str());
    return 1;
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
    if (line.Version) {
        std::fputs(VersionText(), stdout);
        return 0;
    }

    if (line.StubPath.empty()) {
        const std::string missing = FindBuiltInStub(line.Arch, line.StubPath);
        if (!missing.empty()) return Refuse(line.StubPath, missing);
    }
    Bytes stub, zip;
    const std::string readError = ReadFile(line.StubPath, stub);
    if (!readError.empty()) return Refuse(line.StubPath, readError);
    if (ReadOrPack(line, zip)) return 1;

    if (line.SetProgram) return WriteSetProgram(line, stub, zip);
    Bytes normalized;
    ArchiveChanges changes{};
    const std::string normalizeError = NormalizeArchive(zip, normalized, changes);
    if (!normalizeError.empty()) return Refuse(line.Inputs[0], normalizeError);
    PrintChanges(line.Inputs[0], changes);
    const Bytes& archive = normalized.empty() ? zip : normalized;
    if (line.VolumeSize) return WriteSpannedSet(line, stub, archive);
    return WriteImage(line, stub, archive);
}
