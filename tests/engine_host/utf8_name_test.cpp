// Names marked as UTF-8: strict decoding to UTF-16, and the rules on the UTF-16 name.
#include <gtest/gtest.h>
#include <zlib.h>
#include <string>
#include "engine/entry_name.h"
#include "engine/utf8_name.h"

namespace {

// The UTF-16 units of a name, or "invalid".
std::u16string Decoded(const std::string& utf8) {
    wchar_t units[64];
    const int count = DecodeUtf8Name(utf8.data(), utf8.size(), units, 64);
    if (count < 0) return u"invalid";
    return std::u16string(units, units + count);
}

TEST(Utf8Name, DecodesToUtf16) {
    const std::pair<const char*, std::u16string> cases[] = {
        {"plain.txt", u"plain.txt"},
        {"\xC3\x9C" "bersicht.pdf", u"\u00DCbersicht.pdf"},
        {"\xE6\x97\xA5\xE6\x9C\xAC/\xE8\xAA\x9E", u"\u65E5\u672C/\u8A9E"},
        {"\xF0\x9D\x84\x9E", u"\xD834\xDD1E"},  // U+1D11E, a surrogate pair
        {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},  // U+10FFFF, the last code point
        {"\xEF\xBC\x8F\xEF\xBC\xBC\xEF\xBC\x8E", u"\uFF0F\uFF3C\uFF0E"},
        {"", u""},
    };
    for (const auto& [utf8, utf16] : cases) EXPECT_EQ(Decoded(utf8), utf16) << utf8;
}

// Nothing but the shortest form of a scalar value passes: no name is written under a guess.
TEST(Utf8Name, RefusesAllButStrictUtf8) {
    const char* const invalid[] = {
        "\xC0\xAF",          "\xC1\xBF",         "\xE0\x80\xAF", "\xF0\x80\x80\xAF",  // overlong forms of '/' and more
        "\xED\xA0\x80",      "\xED\xBF\xBF",     // surrogates
        "\xF4\x90\x80\x80",  "\xF5\x80\x80\x80", "\xFF",         // past U+10FFFF, bytes never used
        "\x80" "a",          "a\xBF",            // a continuation byte alone
        "\xE4\xB8",          "\xC3" "A",         "\xF0\x9D\x84", // cut short, a missing continuation
    };
    for (const char* name : invalid) EXPECT_EQ(Decoded(name), u"invalid") << name;
}

// The count is of the whole name, so a name longer than the buffer is seen as such; nothing is
// written past the capacity.
TEST(Utf8Name, CountsPastTheCapacity) {
    wchar_t units[4] = {0, 0, 0, L'#'};
    EXPECT_EQ(DecodeUtf8Name("abc\xF0\x9D\x84\x9E", 7, units, 3), 5);
    EXPECT_EQ(units[3], L'#');
    EXPECT_EQ(DecodeUtf8Name("\xC3\x9C", 2, nullptr, 0), 1);
}

bool IsUnsafeUtf8(const std::string& utf8) {
    wchar_t units[64];
    const int count = DecodeUtf8Name(utf8.data(), utf8.size(), units, 64);
    return IsUnsafeEntryName(units, static_cast<size_t>(count));
}

// For the wide calls, look-alikes of '/', '\' and '.' are ordinary characters; the superscript
// digits make device names, as Windows reads them.
TEST(Utf8Name, LookAlikesAndDevicesInUtf16) {
    const char* const safe[] = {
        "a\xEF\xBC\x8F" "b.txt",            // U+FF0F fullwidth solidus
        "a\xEF\xBC\xBC" "b.txt",            // U+FF3C fullwidth reverse solidus
        "\xEF\xBC\x8E\xEF\xBC\x8E",         // U+FF0E U+FF0E, fullwidth full stops
        "\xEF\xBC\x8E\xEF\xBC\x8E/x.txt",
        "a\xE2\x88\x95" "b",                // U+2215 division slash
        "a\xE2\x81\x84" "b",                // U+2044 fraction slash
        "COM\xE2\x81\xB4",                  // superscript 4 names no device
        "\xEF\xBC\xA3\xEF\xBC\xAF\xEF\xBC\xAE",  // fullwidth CON
    };
    for (const char* name : safe) EXPECT_FALSE(IsUnsafeUtf8(name)) << name;
    const char* const unsafe[] = {"COM\xC2\xB9", "lpt\xC2\xB2.txt", "sub/Com\xC2\xB3", "\xC3\x9C/../../x",
                                  "\xE6\x97\xA5:stream", "\xE6\x97\xA5/. ./x"};
    for (const char* name : unsafe) EXPECT_TRUE(IsUnsafeUtf8(name)) << name;
}

// The name is the one ZIP tools list: with bit 11 the header's, whatever a Unicode Path field
// says; without it a field whose CRC is the header name's, else the header's.
TEST(Utf8Name, ChoosesTheNameZipToolsList) {
    auto field = [](const std::string& header, const std::string& name, uint32_t crcFlip) {
        const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(header.data()),
                                                         static_cast<uInt>(header.size()))) ^ crcFlip;
        std::string bytes = {'\x75', '\x70', static_cast<char>(5 + name.size()), 0, 1};
        for (int i = 0; i < 4; i++) bytes += static_cast<char>(crc >> (8 * i));
        return bytes + name;
    };
    const struct {
        uint16_t Flags;
        std::string Extra;
        std::string Name;
        bool Utf8, FromUnicodePath;
    } cases[] = {
        {0, "", "a.txt", false, false},
        {0x800, "", "a.txt", true, false},
        {0, field("a.txt", "b.txt", 0), "b.txt", true, true},
        {0x800, field("a.txt", "b.txt", 0), "a.txt", true, false},
        {0, field("a.txt", "b.txt", 1), "a.txt", false, false},
        {0, std::string("UT\x01\x00\x01", 5) + field("a.txt", "\xC3\xA9.txt", 0), "\xC3\xA9.txt", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.Flags << ", extra of " << c.Extra.size() << " bytes");
        const EntryNameChoice choice =
            ChooseEntryName("a.txt", 5, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>("a.txt"), 5)),
                            c.Flags, reinterpret_cast<const unsigned char*>(c.Extra.data()),
                            static_cast<unsigned>(c.Extra.size()));
        EXPECT_EQ(std::string(choice.Text, choice.Length), c.Name);
        EXPECT_EQ(choice.Utf8, c.Utf8);
        EXPECT_EQ(choice.FromUnicodePath, c.FromUnicodePath);
    }
}

}  // namespace
