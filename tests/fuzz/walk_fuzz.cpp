// Fuzzes the archive walk on the host: each input is walked as it stands and as the builder would
// write it into an image, in a single-byte and a double-byte code page, with a file of the first
// entry's name already in the target. Nothing may be written outside the target folder. Wherever
// the stub finds an end record, nothing may be written that the central directory does not list:
// every file or folder comes from a local header whose offset a central header names. After
// each run, whatever its outcome, no file is left open, no temporary file is left, and the old
// file is as it was or replaced by an entry's whole data. Crashes, hangs and sanitizer reports
// are findings too.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <windows.h>
#include "codec/crc32.h"
#include "codec/inflate.h"
#include "engine/archive_reader.h"
#include "engine/archive_walker.h"
#include "engine/encryption_header.h"
#include "engine/output_sink.h"
#include "engine/target_path.h"
#include "engine/zip_signatures.h"
#include "image/records/sfx_config.h"
#include "startup/runtime/program_state.h"
#include "tests/fuzz/walk_world.h"
#include "tools/zip_archive.h"
#include "tools/zip_rewrite.h"

namespace {

// The buffers start-up allocates once, with the same slack.
void SetUpProgram() {
    BuildCrcTable();
    AssembleSignatures();
    MessageBuffer = static_cast<char*>(LocalAlloc(LMEM_ZEROINIT, MessageBufferSize));
    SetWindowBuffer(static_cast<unsigned char*>(LocalAlloc(LMEM_ZEROINIT, WindowBufferSize)));
    ArchiveReader.InputBlock = static_cast<unsigned char*>(LocalAlloc(LMEM_ZEROINIT, InputBlockSize + 20));
    OutputSink.OutputBlock = static_cast<unsigned char*>(LocalAlloc(LMEM_ZEROINIT, IoBlockSize + 20));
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

// The local header offsets that the central headers name, read leniently from the record's
// directory offset on for as long as headers can be read: whatever the stub accepts lies among
// them.
std::set<uint64_t> ListedOffsets(const Bytes& zip, uint64_t end) {
    std::set<uint64_t> listed;
    for (uint64_t p = Le32(zip, end + 16); p + CentralHeaderSize <= zip.size() && Le32(zip, p) == 0x02014B50;
         p += CentralHeaderSize + Le16(zip, p + 28) + Le16(zip, p + 30) + Le16(zip, p + 32))
        listed.insert(Le32(zip, p + 42));
    return listed;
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
void Walk(const Bytes& archive, const std::set<uint64_t>* listed) {
    const std::string oldName = FirstEntryName(archive);
    for (bool doubleByte : {false, true}) {
        World.DoubleByte = doubleByte;
        ResetWorld(archive);
        if (!oldName.empty()) AddOldFile(oldName);
        if (listed) World.Listed = *listed;
        World.CheckListed = listed != nullptr;
        lstrcpyA(TargetFolder, TargetRoot);
        SfxConfig.ArchiveOffset = 0;
        SfxConfig.TotalSize = 0;
        // Encrypted seeds use this password; others fail their check, which is a path too.
        PasswordCopy = "Kelvor-test-1";
        OverwriteWithoutPrompt = false;
        BytesDone = LastMeterBytes = FilesDone = 0;
        ArchiveFile = ArchiveHandle;
        ExtractRun();
        CheckRunEnd();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (SetUpProgram(), true);
    (void)ready;
    const Bytes input(data, data + size);
    uint64_t end;
    if (FindStubEndRecord(input, end)) {
        const std::set<uint64_t> listed = ListedOffsets(input, end);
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
    std::set<uint64_t> listed;
    for (const ZipEntry& entry : written.Entries) listed.insert(entry.DataOffset - entry.LocalHeader.size());
    Walk(image, &listed);
    return 0;
}
