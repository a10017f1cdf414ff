// Walks folders without following links; each name gets the checks the stub applies when extracting.
#include "tools/folder_walk.h"
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include "engine/entry_name.h"
#include "tools/unicode_path.h"
#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// The Windows runtime's std::filesystem reports no links: a reparse point (a symbolic link, a
// junction) is one.
bool IsLink(const fs::path& path, const fs::file_status&) {
    // GetFileAttributesW reports the path's own attributes without following it. A failed read
    // counts as not a link.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}
#else
// status comes from symlink_status, so it describes the link itself, not its target.
bool IsLink(const fs::path&, const fs::file_status& status) { return fs::is_symlink(status); }
#endif

// Names are UTF-8 everywhere: the stub unzips them under exactly that name.
std::string Problem(const fs::path& path, const std::string& text) { return path.u8string() + ": " + text; }

// Checks run in order: length, backslash, UTF-8 validity, refused names. A pure-ASCII name skips
// the UTF-8 check, as it is valid UTF-8 already.
std::string CheckName(const fs::path& path, const std::string& name) {
    if (name.size() > MaxEntryNameLength)
        return Problem(path, "its name in the archive, " + name + ", is " + std::to_string(name.size()) +
                                 " bytes long; the stub takes at most " + std::to_string(MaxEntryNameLength));
    // On Windows a backslash separates folders: the stub would not make the file this name says.
    if (name.find('\\') != std::string::npos) return Problem(path, "a backslash in its name");
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const Utf8Name utf8 = ascii ? Utf8Name::Fine : CheckUtf8Name(name);
    if (utf8 == Utf8Name::NotUtf8)
        return Problem(path, "its name is not UTF-8, so the stub could not unzip it under that name");
    // A name is refused either by IsUnsafeEntryName or when CheckUtf8Name rates it Unsafe.
    if (IsUnsafeEntryName(name.data(), name.size()) || utf8 == Utf8Name::Unsafe)
        return Problem(path, "its name is one the stub refuses: a device (CON, NUL, COM1...), a ':' or a '..'");
    return "";
}

// Declared ahead because Add and AddFolderContents call each other to recurse into folders.
std::string Add(const fs::path& path, const std::string& name, std::vector<PackItem>& items);

std::string AddFolderContents(const fs::path& folder, const std::string& prefix, std::vector<PackItem>& items) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; it != end; it.increment(error)) {
        if (error) break;
        // The prefix is the parent's stored name with its '/', so "docs/" and "a.txt" give
        // "docs/a.txt". At the top, the prefix is "".
        const std::string problem = Add(it->path(), prefix + it->path().filename().u8string(), items);
        if (!problem.empty()) return problem;
    }
    return error ? Problem(folder, "cannot list: " + error.message()) : "";
}

std::string Add(const fs::path& path, const std::string& name, std::vector<PackItem>& items) {
    std::error_code error;
    // symlink_status does not follow the final component, so a link shows up as one and is refused
    // next.
    const fs::file_status status = fs::symlink_status(path, error);
    if (error) return Problem(path, error.message());
    if (IsLink(path, status)) return Problem(path, "a symbolic link; links are not followed, and refused");
    const bool folder = fs::is_directory(status);
    if (!folder && !fs::is_regular_file(status)) return Problem(path, "neither a regular file nor a folder");
    // A folder's '/' is added before the name check, so it counts toward the length limit.
    const std::string stored = folder ? name + "/" : name;
    std::string problem = CheckName(path, stored);
    if (!problem.empty()) return problem;

    // Folders get size 0. Only files query the size, which may fail on its own.
    const uint64_t size = folder ? 0 : fs::file_size(path, error);
    if (error) return Problem(path, error.message());
#ifdef _WIN32
    struct _stat64 info {};
    if (_wstat64(path.c_str(), &info) != 0) return Problem(path, std::strerror(errno));
#else
    struct stat info {};
    // stat follows links, but the final component is known not to be one here, so this is the
    // item's own time.
    if (stat(path.c_str(), &info) != 0) return Problem(path, std::strerror(errno));
#endif
    // Pushing before recursing puts each folder ahead of its contents.
    items.push_back({stored, path, folder, size, info.st_mtime});
    return folder ? AddFolderContents(path, stored, items) : "";
}

}  // namespace

std::string WalkInputs(const std::vector<std::string>& inputs, std::vector<PackItem>& items) {
    items.clear();
    std::string problem;
    std::error_code error;
    // Only a single input that is itself a folder, not a link to one, packs its contents with no
    // top-level folder. A link to a folder falls to the loop, where Add refuses it.
    if (inputs.size() == 1 && fs::is_directory(fs::symlink_status(inputs[0], error))) {
        problem = AddFolderContents(inputs[0], "", items);
    } else {
        std::set<std::string> names;
        for (const std::string& input : inputs) {
            // "a/b/" normalizes to a path with an empty filename, so the parent's filename, "b",
            // is taken instead.
            const std::string name = fs::path(input).lexically_normal().filename().u8string();
            const std::string top = name.empty() ? fs::path(input).lexically_normal().parent_path().filename().u8string()
                                                 : name;
            // Inputs such as ".", ".." or a root give no usable top name.
            if (top.empty() || top == "." || top == "..") return Problem(input, "names no file or folder of its own");
            // Inputs like "x/data" and "y/data" would both store "data" at the top, so the second
            // is refused.
            if (!names.insert(top).second) return Problem(input, "a second item named " + top + " at the top");
            problem = Add(input, top, items);
            if (!problem.empty()) break;
        }
    }
    if (!problem.empty()) return problem;
    // std::string comparison orders by bytes, so "a/" sorts before "a/b". On failure, items keeps
    // what was added so far, unsorted.
    std::sort(items.begin(), items.end(), [](const PackItem& a, const PackItem& b) { return a.Name < b.Name; });
    return "";
}
