// The configuration record a builder fills inside the program's data, and its option word.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct SfxConfigRecord {
    unsigned char Signature[8];  // search key that finds the record in the file
    uint32_t ImageCrc;           // 0: no check
    uint32_t ArchiveOffset;
    uint32_t StringsOffset;      // 0: no strings block
    uint32_t EndRecordOffset;    // 0: not checked
    uint32_t TotalSize;          // uncompressed bytes of all entries
    uint32_t Flags;              // SfxFlags
    unsigned char Reserved1[10];
    uint16_t CompleteMarker;     // 0: the image is incomplete
    unsigned char Reserved2[10];
    uint32_t EntryPoint;         // AddressOfEntryPoint the file's PE header must hold
};
#pragma pack(pop)

static_assert(sizeof(SfxConfigRecord) == 58, "the record is 58 packed bytes");
static_assert(offsetof(SfxConfigRecord, ImageCrc) == 8, "record layout");
static_assert(offsetof(SfxConfigRecord, ArchiveOffset) == 12, "record layout");
static_assert(offsetof(SfxConfigRecord, StringsOffset) == 16, "record layout");
static_assert(offsetof(SfxConfigRecord, EndRecordOffset) == 20, "record layout");
static_assert(offsetof(SfxConfigRecord, TotalSize) == 24, "record layout");
static_assert(offsetof(SfxConfigRecord, Flags) == 28, "record layout");
static_assert(offsetof(SfxConfigRecord, CompleteMarker) == 42, "record layout");
static_assert(offsetof(SfxConfigRecord, EntryPoint) == 54, "record layout");

// In the program's writable initialised data; builders patch it in the file. Read at run
// time only, so that a patched file behaves as its record says.
extern SfxConfigRecord SfxConfig;

enum SfxFlags : uint32_t {
    SfxOverwriteWithoutPrompt = 0x2,
    SfxCustomCaption = 0x10,
    SfxPasswordProtected = 0x100,
    SfxAutoMode = 0x200,
    SfxCrcAfterHeaders = 0x800,
    SfxSpanned = 0x1000,
    SfxSpannedVolumesExe = 0x8000,
    SfxCaptionAsTitle = 0x40000,
    SfxPromptAsks = 0x80000,
    SfxPromptOkCancel = 0x100000,
    // Beyond the designed word, each asked for by a builder option; an image without them
    // behaves as designed.
    SfxRunAfterUnzip = 0x200000,  // string 2 is the program to start once the files are unzipped
    SfxTempFolder = 0x400000,     // with SfxRunAfterUnzip: unzip into a fresh temporary folder, removed after
    SfxKeepExisting = 0x800000,   // unattended runs keep existing files rather than overwrite them
};
