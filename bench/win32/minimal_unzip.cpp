// The least a Win32 unzipper does, timed against the program to show what Wine's file calls cost.
#include <windows.h>
#include <zlib.h>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Both buffers hold 256 KiB: the compressed bytes read per call, and the inflated bytes per
// inflate pass.
constexpr DWORD ChunkSize = 1 << 18;

// One central-directory entry, with only the fields that extraction needs.
struct Entry {
    std::string Name;
    uint16_t Method;
    uint16_t Time;
    uint16_t Date;
    uint32_t CompressedSize;
    uint32_t LocalOffset;
};

HANDLE Archive;
std::string ArchivePath;
std::string Target;
std::unordered_set<std::string> FoldersMade;  // every folder made or found, so each is made once
std::vector<unsigned char> InBuffer(ChunkSize);
std::vector<unsigned char> OutBuffer(ChunkSize);
z_stream Inflater;

uint16_t Read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// A little-endian 32-bit read, built from two 16-bit halves.
uint32_t Read32(const unsigned char* p) { return Read16(p) | static_cast<uint32_t>(Read16(p + 2)) << 16; }

// Ends the process at once, without closing handles or removing a partly written file.
[[noreturn]] void Fail(const std::string& file, const char* problem) {
    std::fprintf(stderr, "minimal_unzip: %s: %s\n", file.c_str(), problem);
    ExitProcess(1);
}

// A short read counts as a failure, so callers either get exactly size bytes or the process ends.
void ReadAt(uint64_t offset, void* buffer, DWORD size) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    DWORD got = 0;
    if (!SetFilePointerEx(Archive, position, nullptr, FILE_BEGIN) || !ReadFile(Archive, buffer, size, &got, nullptr) ||
        got != size)
        Fail(ArchivePath, "cannot read");
}

// The central directory's entries, from the end record in the archive's last 64 KB.
std::vector<Entry> ReadDirectory() {
    LARGE_INTEGER size;
    GetFileSizeEx(Archive, &size);
    // The end record is 22 bytes plus a comment of at most 65535 bytes, so it starts within the
    // last 65557 bytes.
    const DWORD tail = static_cast<DWORD>(size.QuadPart < 65557 ? size.QuadPart : 65557);
    std::vector<unsigned char> end(tail);
    ReadAt(static_cast<uint64_t>(size.QuadPart) - tail, end.data(), tail);
    // The search runs backwards from the last place a 22-byte record fits: with a tail of 65557
    // the first offset checked is 65535. When nothing matches, at wraps to all ones, as it does at
    // once for a tail under 22 bytes.
    DWORD at = tail < 22 ? 0 : tail - 22 + 1;
    while (at-- > 0)
        if (Read32(&end[at]) == 0x06054b50) break;
    if (at == static_cast<DWORD>(-1)) Fail(ArchivePath, "no end record");
    // Offsets 10, 12 and 16 of the end record hold the entry count, the directory's size, and its
    // offset from the start of the file.
    const uint16_t count = Read16(&end[at + 10]);
    const uint32_t directorySize = Read32(&end[at + 12]);
    const uint32_t directoryAt = Read32(&end[at + 16]);
    std::vector<unsigned char> directory(directorySize);
    ReadAt(directoryAt, directory.data(), directorySize);
    std::vector<Entry> entries;
    entries.reserve(count);
    for (size_t p = 0; entries.size() < count; ) {
        // Each entry's 46-byte fixed header and its name must lie inside the directory before any
        // field is read.
        if (p + 46 > directory.size() || Read32(&directory[p]) != 0x02014b50 ||
            p + 46 + Read16(&directory[p + 28]) > directory.size())
            Fail(ArchivePath, "damaged central directory");
        const uint16_t nameLength = Read16(&directory[p + 28]);
        Entry e;
        e.Method = Read16(&directory[p + 10]);
        e.Time = Read16(&directory[p + 12]);
        e.Date = Read16(&directory[p + 14]);
        e.CompressedSize = Read32(&directory[p + 20]);
        e.LocalOffset = Read32(&directory[p + 42]);
        e.Name.assign(reinterpret_cast<const char*>(&directory[p + 46]), nameLength);
        entries.push_back(e);
        // The next entry follows the name, the extra field and the comment, whose lengths sit at
        // offsets 28, 30 and 32.
        p += 46 + nameLength + Read16(&directory[p + 30]) + Read16(&directory[p + 32]);
    }
    return entries;
}

// Makes folder and its parents, asking the system only about folders not seen yet.
void MakeFolders(const std::string& folder) {
    // Recursion stops at the target folder, which main makes, and at any folder already made.
    // Example: with Target "out", "out\a\b" makes "out\a" first and then "out\a\b".
    if (folder.size() <= Target.size() || FoldersMade.count(folder)) return;
    MakeFolders(folder.substr(0, folder.rfind('\\')));
    // A folder that already existed before the run is accepted.
    if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        Fail(folder, "cannot make the folder");
    FoldersMade.insert(folder);
}

void WriteOut(HANDLE file, const std::string& path, const void* data, DWORD size) {
    DWORD written = 0;
    if (!WriteFile(file, data, size, &written, nullptr) || written != size) Fail(path, "cannot write");
}

// Copies or inflates the entry's data into the open file.
void WriteData(const Entry& e, HANDLE file, const std::string& path) {
    unsigned char local[30];
    ReadAt(e.LocalOffset, local, sizeof local);
    // The local header's name and extra lengths, at offsets 26 and 28, can differ from the central
    // directory's, so the start of the data is taken from the local header.
    uint64_t offset = e.LocalOffset + 30ULL + Read16(local + 26) + Read16(local + 28);
    uint32_t left = e.CompressedSize;
    if (e.Method == Z_DEFLATED) inflateReset(&Inflater);
    int status = Z_OK;
    // Reading stops when the compressed size is used up or the deflate stream has ended.
    while (left > 0 && status != Z_STREAM_END) {
        const DWORD take = left < ChunkSize ? left : ChunkSize;
        ReadAt(offset, InBuffer.data(), take);
        offset += take;
        left -= take;
        // Method 0 means stored, and the data is copied as it is.
        if (e.Method == 0) {
            WriteOut(file, path, InBuffer.data(), take);
            continue;
        }
        Inflater.next_in = InBuffer.data();
        Inflater.avail_in = take;
        do {
            Inflater.next_out = OutBuffer.data();
            Inflater.avail_out = ChunkSize;
            status = inflate(&Inflater, Z_NO_FLUSH);
            // Z_BUF_ERROR only means no progress, as when the previous pass used all the input and
            // filled the output exactly.
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) Fail(e.Name, "bad deflated data");
            WriteOut(file, path, OutBuffer.data(), ChunkSize - Inflater.avail_out);
        } while (Inflater.avail_out == 0);
    }
}

// The one check kept: a name, its separators made backslashes, that is absolute, names a drive or
// climbs out with "..".
bool LeavesTarget(const std::string& name) {
    // Wrapping the name in backslashes lets ".." match as the first or last part as well: "a\.."
    // becomes "\a\..\".
    return name.empty() || name[0] == '\\' || name.find(':') != std::string::npos ||
           ("\\" + name + "\\").find("\\..\\") != std::string::npos;
}

void ExtractFile(const Entry& e, const std::string& path) {
    MakeFolders(path.substr(0, path.rfind('\\')));
    // CREATE_ALWAYS replaces an existing file without asking.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail(path, "cannot create");
    WriteData(e, file, path);
    FILETIME local, utc;
    // The DOS date and time are local time; once converted to UTC they set the file's last-write
    // time.
    DosDateTimeToFileTime(e.Date, e.Time, &local);
    LocalFileTimeToFileTime(&local, &utc);
    SetFileTime(file, nullptr, nullptr, &utc);
    CloseHandle(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: minimal_unzip <archive> <target folder>\n");
        return 2;
    }
    ArchivePath = argv[1];
    Target = argv[2];
    Archive = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (Archive == INVALID_HANDLE_VALUE) Fail(ArchivePath, "cannot open");
    if (inflateInit2(&Inflater, -15) != Z_OK) Fail(ArchivePath, "zlib would not start");
    // Separators become backslashes first, because MakeFolders splits at backslashes and compares
    // lengths with Target.
    for (char& c : Target)
        if (c == '/') c = '\\';
    // The result is ignored, so a target folder that already exists is used as it is.
    CreateDirectoryA(Target.c_str(), nullptr);
    for (const Entry& e : ReadDirectory()) {
        // Z_DEFLATED is 8, the zip method number for deflate.
        if (e.Method != 0 && e.Method != Z_DEFLATED) Fail(e.Name, "neither stored nor deflated");
        std::string name = e.Name;
        for (char& c : name)
            if (c == '/') c = '\\';
        if (LeavesTarget(name)) Fail(e.Name, "a name that leads outside the target folder");
        const std::string path = Target + '\\' + name;
        // A name ending in a separator is a folder entry, which only makes the folder.
        if (path.back() == '\\')
            MakeFolders(path.substr(0, path.size() - 1));
        else
            ExtractFile(e, path);
    }
    CloseHandle(Archive);
    return 0;
}
