// The files one build writes: never a file it reads, each written beside its place and moved into
// it only once the whole build has succeeded; after a failure none is left, nor a folder made
// for them.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "tools/io/file_io.h"

class OutputFiles {
public:
    OutputFiles() = default;
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;
    ~OutputFiles();

    // A file the build reads, which no output may be; what names it in messages ("the stub").
    void Protect(const std::string& path, const std::string& what);

    // A new file that Commit moves to path, in path's folder, which is made first when it is
    // folderToMake (empty: none). Its Problem says when path is a file the build reads, or its
    // folder is missing or cannot be written; writes to it then do nothing.
    FileHandle& Create(const std::string& path, const std::string& folderToMake);
    // A file beside path for the build's own use, removed at the end; its Problem as above.
    FileHandle& Scratch(const std::string& path);

    // Moves every file made by Create into place, in order; "" or the first failure.
    std::string Commit();

    // Whether the file is one this build is writing.
    bool IsOwn(const FileIdentity& identity) const;

private:
    struct ReadFile {
        FileIdentity Identity;
        std::string What;
    };
    std::vector<ReadFile> read_;
    std::vector<std::unique_ptr<FileHandle>> outputs_, scratch_;
    std::vector<std::string> folders_;  // made for outputs, removed again on failure
};
