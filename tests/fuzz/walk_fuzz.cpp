// Fuzzes the archive walk on the host: each input is walked as it stands and as the builder would
// write it into an image, in a single-byte and a double-byte code page, with a file of the first
// entry's name already in the target. Nothing may be written outside the target folder. Wherever
// the stub finds an end record, nothing may be written that the central directory does not list:
// every file or folder comes from a local header whose offset a central header names. After
// each run, whatever its outcome, no file is left open, no temporary file is left, and the old
// file is as it was or replaced by an entry's whole data. Every file an entry wrote bears the
// name unzip lists for it, and holds no more than its listed size, and that whole when the
// entry was done. Crashes, hangs and sanitizer reports are findings too.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <windows.h>
#include <zlib.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include "codec/crc32.h"
#include "codec/inflate.h"
#include "engine/archive_file.h"
#include "engine/archive_walker.h"
#include "engine/encryption_header.h"
#include "engine/entry_input.h"
#include "engine/entry_output.h"
#include "engine/path_buffers.h"
#include "engine/zip_layout.h"
#include "records/sfx_config.h"
#include "runtime/program_state.h"
#include "tests/fuzz/walk_world.h"
#include "tools/zip/zip_archive.h"
#include "tools/zip/zip_rewrite.h"

namespace {

// The buffers start-up allocates once, with the same slack.
void SetUpProgram() {
    BuildCrcTable();
    AssembleSignatures();
    MessageBuffer = static_cast<char*>(LocalAlloc(LMEM_ZEROINIT, MessageBufferSize));
    SetWindowBuffer(static_cast<unsigned char*>(LocalAlloc(LMEM_ZEROINIT, WindowBufferSize)));
    EntryInput.Block = static_cast<unsigned char*>(LocalAlloc(LMEM_ZEROINIT, InputBlockSize + 20));
    EntryOutput.Block = static_cast<unsigned char*>(LocalAlloc(LMEM_ZEROINIT, IoBlockSize + 20));
}

uint32_t Le32(const Bytes& b, uint64_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24; }
uint16_t Le16(const Bytes& b, uint64_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

constexpr uint64_t EndRecordSize = 22, CentralHeaderSize = 46;

// Where the stub, as ZIP tools do, finds the end record: the signature nearest the end of the
// file, no further back than a record with the longest comment, the whole record inside it.
bool FindStubEndRecord(const Bytes& zip, uint64_t& end) {
    if (zip.size() < EndRecordSize) return false;
    const uint64_t first = zip.size() - std::min<uint64_t>(zip.size(), EndRecordSize + 0xFFFF);
    for (uint64_t p = zip.size() - EndRecordSize + 1; p-- > first;) {
        if (Le32(zip, p) == 0x06054B50) {
            end = p;
            return true;
        }
    }
    return false;
}

// What a central header lists of its entry: the size, and the name unzip gives it: the
// header's name when bit 11 marks it as UTF-8, else the first Unicode Path field's when that
// field's CRC is the header name's, else the header's name in the ANSI code page.
struct ListedEntry {
    uint32_t Size;
    std::string Name;
    bool Utf8;
};

ListedEntry UnzipName(const Bytes& zip, uint64_t p) {
    const uint64_t nameLength = Le16(zip, p + 28), extraLength = Le16(zip, p + 30);
    const auto name = zip.begin() + static_cast<long>(p + CentralHeaderSize);
    const std::string header(name, name + static_cast<long>(nameLength));
    const uint32_t listedSize = Le32(zip, p + 24);
    if (Le16(zip, p + 8) & 0x800) return {listedSize, header, true};
    if (p + CentralHeaderSize + nameLength + extraLength > zip.size()) return {listedSize, header, false};
    const uint32_t crc = static_cast<uint32_t>(crc32(0, zip.data() + p + CentralHeaderSize, static_cast<uInt>(nameLength)));
    for (uint64_t at = p + CentralHeaderSize + nameLength, end = at + extraLength; at + 4 <= end;) {
        const uint64_t size = Le16(zip, at + 2);
        if (size > end - at - 4) break;
        if (Le16(zip, at) == 0x7075) {
            if (size >= 5 && zip[at + 4] == 1 && Le32(zip, at + 5) == crc)
                return {listedSize,
                        std::string(zip.begin() + static_cast<long>(at + 9), zip.begin() + static_cast<long>(at + 4 + size)),
                        true};
            break;
        }
        at += 4 + size;
    }
    return {listedSize, header, false};
}

// The entries the central headers list by their local headers' offsets, read leniently from
// the record's directory offset on for as long as headers can be read: whatever the stub
// accepts lies among them.
std::map<uint64_t, ListedEntry> ListedEntries(const Bytes& zip, uint64_t end) {
    std::map<uint64_t, ListedEntry> listed;
    for (uint64_t p = Le32(zip, end + 16);
         p + CentralHeaderSize <= zip.size() && Le32(zip, p) == 0x02014B50 &&
         p + CentralHeaderSize + Le16(zip, p + 28) <= zip.size();
         p += CentralHeaderSize + Le16(zip, p + 28) + Le16(zip, p + 30) + Le16(zip, p + 32))
        listed.emplace(Le32(zip, p + 42), UnzipName(zip, p));
    return listed;
}

[[noreturn]] void Finding(const char* what, const std::string& key) {
    std::fprintf(stderr, "walk fuzz: %s: %s\n", what, key.c_str());
    std::abort();
}

// Every file an entry wrote lies where unzip's name for that entry puts it, with no more than
// its listed size; an entry before the last one the run reached was done, so it has it whole.
void CheckWrittenAsListed(const std::map<uint64_t, ListedEntry>& listed, bool completed) {
    for (const auto& [key, file] : World.Files) {
        if (file.Old || World.Temporary.count(key)) continue;
        const auto entry = listed.find(file.WrittenBy);
        if (entry == listed.end()) continue;  // CheckWrite reports it
        const std::string path = std::string(TargetRoot) + "\\" + entry->second.Name;
        if (key != (entry->second.Utf8 ? PathKey(path) : AnsiPathKey(path)))
            Finding("file written under a name unzip does not list", key);
        if (file.Size > entry->second.Size) Finding("file longer than its listed size", key);
        if ((completed || file.WrittenBy != World.EntryAt) && file.Size != entry->second.Size)
            Finding("file shorter than its listed size", key);
    }
}

// The first central header's name when it is a plain one that the target holds as it stands:
// ASCII letters, digits, '-', '_' and inner dots, in folders separated by '/'. Else empty.
std::string FirstEntryName(const Bytes& zip) {
    uint64_t end;
    if (!FindStubEndRecord(zip, end)) return "";
    const uint64_t p = Le32(zip, end + 16);
    if (p + CentralHeaderSize > zip.size() || Le32(zip, p) != 0x02014B50) return "";
    const uint64_t length = Le16(zip, p + 28);
    if (p + CentralHeaderSize + length > zip.size()) return "";
    const std::string name(zip.begin() + p + CentralHeaderSize, zip.begin() + p + CentralHeaderSize + length);
    std::string part;
    for (size_t i = 0; i <= name.size(); i++) {
        const char c = i < name.size() ? name[i] : '/';
        if (c != '/') {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return "";
            part += c;
            continue;
        }
        if (part.empty() || part.front() == '.' || part.back() == '.') return "";
        part.clear();
    }
    return name;
}

// Walks the archive with a file of its first entry's name already in the target, when that
// name is a plain one, and checks what the run left.
void Walk(const Bytes& archive, const std::map<uint64_t, ListedEntry>* listed) {
    const std::string oldName = FirstEntryName(archive);
    for (bool doubleByte : {false, true}) {
        World.DoubleByte = doubleByte;
        ResetWorld(archive);
        if (!oldName.empty()) AddOldFile(oldName);
        if (listed)
            for (const auto& entry : *listed) World.Listed.insert(entry.first);
        World.CheckListed = listed != nullptr;
        lstrcpyA(TargetFolder, TargetRoot);
        SfxConfig.ArchiveOffset = 0;
        SfxConfig.TotalSize = 0;
        // Encrypted seeds use this password; others fail their check, which is a path too.
        PasswordCopy = "Kelvor-test-1";
        OverwriteWithoutPrompt = false;
        ArchiveFile = ArchiveHandle;
        const int result = ExtractRun();
        CheckRunEnd();
        if (listed) CheckWrittenAsListed(*listed, result == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (SetUpProgram(), true);
    (void)ready;
    const Bytes input(data, data + size);
    uint64_t end;
    if (FindStubEndRecord(input, end)) {
        const std::map<uint64_t, ListedEntry> listed = ListedEntries(input, end);
        Walk(input, &listed);
    } else {
        Walk(input, nullptr);
    }

    ZipArchive archive;
    if (!ParseZipArchive(input, archive).empty()) return 0;
    Bytes image;
    ArchivePlacement placement{};
    if (!AppendArchive(archive, input, image, placement).empty()) std::abort();
    ZipArchive written;
    if (!ParseZipArchive(image, written).empty()) std::abort();  // the builder's own output
    if (!FindStubEndRecord(image, end)) std::abort();
    const std::map<uint64_t, ListedEntry> listed = ListedEntries(image, end);
    if (listed.size() != written.Entries.size()) std::abort();
    for (const ZipEntry& entry : written.Entries)
        if (!listed.count(entry.DataOffset - entry.LocalHeader.size())) std::abort();
    Walk(image, &listed);
    return 0;
}
