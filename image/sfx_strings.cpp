// Reading the strings block: default folder, program to run, prompt, caption and information text.
#include "image/sfx_strings.h"
#include <windows.h>
#include "engine/archive_file.h"
#include "engine/run_program.h"
#include "engine/path_buffers.h"
#include "records/sfx_config.h"
#include "runtime/fatal_error.h"

char* CustomCaption;
char* InfoText;
// Null until a block with a non-empty third string is read; only then is it allocated.
char* StartupPrompt;

namespace {

// Copies the string at *at into buffer (cut to fit) and moves *at past its terminator.
void TakeString(const char** at, const char* end, char* buffer, unsigned size) {
    const char* p = *at;
    unsigned length = 0;
    while (p + length < end && p[length]) length++;
    if (buffer) {
        // With size 65 and a 100-character string, 64 are kept and the 65th byte holds the
        // terminator.
        const unsigned kept = length < size - 1 ? length : size - 1;
        CopyMemory(buffer, p, kept);
        buffer[kept] = '\0';
    }
    *at = p + length < end ? p + length + 1 : end;
}

}  // namespace

void ReadSfxStrings() {
    if (SfxConfig.StringsOffset == 0) return;
    if (SfxConfig.StringsOffset > SfxConfig.ArchiveOffset) ReportHeaderCorrupt();
    // The block spans from StringsOffset up to the archive's start.
    const UINT n = SfxConfig.ArchiveOffset - SfxConfig.StringsOffset;
    if (!SeekArchive(SfxConfig.StringsOffset)) ReportHeaderCorrupt();
    char* block = static_cast<char*>(LocalAlloc(LMEM_ZEROINIT, n + 1));
    if (!block) ReportHeaderCorrupt();
    // The block is freed first because ReportHeaderCorrupt unwinds and does not return.
    if (_lread(ArchiveFile, block, n) != n) {
        LocalFree(block);
        ReportHeaderCorrupt();
    }

    const char* at = block;
    const char* const end = block + n;
    TakeString(&at, end, TargetFolder, TargetFolderSize);
    // The string is read even when unused, so the strings after it are found.
    TakeString(&at, end, (SfxConfig.Flags & SfxRunAfterUnzip) ? RunCommand : nullptr, RunCommandSize);
    // An empty prompt leaves StartupPrompt as it was and only skips its terminator.
    if (at < end && *at) {
        StartupPrompt = static_cast<char*>(LocalAlloc(LMEM_ZEROINIT, StartupPromptSize));
        TakeString(&at, end, StartupPrompt, StartupPromptSize);
    } else {
        TakeString(&at, end, nullptr, 0);
    }
    TakeString(&at, end, (SfxConfig.Flags & SfxCustomCaption) ? CustomCaption : nullptr, CustomCaptionSize);
    TakeString(&at, end, InfoText, InfoTextSize);
    LocalFree(block);
}
