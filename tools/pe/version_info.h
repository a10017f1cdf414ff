// The image's version information: the --version-info items and the resource made from them.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "tools/io/byte_order.h"

struct VersionInfo {
    std::vector<std::pair<std::string, std::u16string>> Strings;  // key and value, in the order given
    std::optional<std::array<uint16_t, 4>> FileNumbers, ProductNumbers;  // from FileVersion, ProductVersion
};

// Adds one "KEY=VALUE" to info; returns "" or the one-line refusal.
std::string AddVersionItem(const std::string& item, VersionInfo& info);

// The version resource: the numbers (each of file and product taking the other's when only one
// is given), and the strings under English (United States), Unicode.
Bytes VersionResource(const VersionInfo& info);
