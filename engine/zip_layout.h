// The ZIP layout as the stub reads it: record sizes and field offsets, flags and methods, the
// local header's fixed part, the signatures (assembled at start-up) and little-endian reads.
#pragma once
#include <cstddef>
#include <cstdint>

// Little-endian fields at p; the stub never assumes its own byte order or alignment.
inline uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Le32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Every record starts with its 4-byte signature; sizes and offsets below count it.
constexpr unsigned SignatureSize = 4;

// Records: each offset is where a field starts, from the record's signature.
constexpr unsigned LocalHeaderSize = 30;
constexpr unsigned CentralHeaderSize = 46;
constexpr unsigned CentralFlagsAt = 8, CentralMethodAt = 10, CentralCrcAt = 16, CentralCompressedAt = 20,
                   CentralUncompressedAt = 24, CentralNameLengthAt = 28, CentralExtraLengthAt = 30,
                   CentralCommentLengthAt = 32, CentralDiskAt = 34, CentralLocalOffsetAt = 42;
constexpr unsigned EndRecordSize = 22;
constexpr unsigned EndDiskAt = 4, EndDirectoryDiskAt = 6, EndDiskEntriesAt = 8, EndEntriesAt = 10,
                   EndDirectorySizeAt = 12, EndDirectoryOffsetAt = 16, EndCommentLengthAt = 20;
constexpr unsigned DescriptorSize = 16;  // with its signature, as the builder writes it
constexpr unsigned DescriptorCrcAt = 4, DescriptorCompressedAt = 8, DescriptorUncompressedAt = 12;
static_assert(CentralLocalOffsetAt + 4 == CentralHeaderSize, "central header layout");
static_assert(EndCommentLengthAt + 2 == EndRecordSize, "end record layout");
static_assert(DescriptorUncompressedAt + 4 == DescriptorSize, "data descriptor layout");

// An end record's comment, and a local header's extra field, hold at most 65,535 bytes.
constexpr unsigned MaxCommentLength = 0xFFFF;
constexpr unsigned MaxExtraLength = 0xFFFF;

// A local header after its signature, read as it lies in the archive.
#pragma pack(push, 1)
struct LocalHeaderRecord {
    uint16_t VersionNeeded;
    uint16_t Flags;
    uint16_t Method;
    uint16_t DosTime;
    uint16_t DosDate;
    uint32_t Crc32;
    uint32_t CompressedSize;
    uint32_t UncompressedSize;
    uint16_t NameLength;
    uint16_t ExtraLength;
};
#pragma pack(pop)
static_assert(sizeof(LocalHeaderRecord) == LocalHeaderSize - SignatureSize, "the local header body is 26 bytes");
static_assert(offsetof(LocalHeaderRecord, Crc32) == 10, "local header layout");
static_assert(offsetof(LocalHeaderRecord, NameLength) == 22, "local header layout");

enum : uint16_t { FlagEncrypted = 0x1, FlagDescriptorFollows = 0x8 };
enum : uint16_t { MethodStored = 0, MethodDeflated = 8 };

// The five signatures the stub compares.
enum ZipSignature : int { SigLocalFile, SigDataDescriptor, SigCentralHeader, SigEndRecord, SigSpanMarker, SigCount };

// Filled by AssembleSignatures at start-up and never changed after: the program file itself
// holds no 4-byte signature, so that a search of it for ZIP structures finds only the appended
// archive.
extern unsigned char ZipSignatures[SigCount][SignatureSize];

void AssembleSignatures();
bool IsSignature(const unsigned char* bytes, ZipSignature which);
