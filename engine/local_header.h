// The current entry's local header, kept for the whole entry.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct LocalHeaderRecord {
    uint16_t VersionNeeded;
    uint16_t Flags;
    uint16_t Method;
    uint16_t DosTime;
    uint16_t DosDate;
    uint32_t Crc32;
    uint32_t CompressedSize;  // also the count of the entry's bytes not yet read
    uint32_t UncompressedSize;
    uint16_t NameLength;
    uint16_t ExtraLength;
};
#pragma pack(pop)
static_assert(sizeof(LocalHeaderRecord) == 26, "the local header body is 26 bytes");
static_assert(offsetof(LocalHeaderRecord, Crc32) == 10, "local header layout");
static_assert(offsetof(LocalHeaderRecord, NameLength) == 22, "local header layout");

enum : uint16_t { FlagEncrypted = 0x1, FlagDescriptorFollows = 0x8 };
enum : uint16_t { MethodStored = 0, MethodDeflated = 8 };

extern LocalHeaderRecord LocalHeader;
extern bool DescriptorFollows;

// The current local header's extra field, read whole: it may name the entry (a Unicode Path).
constexpr unsigned MaxExtraLength = 0xFFFF;
extern unsigned char LocalExtra[MaxExtraLength];
