// ZIP record signatures, fixed sizes and field offsets the builder reads and writes.
#pragma once
#include <cstdint>

constexpr uint32_t LocalHeaderSignature = 0x04034b50;
constexpr uint32_t DataDescriptorSignature = 0x08074b50;
constexpr uint32_t CentralHeaderSignature = 0x02014b50;
constexpr uint32_t EndRecordSignature = 0x06054b50;
constexpr uint32_t Zip64LocatorSignature = 0x07064b50;
constexpr uint32_t Zip64EndSignature = 0x06064b50;

constexpr uint32_t LocalHeaderSize = 30;
constexpr uint32_t DataDescriptorSize = 16;
constexpr uint32_t CentralHeaderSize = 46;
constexpr uint32_t EndRecordSize = 22;
constexpr uint32_t Zip64LocatorSize = 20;
constexpr uint32_t Zip64EndSize = 56;

// Offsets inside a local header, from its signature.
constexpr uint32_t LocalVersionNeededAt = 4, LocalFlagsAt = 6, LocalMethodAt = 8, LocalCrcAt = 14, LocalCompressedAt = 18,
                   LocalUncompressedAt = 22, LocalNameLengthAt = 26, LocalExtraLengthAt = 28;

// Offsets inside a central directory header, from its signature.
constexpr uint32_t CentralMadeByAt = 4, CentralVersionNeededAt = 6, CentralFlagsAt = 8, CentralMethodAt = 10, CentralCrcAt = 16, CentralCompressedAt = 20,
                   CentralUncompressedAt = 24, CentralNameLengthAt = 28, CentralExtraLengthAt = 30,
                   CentralCommentLengthAt = 32, CentralDiskAt = 34, CentralExternalAttributesAt = 38,
                   CentralLocalOffsetAt = 42;

// Offsets inside the end of central directory record, from its signature.
constexpr uint32_t EndDiskAt = 4, EndCentralDiskAt = 6, EndDiskEntriesAt = 8, EndEntriesAt = 10,
                   EndCentralSizeAt = 12, EndCentralOffsetAt = 16, EndCommentLengthAt = 20;

// Offsets inside the ZIP64 end record and its locator, from their signatures.
constexpr uint32_t Zip64EndDiskAt = 16, Zip64EndCentralDiskAt = 20, Zip64EndDiskEntriesAt = 24, Zip64EndEntriesAt = 32,
                   Zip64EndCentralSizeAt = 40, Zip64EndCentralOffsetAt = 48, Zip64LocatorEndAt = 8;

constexpr uint16_t FlagEncrypted = 0x1;
constexpr uint16_t FlagDescriptor = 0x8;
constexpr uint16_t FlagStrongEncryption = 0x40;
constexpr uint16_t FlagMaskedHeaders = 0x2000;

constexpr uint16_t MethodStored = 0;
constexpr uint16_t MethodDeflated = 8;

// The extra field that carries 64-bit sizes and offsets.
constexpr uint16_t Zip64ExtraId = 0x0001;
