// Writing the end record that closes every archive, rewritten archive and spanned set the builder makes.
#include "tools/end_record.h"
#include "tools/zip_format.h"

void AppendEndRecord(const EndRecord& record, const Bytes& comment, Bytes& out) {
    AppendU32(out, EndRecordSignature);
    AppendU16(out, record.Disk);
    AppendU16(out, record.CentralDisk);
    AppendU16(out, record.DiskEntries);
    AppendU16(out, record.Entries);
    AppendU32(out, record.CentralSize);
    AppendU32(out, record.CentralOffset);
    AppendU16(out, static_cast<uint16_t>(comment.size()));
    out.insert(out.end(), comment.begin(), comment.end());
}
