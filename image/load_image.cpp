// Start-up's loading of the image, in its fixed order.
#include "image/load_image.h"
#include <windows.h>
#include "codec/crc32.h"
#include "codec/inflate.h"
#include "engine/archive_file.h"
#include "engine/entry_input.h"
#include "engine/entry_output.h"
#include "engine/file_system.h"
#include "engine/spanned_volumes.h"
#include "engine/zip_layout.h"
#include "image/image_checks.h"
#include "records/message_table.h"
#include "records/sfx_config.h"
#include "image/sfx_strings.h"
#include "image/unpack_messages.h"
#include "runtime/fatal_error.h"
#include "runtime/program_state.h"

namespace {

// Each allocation keeps a little room past what is used.
constexpr unsigned InputAllocation = InputBlockSize + 20,
                   OutputAllocation = IoBlockSize + 20;

}  // namespace

void LoadImage() {
    AssembleSignatures();
    BuildCrcTable();
    ArchiveFile = OpenForReading(OwnPath, true);
    if (ArchiveFile == HFILE_ERROR) {
        ArchiveFile = 0;
        ReportHeaderCorrupt();
    }
    if (SfxConfig.ImageCrc) VerifyImageCrc(SfxConfig.ArchiveOffset, SfxConfig.ImageCrc, SfxConfig.Signature);
    Spanned = (SfxConfig.Flags & SfxSpanned) != 0;
    SpannedVolumesExe = (SfxConfig.Flags & SfxSpannedVolumesExe) != 0;
    SetWindowBuffer(static_cast<unsigned char*>(LocalAlloc(LMEM_ZEROINIT, WindowBufferSize)));
    EntryInput.Block = static_cast<unsigned char*>(LocalAlloc(LMEM_ZEROINIT, InputAllocation));
    EntryOutput.Block = static_cast<unsigned char*>(LocalAlloc(LMEM_ZEROINIT, OutputAllocation));
    if (!InflateDecoder.Window || !EntryInput.Block || !EntryOutput.Block) ReportHeaderCorrupt();
    UnpackMessageTable();
    if (Spanned) RequestDisk(1, true);
    ReadSfxStrings();
    if (!Spanned && SfxConfig.EndRecordOffset) CheckEndRecord();
}
