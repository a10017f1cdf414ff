// The stub's limits on an entry name's length: checked, and every refusal worded, in one place.
#pragma once
#include <string>

// What a name is measured as: the bytes of a header's name (MaxEntryNameLength) or of a Unicode
// Path field's name (MaxUnicodePathLength), or the UTF-16 units of a name the stub takes as UTF-8
// (MaxEntryNameLength), which the refusal calls characters.
enum class NameMeasure { HeaderBytes, UnicodePathBytes, Utf16Units };

// "" when the name is within its limit, else "SUBJECT is N bytes long; the stub takes at most M"
// (or "N characters long"). A name that is not strict UTF-8 has no UTF-16 length: "".
std::string NameLengthProblem(const std::string& subject, const std::string& name, NameMeasure measure);
