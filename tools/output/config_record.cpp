// The configuration record's search key and its field-by-field encoding.
#include "tools/output/config_record.h"
#include <algorithm>
#include <cstddef>
#include <cstring>

// Matched byte for byte by FindConfigRecord; WriteConfigRecord leaves these eight bytes as the
// stub has them and writes only what follows.
const unsigned char RecordSignature[8] = {'H', 'Z', 'Q', 0x01, 's', 'f', 'x', 0x02};

std::string FindConfigRecord(const Bytes& stub, size_t& offset) {
    const auto key = std::begin(RecordSignature), keyEnd = std::end(RecordSignature);
    const auto first = std::search(stub.begin(), stub.end(), key, keyEnd);
    if (first == stub.end()) return "no configuration record: not a Kelvor Self-Extractor stub";
    offset = static_cast<size_t>(first - stub.begin());
    // The offset is below stub.size() here, so the subtraction cannot wrap, and a record that
    // would run past the stub's end is refused before anything is written at the offset.
    if (stub.size() - offset < sizeof(SfxConfigRecord)) return "the configuration record is cut short";
    // The stub takes the first match; a second would mean the wrong one might be filled.
    if (std::search(first + 1, stub.end(), key, keyEnd) != stub.end())
        return "the configuration record's signature occurs twice";
    return "";
}

void WriteConfigRecord(Bytes& image, size_t offset, const SfxConfigRecord& record) {
    unsigned char* p = &image[offset];
    // Clearing the whole span after the signature first keeps every byte between and after the
    // fields zero; each field then lands at its struct offset.
    std::fill(p + sizeof record.Signature, p + sizeof record, 0);
    PutU32(p + offsetof(SfxConfigRecord, ImageCrc), record.ImageCrc);
    PutU32(p + offsetof(SfxConfigRecord, ArchiveOffset), record.ArchiveOffset);
    PutU32(p + offsetof(SfxConfigRecord, StringsOffset), record.StringsOffset);
    PutU32(p + offsetof(SfxConfigRecord, EndRecordOffset), record.EndRecordOffset);
    PutU32(p + offsetof(SfxConfigRecord, TotalSize), record.TotalSize);
    PutU32(p + offsetof(SfxConfigRecord, Flags), record.Flags);
    PutU16(p + offsetof(SfxConfigRecord, CompleteMarker), record.CompleteMarker);
    PutU32(p + offsetof(SfxConfigRecord, EntryPoint), record.EntryPoint);
}
