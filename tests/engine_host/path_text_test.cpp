// Path strings, entry-name safety and volume labels: the engine's Windows-free rules.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "engine/entry_name.h"
#include "engine/path_text.h"
#include "engine/spanned_volumes.h"

namespace {

// A name as the wide form sees a name marked as UTF-8, each byte the character of its value, as
// code page 1252 reads the superscript digits: both forms follow the same rules.
std::wstring Wide(const std::string& name) {
    // Byte 0xB9 becomes U+00B9, the superscript one, so the narrow and wide checks see the same
    // characters.
    std::wstring wide;
    for (const unsigned char byte : name) wide += static_cast<wchar_t>(byte);
    return wide;
}

bool IsUnsafeWide(const std::string& name) {
    const std::wstring wide = Wide(name);
    return IsUnsafeEntryName(wide.data(), wide.size());
}

TEST(PathText, FileNamePart) {
    // The part after the last '\' or '/' is returned. A separator only at the first position is
    // kept with the name, and a trailing separator gives "".
    const std::pair<const char*, const char*> cases[] = {
        {"\\name", "\\name"}, {"a\\", ""}, {"name", "name"}, {"", ""}, {"C:\\out\\f.txt", "f.txt"}, {"a/b", "b"}};
    for (auto [path, part] : cases) EXPECT_STREQ(FileNamePart(path), part) << path;
}

TEST(PathText, AppendSeparatorAndStripTrailingBackslash) {
    // A separator is added unless the path already ends in '\' or '/'; an empty path becomes "\".
    const std::pair<const char*, const char*> appended[] = {
        {"", "\\"}, {"C:\\out", "C:\\out\\"}, {"C:\\out\\", "C:\\out\\"}, {"a/", "a/"}};
    for (auto [in, out] : appended) {
        char path[64];
        std::strcpy(path, in);
        AppendSeparator(path);
        EXPECT_STREQ(path, out) << in;
    }
    // Only "C:\out\" loses its backslash; roots, doubled backslashes and the two-character "x\"
    // stay as they are.
    const std::pair<const char*, const char*> stripped[] = {
        {"C:\\", "C:\\"}, {"\\\\", "\\\\"}, {"C:\\out\\", "C:\\out"}, {"a\\\\", "a\\\\"}, {"x\\", "x\\"}};
    for (auto [in, out] : stripped) {
        char path[64];
        std::strcpy(path, in);
        StripTrailingBackslash(path);
        EXPECT_STREQ(path, out) << in;
    }
}

TEST(EntryName, UnsafeNames) {
    // A component of dots and blanks holding two or more dots is refused, as are any colon and a
    // leading doubled separator in any mix. A single leading separator and a lone "." component
    // pass.
    const char* const unsafe[] = {"../x",   "a/../../x", "..\\x",   "a\\..",   ".. /x", "a/.../b", "a/. ./b",
                                  "C:x",    "C:\\x",     "a:b",     "x.txt:stream", "//srv/share/x",
                                  "\\\\srv\\s\\x", "/\\x", "\\/x", ".."};
    for (const char* name : unsafe) {
        EXPECT_TRUE(IsUnsafeEntryName(name, std::strlen(name))) << name;
        EXPECT_TRUE(IsUnsafeWide(name)) << name;
    }
    const char* const safe[] = {"a.txt", "/a.txt", "\\a\\b.txt", "dir/", "a..b", "..a", "a/./b", ". /x", "a/b../c", "x"};
    for (const char* name : safe) {
        EXPECT_FALSE(IsUnsafeEntryName(name, std::strlen(name))) << name;
        EXPECT_FALSE(IsUnsafeWide(name)) << name;
    }
}

// A NUL ends the path Windows is given before the stored name ends; a device name opens the
// device in whatever folder it stands.
TEST(EntryName, NulBytesAndDeviceNames) {
    using namespace std::string_literals;
    // A NUL anywhere is refused. Device names are refused as a whole component in any case, even
    // with trailing blanks, a dot or an extension, and COM and LPT also with the superscript digit
    // bytes.
    const std::string unsafe[] = {"\0abc"s,   "a\0/"s,    "a\0"s,      "a\0/../x"s, "CON",      "con",
                                  "nul.txt",  "sub/COM1",  "aux",        "LPT1.log",  "CONIN$",   "conout$",
                                  "prn/x.txt", "Sub\\Aux\\x", "con .txt", "NUL ",      "nul.",     "com9",
                                  "Lpt9.a.b", "/nul",      "nul/",       "CONOUT$.x", "COM\xB9.txt", "sub/LPT\xB2",
                                  "lpt\xB3"};
    for (const std::string& name : unsafe) {
        EXPECT_TRUE(IsUnsafeEntryName(name.data(), name.size())) << name;
        EXPECT_TRUE(IsUnsafeWide(name)) << name;
    }
    // A longer word, "com10", a missing digit or CONIN without '$' is no device.
    const char* const safe[] = {"console.txt", "a.con", "conx.txt", "com10",  "lpt",       "xnul",
                                "auxiliary/x", "com",   "CONIN",    "CONIN$x", "nul_/x.txt"};
    for (const char* name : safe) {
        EXPECT_FALSE(IsUnsafeEntryName(name, std::strlen(name))) << name;
        EXPECT_FALSE(IsUnsafeWide(name)) << name;
    }
}

TEST(VolumeLabel, DiskNumbers) {
    // The prefix must match in exact case, and a digit straight after '#' gives NoDiskLabel.
    // Non-digits before the number are skipped and text after it is ignored.
    const std::pair<const char*, uint16_t> cases[] = {
        {"PKBACK# 001", 1},      {"PKBACK#.12", 12},     {"PKBACK# 002 X", 2}, {"PKBACK#001", NoDiskLabel},
        {"PKBACK# 65535", 0xFFFF}, {"PKBACK# ", NoDiskLabel}, {"pkback# 001", NoDiskLabel}, {"", NoDiskLabel},
        {"PKBACK", NoDiskLabel}, {"PKBACK# x7", 7}};
    for (auto [label, disk] : cases) EXPECT_EQ(ParseVolumeLabelDisk(label), disk) << label;
}

}  // namespace
