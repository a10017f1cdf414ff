// Telling a ZIP archive from any other file: by its end record (FindEndRecord), which may be
// followed by bytes that some tools leave behind and that ZIP readers pass over.
#include "tools/input/input_kind.h"
#include "tools/zip/end_record.h"
#include "tools/zip/zip_format.h"

std::string FindInputKind(const ByteSource& input, InputKind& kind) {
    kind = {false, 0};
    bool found = false;
    EndRecordPlace place{};
    std::string problem = FindEndRecord(input, found, place);
    if (!problem.empty()) return problem;
    if (found) {
        kind = {true, place.ArchiveEnd};
        return "";
    }
    Bytes head;
    if (input.Size() >= 4) problem = input.ReadAt(0, 4, head);
    if (!problem.empty()) return problem;
    if (head.size() == 4 && GetU32(head.data()) == LocalHeaderSignature)
        return "starts as a ZIP archive but holds no end of central directory record: cut short or damaged "
               "(--as-file packs it as a file)";
    return "";
}
