// Walks folders, following, skipping or refusing links; each name gets the checks the stub applies when extracting.
#include "tools/input/folder_walk.h"
#include <algorithm>
#include <set>
#include <utility>
#include "engine/entry_name.h"
#include "tools/input/file_facts.h"
#include "tools/io/file_io.h"
#include "tools/zip/name_length.h"
#include "tools/zip/unicode_path.h"

namespace fs = std::filesystem;

namespace {

// Names are UTF-8 everywhere: the stub unzips them under exactly that name.
std::string Problem(const fs::path& path, const std::string& text) { return path.u8string() + ": " + text; }

// Checks run in a fixed order and the first one that fails is reported: length in header bytes,
// then a backslash, then UTF-8, then names the stub refuses. For a folder, the name checked
// already ends in '/'.
std::string CheckName(const fs::path& path, const std::string& name) {
    const std::string tooLong =
        NameLengthProblem("its name in the archive, " + name + ",", name, NameMeasure::HeaderBytes);
    if (!tooLong.empty()) return Problem(path, tooLong);
    // On Windows a backslash separates folders: the stub would not make the file this name says.
    if (name.find('\\') != std::string::npos) return Problem(path, "a backslash in its name");
    // A name of bytes all below 0x80 is valid UTF-8 as it stands, so only names with other bytes
    // go through CheckUtf8Name.
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const Utf8Name utf8 = ascii ? Utf8Name::Fine : CheckUtf8Name(name);
    if (utf8 == Utf8Name::NotUtf8)
        return Problem(path, "its name is not UTF-8, so the stub could not unzip it under that name");
    if (IsUnsafeEntryName(name.data(), name.size()) || utf8 == Utf8Name::Unsafe)
        return Problem(path, "its name is one the stub refuses: a device (CON, NUL, COM1...), a ':' or a '..'");
    return "";
}

// Add and AddFolder call each other, and items are pushed in walk order. open_ holds the chain of
// folders now being walked, so that a loop through links can be found. Refused links are only
// reported once the walk has ended without another problem.
class Walk {
public:
    // Only references are kept, so settings and items must outlive the Walk.
    Walk(const WalkSettings& settings, std::vector<PackItem>& items) : settings_(settings), items_(items) {}

    // given: a path from the command line, taken for what it names even when a link.
    std::string Add(const fs::path& path, const std::string& name, bool given) {
        std::error_code error;
        // symlink_status does not follow a link, so a link is seen as itself here.
        const fs::file_status status = fs::symlink_status(path, error);
        if (error) return Problem(path, error.message());
        const bool link = IsLink(path, status);
        // Only links met inside a folder are dropped here under Skip or Refuse, and they leave no
        // item. Refuse also records the path, which makes the whole walk fail later.
        if (link && !given && settings_.Links != LinkMode::Follow) {
            if (settings_.Links == LinkMode::Refuse) refused_.push_back(path.u8string());
            return "";
        }
        FileFacts facts{};
        const std::string reason = ReadFileFacts(path, facts);
        if (!reason.empty()) return Problem(path, link ? "a symbolic link to what cannot be read: " + reason : reason);
        if (!facts.Folder && !facts.Regular) return Problem(path, "neither a regular file nor a folder");
        // A folder's stored name becomes the prefix of its contents. For example, folder "docs" is
        // stored as "docs/", and its file a.txt as "docs/a.txt".
        const std::string stored = facts.Folder ? name + "/" : name;
        const std::string problem = CheckName(path, stored);
        if (!problem.empty()) return problem;
        // A folder is stored with size 0 and is pushed before its contents, which are walked next.
        items_.push_back({stored, path, facts.Folder, facts.Folder ? 0 : facts.Size, StoredTime(facts.Modified)});
        return facts.Folder ? AddFolder(path, stored, facts) : "";
    }

    // The contents of folder, each named after prefix.
    std::string AddFolder(const fs::path& folder, const std::string& prefix, const FileFacts& facts) {
        // Only folders on the current chain are compared, not every folder seen. So one folder
        // reached through two sibling links is walked twice under two names, and only a link back
        // to an ancestor fails.
        const std::pair<uint64_t, uint64_t> identity(facts.Device, facts.Index);
        if (std::find(open_.begin(), open_.end(), identity) != open_.end())
            return Problem(folder,
                           "a folder inside itself through symbolic links: following them would never end");
        open_.push_back(identity);
        std::error_code error;
        // A failure to open the folder or to advance ends the loop. The error is then reported as
        // "cannot list".
        for (fs::directory_iterator it(folder, error), end; it != end; it.increment(error)) {
            if (error) break;
            // The prefix already ends in '/', or is empty for the single folder given, so no
            // separator is added here.
            const std::string problem = Add(it->path(), prefix + it->path().filename().u8string(), false);
            if (!problem.empty()) return problem;
        }
        open_.pop_back();
        return error ? Problem(folder, "cannot list: " + error.message()) : "";
    }

    // "" or the one line that names every link refused.
    std::string Refused() {
        if (refused_.empty()) return "";
        // Sorting makes the message independent of listing order. For example, links b and a give
        // "a, b: 2 symbolic links, refused by --links refuse".
        std::sort(refused_.begin(), refused_.end());
        if (refused_.size() == 1) return refused_[0] + ": a symbolic link, refused by --links refuse";
        std::string paths;
        for (const std::string& path : refused_) paths += (paths.empty() ? "" : ", ") + path;
        return paths + ": " + std::to_string(refused_.size()) + " symbolic links, refused by --links refuse";
    }

private:
    DosDateTime StoredTime(std::time_t modified) const {
        // Without SourceDate the local DOS time is stored. With it, the earlier of the two times
        // is stored as UTC: with SourceDate 1000, modified 2000 stores 1000, and modified 500
        // stores 500.
        if (!settings_.SourceDate) return ToDosDateTime(modified);
        return ToUtcDosDateTime(static_cast<std::time_t>(std::min<int64_t>(modified, *settings_.SourceDate)));
    }

    const WalkSettings& settings_;
    std::vector<PackItem>& items_;
    std::vector<std::pair<uint64_t, uint64_t>> open_;  // the folders being walked, outermost first
    std::vector<std::string> refused_;
};

}  // namespace

std::string WalkInputs(const std::vector<std::string>& inputs, const WalkSettings& settings,
                       std::vector<PackItem>& items) {
    items.clear();
    Walk walk(settings, items);
    std::string problem;
    FileFacts facts{};
    // A single folder packs only its contents, with names relative to it and no item for itself.
    // If its facts cannot be read, the other branch runs and Add reports why.
    if (inputs.size() == 1 && ReadFileFacts(PathFromUtf8(inputs[0]), facts).empty() && facts.Folder) {
        problem = walk.AddFolder(PathFromUtf8(inputs[0]), "", facts);
    } else {
        std::set<std::string> names;
        for (const std::string& text : inputs) {
            const fs::path input = PathFromUtf8(text);
            // A path ending in a separator, such as "dir/", has an empty filename, so the parent's
            // name "dir" is used. For ".", ".." or "/", top is ".", ".." or empty, and the path is
            // refused.
            const std::string name = input.lexically_normal().filename().u8string();
            const std::string top = name.empty() ? input.lexically_normal().parent_path().filename().u8string()
                                                 : name;
            if (top.empty() || top == "." || top == "..") return Problem(input, "names no file or folder of its own");
            // Different paths with the same last name, such as a/x and b/x, would both be stored
            // as x.
            if (!names.insert(top).second) return Problem(input, "a second item named " + top + " at the top");
            problem = walk.Add(input, top, true);
            if (!problem.empty()) break;
        }
    }
    // Refused links are reported only when nothing else failed first.
    if (problem.empty()) problem = walk.Refused();
    if (!problem.empty()) return problem;
    // std::string compares bytes as unsigned, so "d/" comes before "d/x", and a folder precedes
    // its contents.
    std::sort(items.begin(), items.end(), [](const PackItem& a, const PackItem& b) { return a.Name < b.Name; });
    return "";
}
