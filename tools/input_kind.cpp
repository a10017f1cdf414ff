// Telling a ZIP archive from any other file: by its end record, which may be followed by bytes
// that some tools leave behind and that ZIP readers pass over.
#include "tools/input_kind.h"
#include <algorithm>
#include "tools/zip_format.h"
#include "tools/zip_reader.h"

namespace {

// How far before the file's end an end record is looked for: its longest comment, and as many
// bytes again after it.
constexpr uint64_t SearchSpan = 2 * (EndRecordSize + 0xFFFF);

// Whether the record at tail[p] is one: its comment ends inside the file, and what must come just
// before it does: the central directory (its first header, when there are entries) or a ZIP64
// locator. Bytes that only happen to match the signature, in a program, say, seldom have either.
bool IsEndRecord(const ByteSource& input, const Bytes& tail, uint64_t start, size_t p, std::string& problem) {
    if (GetU32(&tail[p]) != EndRecordSignature) return false;
    if (p + EndRecordSize + GetU16(&tail[p + EndCommentLengthAt]) > tail.size()) return false;
    const uint64_t at = start + p, directorySize = GetU32(&tail[p + EndCentralSizeAt]);
    Bytes before;
    if (at >= Zip64LocatorSize) {
        problem = input.ReadAt(at - Zip64LocatorSize, 4, before);
        if (problem.empty() && GetU32(before.data()) == Zip64LocatorSignature) return true;
    }
    // An archive of no entries is its end record alone.
    if (directorySize == 0) return at == 0 && GetU16(&tail[p + EndEntriesAt]) == 0;
    if (directorySize > at || !problem.empty()) return false;
    problem = input.ReadAt(at - directorySize, 4, before);
    return problem.empty() && GetU32(before.data()) == CentralHeaderSignature;
}

// The last end record in the file's tail, however many bytes follow it; false when there is none.
bool FindEndRecordBeforeTrailer(const ByteSource& input, uint64_t& archiveSize, std::string& problem) {
    const uint64_t size = input.Size();
    if (size < EndRecordSize) return false;
    const uint64_t start = size - std::min(size, SearchSpan);
    Bytes tail;
    problem = input.ReadAt(start, static_cast<size_t>(size - start), tail);
    if (!problem.empty()) return false;
    for (size_t p = tail.size() - EndRecordSize + 1; p-- > 0;) {
        if (IsEndRecord(input, tail, start, p, problem)) {
            archiveSize = start + p + EndRecordSize + GetU16(&tail[p + EndCommentLengthAt]);
            return true;
        }
        if (!problem.empty()) return false;
    }
    return false;
}

}  // namespace

std::string FindInputKind(const ByteSource& input, InputKind& kind) {
    kind = {false, 0};
    uint64_t at;
    if (FindEndRecord(input, at).empty()) {
        kind = {true, input.Size()};
        return "";
    }
    std::string problem;
    if (FindEndRecordBeforeTrailer(input, kind.ArchiveSize, problem)) {
        kind.Archive = true;
        return "";
    }
    if (!problem.empty()) return problem;
    Bytes head;
    if (input.Size() >= 4) problem = input.ReadAt(0, 4, head);
    if (!problem.empty()) return problem;
    if (head.size() == 4 && GetU32(head.data()) == LocalHeaderSignature)
        return "starts as a ZIP archive but holds no end of central directory record: cut short or damaged "
               "(--as-file packs it as a file)";
    return "";
}
