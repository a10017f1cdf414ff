// Finding the end record an archive ends with, and writing the one that closes every archive,
// rewritten archive and spanned set the builder makes.
#include "tools/zip/end_record.h"
#include <algorithm>
#include "tools/zip/zip_format.h"

namespace {

// How far before the file's end the record is looked for: its longest comment, and as many bytes
// again after it.
constexpr uint64_t SearchSpan = 2 * (EndRecordSize + 0xFFFF);

// Whether the record at tail[p], whose comment ends inside the file, is one with what must come
// just before it: the central directory (its first header, when there are entries) or a ZIP64
// locator. Bytes that only happen to match the signature, in a program, say, seldom have either.
bool FollowsDirectory(const ByteSource& zip, const Bytes& tail, uint64_t start, size_t p, std::string& problem) {
    const uint64_t at = start + p, directorySize = GetU32(&tail[p + EndCentralSizeAt]);
    Bytes before;
    if (at >= Zip64LocatorSize) {
        problem = zip.ReadAt(at - Zip64LocatorSize, 4, before);
        if (problem.empty() && GetU32(before.data()) == Zip64LocatorSignature) return true;
    }
    // An archive of no entries is its end record alone.
    if (directorySize == 0) return at == 0 && GetU16(&tail[p + EndEntriesAt]) == 0;
    if (directorySize > at || !problem.empty()) return false;
    problem = zip.ReadAt(at - directorySize, 4, before);
    return problem.empty() && GetU32(before.data()) == CentralHeaderSignature;
}

}  // namespace

std::string FindEndRecord(const ByteSource& zip, bool& found, EndRecordPlace& place) {
    found = false;
    const uint64_t size = zip.Size();
    if (size < EndRecordSize) return "";
    const uint64_t start = size - std::min(size, SearchSpan);
    Bytes tail;
    std::string problem = zip.ReadAt(start, static_cast<size_t>(size - start), tail);
    if (!problem.empty()) return problem;
    // The record carries its comment's length: the match whose comment reaches the file's end
    // exactly is the record, not bytes inside a comment that look like one.
    const auto commentEnd = [&tail](size_t p) { return p + EndRecordSize + GetU16(&tail[p + EndCommentLengthAt]); };
    for (size_t p = tail.size() - EndRecordSize + 1; p-- > 0;) {
        if (GetU32(&tail[p]) == EndRecordSignature && commentEnd(p) == tail.size()) {
            found = true;
            place = {start + p, size};
            return "";
        }
    }
    for (size_t p = tail.size() - EndRecordSize + 1; p-- > 0;) {
        if (GetU32(&tail[p]) != EndRecordSignature || commentEnd(p) > tail.size()) continue;
        if (FollowsDirectory(zip, tail, start, p, problem)) {
            found = true;
            place = {start + p, start + commentEnd(p)};
            return "";
        }
        if (!problem.empty()) return problem;
    }
    return "";
}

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
