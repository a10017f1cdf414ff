// Entry names that every ZIP tool lists alike: Unicode Path fields folded into the headers.
#pragma once
#include <string>
#include "tools/zip/zip_reader.h"

// ZIP tools differ on a Unicode Path field: some list its name, some the header's, some its
// name only without flag bit 11. Every entry whose field makes them differ is rewritten to the
// name the stub unzips it under, as UTF-8 in both headers with bit 11 set and no such field,
// which they all list alike; rewritten counts them. Returns "" or the one line that refuses an
// entry whose name cannot be so written, naming it.
std::string AgreeOnNames(ZipArchive& archive, unsigned& rewritten);

// For a set split by another tool, whose headers the builder does not write: "" or the one line
// that refuses an entry whose Unicode Path field makes ZIP tools list it under different names.
std::string CheckNamesAgree(const ZipArchive& archive);
