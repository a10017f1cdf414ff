// Output files by identity and by temporary name: refused when they are an input, committed together.
#include "tools/output/output_files.h"
#include <system_error>

OutputFiles::~OutputFiles() {
    // The handles go first, so their destructors remove the uncommitted new files, and only then
    // can a folder made for them be empty; remove does nothing to a folder that is not. Folders go
    // in the reverse of their making.
    outputs_.clear();
    scratch_.clear();
    // Only a folder left empty goes.
    std::error_code ignored;
    for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder)
        std::filesystem::remove(PathFromUtf8(*folder), ignored);
}

void OutputFiles::Protect(const std::string& path, const std::string& what) {
    read_.push_back({IdentityOf(path), what});
}

FileHandle& OutputFiles::Create(const std::string& path, const std::string& folderToMake) {
    outputs_.push_back(std::make_unique<FileHandle>());
    FileHandle& file = *outputs_.back();
    const FileIdentity identity = IdentityOf(path);
    for (const ReadFile& read : read_)
        if (read.Identity == identity)
            file.Refuse(path + ": the same file as " + read.What + ", which the build reads; name another output");
    std::error_code error;
    // create_directory returns false for a folder already there, which is then not listed and
    // never removed.
    if (!folderToMake.empty() && std::filesystem::create_directory(PathFromUtf8(folderToMake), error))
        folders_.push_back(folderToMake);
    if (error) file.Refuse(folderToMake + ": " + error.message());
    if (file.Problem().empty()) file.CreateBeside(path);
    return file;
}

FileHandle& OutputFiles::Scratch(const std::string& path) {
    scratch_.push_back(std::make_unique<FileHandle>());
    scratch_.back()->CreateBeside(path);
    return *scratch_.back();
}

std::string OutputFiles::Commit() {
    for (const auto& file : outputs_)
        if (!file->Commit()) return file->Problem();
    folders_.clear();
    return "";
}

bool OutputFiles::IsOwn(const FileIdentity& identity) const {
    for (const auto* files : {&outputs_, &scratch_})
        for (const auto& file : *files)
            if (file->Identity() == identity) return true;
    return false;
}
