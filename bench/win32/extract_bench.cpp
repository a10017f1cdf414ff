// Times one whole extraction run of an archive or image through the engine, under Wine.
#include <windows.h>
#include <cstdio>
#include <cstring>
#include "codec/crc32.h"
#include "codec/inflate.h"
#include "engine/archive_reader.h"
#include "engine/archive_walker.h"
#include "engine/output_sink.h"
#include "engine/target_path.h"
#include "engine/zip_signatures.h"
#include "image/records/message_table.h"
#include "image/records/sfx_config.h"
#include "image/resource.h"
#include "image/unpack_messages.h"
#include "startup/runtime/program_state.h"

namespace {

// Finds the configuration record in an image; a plain archive has none and starts at 0.
void LoadRecord(const char* path) {
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    static unsigned char head[1 << 20];
    DWORD got = 0;
    ReadFile(f, head, sizeof head, &got, nullptr);
    CloseHandle(f);
    const unsigned char key[8] = {'H', 'Z', 'Q', 0x01, 's', 'f', 'x', 0x02};
    for (DWORD i = 0; i + sizeof(SfxConfigRecord) <= got; i++)
        if (std::memcmp(head + i, key, 8) == 0) {
            std::memcpy(&SfxConfig, head + i, sizeof SfxConfig);
            return;
        }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: extract_bench <archive or image> <target folder>\n");
        return 2;
    }
    BuildCrcTable();
    AssembleSignatures();
    MessageBuffer = static_cast<char*>(LocalAlloc(LMEM_ZEROINIT, MessageBufferSize));
    SetWindowBuffer(static_cast<unsigned char*>(LocalAlloc(LMEM_ZEROINIT, WindowBufferSize)));
    ArchiveReader.InputBlock = static_cast<unsigned char*>(LocalAlloc(LMEM_ZEROINIT, InputBlockSize + 20));
    OutputSink.OutputBlock = static_cast<unsigned char*>(LocalAlloc(LMEM_ZEROINIT, IoBlockSize + 20));
    // A window with the meter's and status line's ids stands in for the dialog, so that the
    // sink's refreshes land on controls as in the program, not on every window there is.
    MainWindow = CreateWindowA("STATIC", "Kelvor", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr, nullptr, nullptr);
    CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 300, 20, MainWindow, reinterpret_cast<HMENU>(MeterId), nullptr, nullptr);
    CreateWindowA("STATIC", "", WS_CHILD, 0, 20, 300, 20, MainWindow, reinterpret_cast<HMENU>(StatusLineId), nullptr,
                  nullptr);
    UnpackMessageTable();
    LoadRecord(argv[1]);
    MultiByteToWideChar(CP_ACP, 0, argv[1], -1, OwnPath, OwnPathSize);
    lstrcpynA(TargetFolder, argv[2], TargetFolderSize);
    OverwriteWithoutPrompt = true;
    ArchiveFile = _lopen(argv[1], OF_READ | OF_SHARE_DENY_WRITE);
    if (ArchiveFile == HFILE_ERROR) {
        std::fprintf(stderr, "extract_bench: cannot open %s\n", argv[1]);
        return 2;
    }
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    const int result = ExtractRun();
    QueryPerformanceCounter(&end);
    std::printf("result %d, %u files, %.3f s\n", result, FilesDone,
                static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart));
    return result;
}
