// Fuzzes the archive walk on the host: each input is walked as the builder would write it into an
// image, where every written entry must be one the central directory lists, and as it stands,
// where nothing may be written outside the target folder. Both in a single-byte and a double-byte
// code page. Crashes, hangs and sanitizer reports are findings too.
#include <cstddef>
#include <cstdint>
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
    InflateDecoder.Window = static_cast<unsigned char*>(LocalAlloc(LMEM_ZEROINIT, WindowSize + 8));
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (SetUpProgram(), true);
    (void)ready;
    const Bytes input(data, data + size);
    Walk(input, nullptr);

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
