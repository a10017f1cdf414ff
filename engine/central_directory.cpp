// The pass over the central directory and the local headers it names, before a run writes.
#include "engine/central_directory.h"
#include <windows.h>
#include "codec/crc32.h"
#include "engine/archive_file.h"
#include "engine/archive_reads.h"
#include "engine/entry_name.h"
#include "engine/local_header.h"
#include "engine/utf8_name.h"
#include "engine/zip_layout.h"
#include "records/message_table.h"
#include "records/sfx_config.h"
#include "runtime/fatal_error.h"

namespace {

// ZIP tools look no further back than an end record with the longest comment.
constexpr unsigned EndRecordSearch = EndRecordSize + MaxCommentLength;
// The flags that change what the walk writes or how it reads a name.
constexpr uint16_t WalkFlags = FlagEncrypted | FlagDescriptorFollows | FlagUtf8Name;

// What a check found: the archive agrees, or the message that refuses it.
constexpr int Agrees = -1;
[[noreturn]] void Refuse(int message) { FatalError(MessageText(message)); }

bool ReadAt(uint64_t position, void* buffer, unsigned count) {
    return SeekArchive(position) && ReadExactly(buffer, count);
}

void* Allocate(uint32_t size) { return GlobalAlloc(GMEM_FIXED, size ? size : 1); }

// Where ZIP tools find the end record: its signature nearest the end of the file, with the
// whole record inside it. The builder's offset, when the image has one, must be that place.
bool FindEndRecord(uint64_t& at) {
    const uint64_t size = ArchiveSize();
    const unsigned tail = size < EndRecordSearch ? static_cast<unsigned>(size) : EndRecordSearch;
    auto* bytes = static_cast<unsigned char*>(Allocate(tail));
    if (!bytes) Refuse(MsgImageDamaged);
    const uint64_t start = size - tail;
    bool found = false;
    if (tail >= EndRecordSize && ReadAt(start, bytes, tail)) {
        for (unsigned p = tail - EndRecordSize + 1; p-- > 0;) {
            if (IsSignature(bytes + p, SigEndRecord)) {
                at = start + p;
                found = true;
                break;
            }
        }
    }
    GlobalFree(bytes);
    if (SfxConfig.EndRecordOffset) {
        if (found && at != SfxConfig.EndRecordOffset) Refuse(MsgImageDamaged);
        at = SfxConfig.EndRecordOffset;
        found = true;
    }
    return found;
}

bool SameBytes(const char* a, const char* b, unsigned length) {
    for (unsigned i = 0; i < length; i++)
        if (a[i] != b[i]) return false;
    return true;
}

bool SameName(const EntryNameChoice& a, const EntryNameChoice& b) {
    return a.Utf8 == b.Utf8 && a.Length == b.Length && SameBytes(a.Text, b.Text, a.Length);
}

// Checks the local entry at position against its central header and moves position to where
// the next entry must begin.
int CheckEntry(uint64_t& position, const unsigned char* central) {
    const unsigned nameLength = Le16(central + CentralNameLengthAt), extraLength = Le16(central + CentralExtraLengthAt);
    if (nameLength > MaxEntryNameLength) return MsgNameTooLong;
    if (Le32(central + CentralLocalOffsetAt) != position || Le16(central + CentralDiskAt) != 0) return MsgImageDamaged;
    // Signature, header and name in one read: an entry costs one seek and one or two reads.
    unsigned char head[LocalHeaderSize + MaxEntryNameLength];
    if (!ReadAt(position, head, LocalHeaderSize + nameLength) || !IsSignature(head, SigLocalFile))
        return MsgImageDamaged;
    LocalHeaderRecord local;
    CopyMemory(&local, head + SignatureSize, sizeof local);
    const char* name = reinterpret_cast<const char*>(head + LocalHeaderSize);
    if (local.NameLength != nameLength ||
        (local.ExtraLength && !ReadExactly(LocalExtra, local.ExtraLength)))
        return MsgImageDamaged;
    const char* centralName = reinterpret_cast<const char*>(central + CentralHeaderSize);
    const uint16_t flags = Le16(central + CentralFlagsAt);
    const uint32_t crc = Le32(central + CentralCrcAt), compressed = Le32(central + CentralCompressedAt),
                   uncompressed = Le32(central + CentralUncompressedAt);
    if (((local.Flags ^ flags) & WalkFlags) || local.Method != Le16(central + CentralMethodAt) || local.Crc32 != crc ||
        local.CompressedSize != compressed || local.UncompressedSize != uncompressed)
        return MsgImageDamaged;
    const uint32_t nameCrc = CrcOfText(name, nameLength);
    const EntryNameChoice fromLocal = ChooseEntryName(name, nameLength, nameCrc, local.Flags, LocalExtra, local.ExtraLength);
    const EntryNameChoice fromCentral = ChooseEntryName(centralName, nameLength, nameCrc, flags,
                                                        central + CentralHeaderSize + nameLength, extraLength);
    if (!SameBytes(name, centralName, nameLength) || !SameName(fromLocal, fromCentral))
        return MsgImageDamaged;

    uint64_t next = position + LocalHeaderSize + nameLength + local.ExtraLength + compressed;
    if (local.Flags & FlagDescriptorFollows) {
        unsigned char descriptor[DescriptorSize];
        if (!ReadAt(next, descriptor, DescriptorSize) || !IsSignature(descriptor, SigDataDescriptor) ||
            Le32(descriptor + DescriptorCrcAt) != crc || Le32(descriptor + DescriptorCompressedAt) != compressed ||
            Le32(descriptor + DescriptorUncompressedAt) != uncompressed)
            return MsgImageDamaged;
        next += DescriptorSize;
    }
    position = next;
    return Agrees;
}

// Every central header in turn, each with the local entry that must stand where the last ended.
int CheckEntries(const unsigned char* directory, uint32_t size, unsigned count, uint64_t directoryAt) {
    uint64_t position = SfxConfig.ArchiveOffset;
    unsigned char marker[SignatureSize];
    // The marker of a spanned archive that ended up on one disk may open it, as the walk allows.
    if (ReadAt(position, marker, SignatureSize) && IsSignature(marker, SigSpanMarker)) position += SignatureSize;
    uint32_t at = 0;
    for (unsigned i = 0; i < count; i++) {
        if (size - at < CentralHeaderSize || !IsSignature(directory + at, SigCentralHeader)) return MsgImageDamaged;
        const unsigned char* central = directory + at;
        const uint32_t length =
            CentralHeaderSize + Le16(central + CentralNameLengthAt) + Le16(central + CentralExtraLengthAt) +
            static_cast<uint32_t>(Le16(central + CentralCommentLengthAt));
        if (size - at < length) return MsgImageDamaged;
        const int problem = CheckEntry(position, central);
        if (problem != Agrees) return problem;
        if (position > directoryAt) return MsgImageDamaged;
        at += length;
    }
    return at == size && position == directoryAt ? Agrees : MsgImageDamaged;
}

}  // namespace

void CheckCentralDirectory() {
    uint64_t end;
    if (!FindEndRecord(end)) return;
    unsigned char record[EndRecordSize];
    if (!ReadAt(end, record, EndRecordSize)) Refuse(MsgImageDamaged);
    const unsigned count = Le16(record + EndEntriesAt);
    const uint32_t size = Le32(record + EndDirectorySizeAt), offset = Le32(record + EndDirectoryOffsetAt);
    // One disk: the directory lies wholly in this file and ends where the end record begins.
    if (Le16(record + EndDiskAt) != 0 || Le16(record + EndDirectoryDiskAt) != 0 || Le16(record + EndDiskEntriesAt) != count ||
        static_cast<uint64_t>(offset) + size != end || offset < SfxConfig.ArchiveOffset)
        Refuse(MsgImageDamaged);
    auto* directory = static_cast<unsigned char*>(Allocate(size));
    if (!directory) Refuse(MsgImageDamaged);
    const int problem = ReadAt(offset, directory, size) ? CheckEntries(directory, size, count, offset) : MsgImageDamaged;
    // Freed before a refusal unwinds past it.
    GlobalFree(directory);
    if (problem != Agrees) Refuse(problem);
}
