// Fuzzes the archive walk on the host: each input is walked as it stands and as the builder would
// write it into an image. Nothing may be written outside the target folder; where the central
// directory's entries leave no gap, as in every image, only the entries it lists may be written.
// Both in a single-byte and a double-byte code page. Crashes, hangs and sanitizer reports are
// findings too.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <windows.h>
#include "codec/crc32.h"
#include "codec/inflate.h"
#include "engine/archive_reader.h"
#include "engine/archive_walker.h"
#include "engine/encryption_header.h"
#include "engine/output_sink.h"
#include "engine/target_path.h"
#include "engine/zip_signatures.h"
#include "image/sfx_config.h"
#include "startup/program_state.h"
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

void Walk(const Bytes& archive, const std::set<uint64_t>* listed) {
    for (bool doubleByte : {false, true}) {
        World.DoubleByte = doubleByte;
        ResetWorld(archive);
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
    }
}

uint32_t Le32(const Bytes& b, uint64_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24; }
uint16_t Le16(const Bytes& b, uint64_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// The local header offsets that the central directory lists, as a ZIP tool reads it, when the
// entries it lists, sized as their local headers say, fill the archive up to the directory, and
// the directory up to the end record, without a gap: then no byte is left where an unlisted
// entry could stand. False for any other archive.
bool ListsEveryByte(const Bytes& zip, std::set<uint64_t>& listed) {
    constexpr uint64_t EndSize = 22, CentralSize = 46, LocalSize = 30, DescriptorSize = 16;
    uint64_t end = zip.size();
    for (uint64_t p = zip.size() >= EndSize ? zip.size() - EndSize + 1 : 0; p-- > 0;) {
        if (Le32(zip, p) == 0x06054B50 && p + EndSize + Le16(zip, p + 20) == zip.size()) {
            end = p;
            break;
        }
    }
    if (end == zip.size()) return false;
    const uint64_t directory = Le32(zip, end + 16);
    if (directory + Le32(zip, end + 12) != end) return false;
    std::map<uint64_t, uint64_t> spans;  // local header offset: end of its entry
    uint64_t p = directory;
    for (unsigned i = 0; i < Le16(zip, end + 10); i++) {
        if (p + CentralSize > end || Le32(zip, p) != 0x02014B50) return false;
        const uint64_t local = Le32(zip, p + 42);
        if (local + LocalSize > directory || Le32(zip, local) != 0x04034B50) return false;
        // The walk reads the local header alone: its size must be the one the tools read.
        if (Le32(zip, local + 18) != Le32(zip, p + 20)) return false;
        const bool descriptor = Le16(zip, local + 6) & 8;
        spans[local] = local + LocalSize + Le16(zip, local + 26) + Le16(zip, local + 28) + Le32(zip, p + 20) +
                       (descriptor ? DescriptorSize : 0);
        p += CentralSize + Le16(zip, p + 28) + Le16(zip, p + 30) + Le16(zip, p + 32);
    }
    if (p != end) return false;
    uint64_t next = 0;
    for (const auto& span : spans) {
        if (span.first != next) return false;
        next = span.second;
        listed.insert(span.first);
    }
    return next == directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (SetUpProgram(), true);
    (void)ready;
    const Bytes input(data, data + size);
    std::set<uint64_t> inputListed;
    Walk(input, ListsEveryByte(input, inputListed) ? &inputListed : nullptr);

    ZipArchive archive;
    if (!ParseZipArchive(input, archive).empty()) return 0;
    Bytes image;
    AppendArchive(archive, input, image);
    ZipArchive written;
    if (!ParseZipArchive(image, written).empty()) std::abort();  // the builder's own output
    std::set<uint64_t> listed;
    for (const ZipEntry& entry : written.Entries) listed.insert(entry.DataOffset - entry.LocalHeader.size());
    Walk(image, &listed);
    return 0;
}
