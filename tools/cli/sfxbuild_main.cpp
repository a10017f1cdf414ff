// sfxbuild: reads the stub and the archive, or packs one from files and folders, builds an
// image or a spanned set into files moved into place only when whole, and says what it wrote.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>
#include "tools/zip/archive_normalize.h"
#include "tools/cli/build_options.h"
#include "tools/io/file_io.h"
#include "tools/input/folder_archive.h"
#include "tools/output/image_builder.h"
#include "tools/output/image_resources.h"
#include "tools/input/input_kind.h"
#include "tools/output/output_files.h"
#include "tools/io/progress_line.h"
#include "tools/output/set_layout.h"
#include "tools/output/set_program.h"
#include "tools/output/spanned_set.h"
#include "tools/pe/stub_location.h"
#include "tools/zip/zip_reader.h"

namespace {

int Fail(const std::string& problem) {
    EndProgress();
    std::fprintf(stderr, "sfxbuild: %s\n", problem.c_str());
    return 1;
}

int Refuse(const std::string& subject, const std::string& problem) { return Fail(subject + ": " + problem); }

// The archive named in messages: the one path given, or the archive packed from several.
std::string ArchiveName(const CommandLine& line) {
    return line.Inputs.size() == 1 ? line.Inputs[0] : "the packed archive";
}

// One run's files: what it reads, what it writes, and the archive it appends.
struct Build {
    explicit Build(const CommandLine& commandLine) : Line(commandLine) {}

    const CommandLine& Line;
    Bytes Stub;
    OutputFiles Outputs;
    FileHandle Input;                 // the ZIP archive given, or a set's last volume
    FileHandle* Archive = nullptr;    // what is appended: Input, or a scratch file beside the output
    ZipArchive Model;                 // Archive's, read once (ReadArchive) and passed along
};

// Returns 0, or 1 after saying which build step refused and why; a failed read names its own file,
// whichever step met it.
int RefuseBuild(const BuildError& error, const Build& build) {
    const CommandLine& line = build.Line;
    if (error.Source != ErrorSource::None && build.Archive && !build.Archive->Problem().empty())
        return Fail(build.Archive->Problem());
    switch (error.Source) {
        case ErrorSource::None: return 0;
        case ErrorSource::Settings: return Refuse("options", error.Text);
        case ErrorSource::Stub: return Refuse(line.StubPath, error.Text);
        case ErrorSource::Archive: return Refuse(ArchiveName(line), error.Text);
        case ErrorSource::Output: return Fail(error.Text);
    }
    return 1;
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
    if (summary.NamesRewritten)
        std::printf("  %s given the name of %s as UTF-8, so that every ZIP tool lists the name the image writes\n",
                    Count(summary.NamesRewritten, "entry", "entries").c_str(),
                    summary.NamesRewritten == 1 ? "its Unicode Path field" : "their Unicode Path fields");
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

// What the image's resources now say, when the build changed them.
void PrintResources(const ResourceSettings& resources) {
    if (!ChangesResources(resources)) return;
    std::string what;
    if (!resources.Icon.empty())
        what += ", the icon " + resources.IconPath + " (" + Count(resources.Icon.size(), "image", "images") + ")";
    if (!resources.Version.Strings.empty())
        what += ", version information (" + Count(resources.Version.Strings.size(), "text", "texts") + ")";
    if (resources.Admin) what += ", a manifest that asks for administrator rights";
    std::printf("  %s\n", what.substr(2).c_str());
}

void PrintImage(const std::string& path, uint64_t size, const ImageSummary& summary) {
    const SfxConfigRecord& r = summary.Record;
    std::printf("%s: %s\n", path.c_str(), Count(size, "byte", "bytes").c_str());
    PrintEntries(summary);
    std::printf("  strings at 0x%lX, archive at 0x%lX, end record at 0x%lX\n",
                static_cast<unsigned long>(r.StringsOffset), static_cast<unsigned long>(r.ArchiveOffset),
                static_cast<unsigned long>(r.EndRecordOffset));
    PrintFlags(summary);
}

int WriteImage(Build& build, FileHandle& image) {
    const CommandLine& line = build.Line;
    ImageSummary summary{};
    if (RefuseBuild(BuildImage(build.Stub, build.Model, *build.Archive, line.Settings, image, summary), build))
        return 1;
    const uint64_t size = image.Size();
    const std::string problem = build.Outputs.Commit();
    if (!problem.empty()) return Fail(problem);
    EndProgress();
    PrintImage(line.OutPath, size, summary);
    PrintResources(line.Settings.Resources);
    return 0;
}

int WriteSpannedSet(Build& build) {
    const CommandLine& line = build.Line;
    struct Written {
        uint16_t Disk;
        std::string Path;
        FileHandle* File;
    };
    std::vector<Written> written;
    const OpenDiskFile open = [&](uint16_t disk, const std::string& extension) {
        const std::string path = DiskFilePath(line.OutPath, disk, extension);
        FileHandle& file = build.Outputs.Create(path, DiskFolder(line.OutPath, disk));
        written.push_back({disk, path, &file});
        return ByteSink(file);
    };
    SetSummary summary{};
    if (RefuseBuild(BuildSpannedSet(build.Stub, build.Model, *build.Archive, line.Settings,
                                    {line.VolumeSize, line.ExeVolumes}, open, summary),
                    build))
        return 1;
    std::vector<uint64_t> sizes;
    for (const Written& file : written) sizes.push_back(file.File->Size());
    const std::string problem = build.Outputs.Commit();
    if (!problem.empty()) return Fail(problem);
    EndProgress();

    const SfxConfigRecord& r = summary.Image.Record;
    std::printf("%s: spanned over %u disk%s, volumes of at most %lu bytes named %s\n", line.OutPath.c_str(),
                summary.Disks, summary.Disks == 1 ? "" : "s", static_cast<unsigned long>(line.VolumeSize),
                line.ExeVolumes ? ".EXE" : ".ZIP");
    PrintEntries(summary.Image);
    std::printf("  strings at 0x%lX, archive at 0x%lX\n", static_cast<unsigned long>(r.StringsOffset),
                static_cast<unsigned long>(r.ArchiveOffset));
    PrintFlags(summary.Image);
    PrintResources(line.Settings.Resources);
    for (uint16_t disk = 1; disk <= summary.Disks; disk++) {
        std::printf("  disk %u, label %s:", disk, VolumeLabel(disk).c_str());
        const char* separator = " ";
        for (size_t i = 0; i < written.size(); i++) {
            if (written[i].Disk != disk) continue;
            std::printf("%s%s (%s)", separator, written[i].Path.c_str(), Count(sizes[i], "byte", "bytes").c_str());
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

int WriteSetProgram(Build& build) {
    const CommandLine& line = build.Line;
    Bytes program;
    SetSummary summary{};
    if (RefuseBuild(BuildSetProgram(build.Stub, build.Model, *build.Archive, line.Settings, program, summary), build))
        return 1;
    const std::string path = DiskFilePath(line.OutPath, 1, ".EXE");
    FileHandle& file = build.Outputs.Create(path, DiskFolder(line.OutPath, 1));
    file.Write(program.data(), program.size());
    const std::string problem = file.Problem().empty() ? build.Outputs.Commit() : file.Problem();
    if (!problem.empty()) return Fail(problem);
    EndProgress();

    const SfxConfigRecord& r = summary.Image.Record;
    std::printf("%s: %s, the program for a set of %u disks with .ZIP volumes\n", path.c_str(),
                Count(program.size(), "byte", "bytes").c_str(), summary.Disks);
    PrintEntries(summary.Image);
    std::printf("  strings at 0x%lX\n", static_cast<unsigned long>(r.StringsOffset));
    PrintFlags(summary.Image);
    PrintResources(line.Settings.Resources);
    for (uint16_t disk = 1; disk <= summary.Disks; disk++)
        std::printf("  disk %u, label %s: the set's volume %u as %s\n", disk, VolumeLabel(disk).c_str(), disk,
                    DiskFilePath(line.OutPath, disk, ".ZIP").c_str());
    return 0;
}

// Leaves out of the items the output and the build's own files, which a folder that holds the
// output lists too; the output, an earlier image, with a note. Identity is looked up only where
// the size matches.
void SkipOwnFiles(Build& build, std::vector<PackItem>& items) {
    const FileIdentity output = IdentityOf(build.Line.OutPath);
    std::error_code error;
    const uint64_t outputSize = output.Known ? std::filesystem::file_size(PathFromUtf8(build.Line.OutPath), error) : 0;
    std::vector<PackItem> kept;
    for (PackItem& item : items) {
        if (!item.Folder && (item.Size == 0 || (output.Known && item.Size == outputSize))) {
            const FileIdentity identity = IdentityOf(item.Source.u8string());
            if (identity == output) {
                std::fprintf(stderr, "sfxbuild: note: %s is the output; not packed into itself\n",
                             build.Line.OutPath.c_str());
                continue;
            }
            if (build.Outputs.IsOwn(identity)) continue;
        }
        kept.push_back(std::move(item));
    }
    items = std::move(kept);
}

// Opens the one ZIP archive given, with any bytes after its end left out through a scratch copy;
// returns 0, or 1 after saying why not.
int OpenArchive(Build& build, const InputKind& kind) {
    const CommandLine& line = build.Line;
    if (line.Level || !line.Password.empty())
        return Refuse("options", "--level and --password pack files and folders; " + line.Inputs[0] +
                                     " is a ZIP archive, appended as it is (--as-file packs it as a file)");
    build.Archive = &build.Input;
    const uint64_t trailing = build.Input.Size() - kind.ArchiveSize;
    if (!trailing) return 0;
    std::fprintf(stderr, "sfxbuild: note: %s: %s after the archive's end record, left out\n", line.Inputs[0].c_str(),
                 Count(trailing, "byte", "bytes").c_str());
    FileHandle& trimmed = build.Outputs.Scratch(line.OutPath);
    if (!trimmed.Problem().empty()) return Fail(trimmed.Problem());
    const std::string problem = CopyBytes(build.Input, 0, kind.ArchiveSize, trimmed);
    if (!problem.empty()) return Fail(problem);
    if (!trimmed.Problem().empty()) return Fail(trimmed.Problem());
    build.Archive = &trimmed;
    return 0;
}

// Opens the one ZIP archive given, or packs the files and folders given into a scratch file;
// returns 0, or 1 after saying why not.
int OpenOrPack(Build& build) {
    const CommandLine& line = build.Line;
    std::error_code error;
    const bool oneFile = line.Inputs.size() == 1 && std::filesystem::is_regular_file(PathFromUtf8(line.Inputs[0]), error);
    if (line.SetProgram) {
        if (!build.Input.OpenToRead(line.Inputs[0])) return Fail(build.Input.Problem());
        return OpenArchive(build, {true, build.Input.Size()});
    }
    if (oneFile && !line.AsFile) {
        if (!build.Input.OpenToRead(line.Inputs[0])) return Fail(build.Input.Problem());
        InputKind kind{};
        const std::string problem = FindInputKind(build.Input, kind);
        if (!problem.empty()) return Refuse(line.Inputs[0], problem);
        if (kind.Archive) return OpenArchive(build, kind);
    }
    if (oneFile) std::fprintf(stderr, "sfxbuild: note: %s: packed as a file\n", line.Inputs[0].c_str());
    std::vector<PackItem> items;
    std::string problem = WalkInputs(line.Inputs, line.Walk, items);
    if (!problem.empty()) return Fail(problem);
    SkipOwnFiles(build, items);
    FileHandle& packed = build.Outputs.Scratch(line.OutPath);
    if (!packed.Problem().empty()) return Fail(packed.Problem());
    PackSettings settings;
    settings.Level = line.Level.value_or(6);
    settings.Password = line.Password;
    problem = PackItems(items, settings, packed);
    if (!problem.empty()) return Fail(problem);
    build.Archive = &packed;
    return 0;
}

// Reads the archive to append, or a set's last volume, into the model every later step takes;
// returns 0, or 1 after saying why not.
int ReadArchive(Build& build, ZipSource source) {
    const std::string problem = ReadZipArchive(*build.Archive, source, build.Model);
    if (problem.empty()) return 0;
    // A failed read names its own file.
    if (!build.Archive->Problem().empty()) return Fail(build.Archive->Problem());
    return Refuse(ArchiveName(build.Line), problem);
}

// Rewrites the archive into a scratch file when it needs ZIP64 fields dropped or entries
// recompressed, the model then that of the rewritten archive; returns 0, or 1 after saying why not.
int Normalize(Build& build) {
    FileHandle& normalized = build.Outputs.Scratch(build.Line.OutPath);
    ArchiveChanges changes{};
    const std::string problem = NormalizeArchive(build.Model, *build.Archive, normalized, changes);
    // A failed read or write names its own file.
    if (!build.Archive->Problem().empty()) return Fail(build.Archive->Problem());
    if (!normalized.Problem().empty()) return Fail(normalized.Problem());
    if (!problem.empty()) return Refuse(ArchiveName(build.Line), problem);
    if (changes.Zip64Dropped || changes.Recompressed) build.Archive = &normalized;
    EndProgress();
    PrintChanges(ArchiveName(build.Line), changes);
    return 0;
}

// Reads the icon that --icon names into its images; returns 0, or 1 after saying why not.
int ReadIcon(ResourceSettings& resources) {
    if (resources.IconPath.empty()) return 0;
    Bytes icon;
    const std::string readError = ReadWholeFile(resources.IconPath, icon);
    if (!readError.empty()) return Fail(readError);
    const std::string problem = ReadIconFile(icon, resources.Icon);
    return problem.empty() ? 0 : Refuse(resources.IconPath, problem);
}

int Run(const std::vector<std::string>& args) {
    CommandLine line;
    const std::string problem = ParseCommandLine(args, line);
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
    EnableProgress(isatty(fileno(stderr)) && !line.Quiet);
    RemoveNewFilesOnSignals();
    Build build(line);
    const std::string readError = ReadWholeFile(line.StubPath, build.Stub);
    if (!readError.empty()) return Fail(readError);
    if (ReadIcon(line.Settings.Resources)) return 1;
    build.Outputs.Protect(line.StubPath, "the stub");
    for (const std::string& input : line.Inputs) build.Outputs.Protect(input, "the input " + input);
    if (!line.Settings.Resources.IconPath.empty()) build.Outputs.Protect(line.Settings.Resources.IconPath, "the icon");

    // Made first, so that a missing or unwritable folder is refused before any work: the image
    // itself, or for a set, whose files go to folders below the output's, a scratch file there.
    const bool set = line.VolumeSize || line.SetProgram;
    FileHandle& first = set ? build.Outputs.Scratch(line.OutPath) : build.Outputs.Create(line.OutPath, "");
    if (!first.Problem().empty()) return Fail(first.Problem());
    if (OpenOrPack(build)) return 1;
    if (ReadArchive(build, line.SetProgram ? ZipSource::LastVolume : ZipSource::WholeArchive)) return 1;
    if (line.SetProgram) return WriteSetProgram(build);
    if (Normalize(build)) return 1;
    return set ? WriteSpannedSet(build) : WriteImage(build, first);
}

}  // namespace

#ifdef _WIN32
// Every argument arrives as UTF-16 and goes on as UTF-8, which the builder turns back into
// UTF-16 wherever a path reaches the file system: no name is lost to the ANSI code page.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; i++) {
        std::string arg;
        if (!Utf8FromWide(argv[i], arg)) return Refuse("usage", "argument " + std::to_string(i) + " is not valid UTF-16");
        args.push_back(arg);
    }
    return Run(args);
}
#else
int main(int argc, char** argv) { return Run(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
