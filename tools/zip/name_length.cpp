// Measuring a name as the stub does, against its fixed buffers.
#include "tools/zip/name_length.h"
#include "engine/entry_name.h"
#include "engine/utf8_name.h"

std::string NameLengthProblem(const std::string& subject, const std::string& name, NameMeasure measure) {
    size_t length = name.size();
    if (measure == NameMeasure::Utf16Units) {
        const int units = DecodeUtf8Name(name.data(), name.size(), nullptr, 0);
        // A negative count marks a name that is not strict UTF-8; measured as 0, it always passes
        // the limit below and the call returns "".
        length = units < 0 ? 0 : static_cast<size_t>(units);
    }
    // Only a Unicode Path field's name has its own limit; header bytes and UTF-16 units share
    // MaxEntryNameLength.
    const unsigned limit = measure == NameMeasure::UnicodePathBytes ? MaxUnicodePathLength : MaxEntryNameLength;
    if (length <= limit) return "";
    const char* unit = measure == NameMeasure::Utf16Units ? " characters" : " bytes";
    return subject + " is " + std::to_string(length) + unit + " long; the stub takes at most " + std::to_string(limit);
}
