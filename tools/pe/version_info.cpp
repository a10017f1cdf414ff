// --version-info items checked and laid out as a version resource (VS_VERSIONINFO).
#include "tools/pe/version_info.h"
#include <algorithm>
#include <cstring>
#include "engine/utf8_name.h"

namespace {

// Only these keys are accepted, and the list also builds the refusal message for an unknown key.
const char* const Keys[] = {"CompanyName",  "FileDescription",  "FileVersion",     "ProductName", "ProductVersion",
                            "LegalCopyright", "OriginalFilename", "InternalName", "Comments"};

// English (United States) in Unicode: the one translation the resource holds.
constexpr uint16_t Language = 0x0409, CodePage = 1200;
constexpr const char* TableKey = "040904B0";

// The fixed part declares every flag bit valid while setting none, a 32-bit NT target, and the
// application file type.
constexpr uint32_t FixedInfoSignature = 0xFEEF04BD, FixedInfoVersion = 0x00010000, FlagsMask = 0x3F,
                   WindowsNt32 = 0x00040004, Application = 1;
constexpr uint16_t FixedInfoSize = 52, BinaryValue = 0, TextValue = 1;
// A block's length is a 16-bit field, so the whole resource, which is the outermost block, cannot
// exceed this.
constexpr size_t MostBytes = 0xFFFF;

// "1", "1.2", "1.2.3" or "1.2.3.4", each number up to 65535; the parts left out are 0.
bool ParseVersion(const std::string& text, std::array<uint16_t, 4>& numbers) {
    numbers = {};
    size_t part = 0, start = 0;
    for (;;) {
        // A missing dot makes find return npos, and min turns that into the end of the text, so
        // the last number is read like the others.
        const size_t end = std::min(text.find('.', start), text.size());
        const std::string digits = text.substr(start, end - start);
        // Five digits at most keeps stoul below 100000, so it cannot throw, and values from 65536
        // upward fail the next check. An empty part, as in "1..2" or "1.", and a fifth number are
        // refused.
        if (part == 4 || digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const unsigned long value = std::stoul(digits);
        if (value > 0xFFFF) return false;
        // "1.2" leaves {1, 2, 0, 0}, because numbers was cleared at the start.
        numbers[part++] = static_cast<uint16_t>(value);
        if (end == text.size()) return true;
        start = end + 1;
    }
}

void Align(Bytes& out) { out.resize(AlignUp(out.size(), 4), 0); }

void AppendText(Bytes& out, const std::u16string& text) {
    for (char16_t unit : text) AppendU16(out, unit);
    AppendU16(out, 0);
}

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::strlen(text)); }

// A block's header and key; its value and children follow, and EndBlock sets its length.
size_t BeginBlock(Bytes& out, const char* key, uint16_t valueLength, uint16_t type) {
    // Aligning before the header makes every block start on a 4-byte boundary, and aligning after
    // the key makes its value start on one too.
    Align(out);
    const size_t start = out.size();
    // The length is written as 0 for now and filled in by EndBlock once the block's value and
    // children are in place.
    AppendU16(out, 0);
    AppendU16(out, valueLength);
    AppendU16(out, type);
    AppendText(out, Ascii(key));
    Align(out);
    return start;
}

// The length covers everything from the block's start, its children included, so EndBlock must run
// after the children's own EndBlock calls.
void EndBlock(Bytes& out, size_t start) { PutU16(&out[start], static_cast<uint16_t>(out.size() - start)); }

void AppendNumbers(Bytes& out, const std::array<uint16_t, 4>& numbers) {
    AppendU32(out, static_cast<uint32_t>(numbers[0]) << 16 | numbers[1]);
    AppendU32(out, static_cast<uint32_t>(numbers[2]) << 16 | numbers[3]);
}

void AppendFixedInfo(Bytes& out, const VersionInfo& info) {
    const std::array<uint16_t, 4> none{};
    // When only one version was given, it serves as both the file and the product number. With
    // neither given, both are zeros.
    const std::array<uint16_t, 4>& file = info.FileNumbers ? *info.FileNumbers : info.ProductNumbers.value_or(none);
    const std::array<uint16_t, 4>& product = info.ProductNumbers ? *info.ProductNumbers : file;
    AppendU32(out, FixedInfoSignature);
    AppendU32(out, FixedInfoVersion);
    AppendNumbers(out, file);
    AppendNumbers(out, product);
    AppendU32(out, FlagsMask);
    AppendU32(out, 0);
    AppendU32(out, WindowsNt32);
    AppendU32(out, Application);
    AppendU32(out, 0);  // subtype
    AppendU32(out, 0);  // date, high and low
    AppendU32(out, 0);
}

}  // namespace

std::string AddVersionItem(const std::string& item, VersionInfo& info) {
    const size_t equals = item.find('=');
    if (equals == std::string::npos) return "--version-info takes KEY=VALUE, not '" + item + "'";
    const std::string key = item.substr(0, equals), value = item.substr(equals + 1);
    bool known = false;
    std::string keys;
    for (const char* k : Keys) {
        known = known || key == k;
        keys += (keys.empty() ? "" : ", ") + std::string(k);
    }
    if (!known) return "--version-info: unknown key '" + key + "'; the keys are " + keys;
    // A key that was already given is refused before its value is parsed.
    for (const auto& given : info.Strings)
        if (given.first == key) return "--version-info " + key + " given twice";
    std::array<uint16_t, 4> numbers{};
    const bool isVersion = key == "FileVersion" || key == "ProductVersion";
    if (isVersion && !ParseVersion(value, numbers))
        return "--version-info " + key + " takes 1 to 4 numbers from 0 to 65535 joined by dots (1.2.3.4), not '" +
               value + "'";
    // The first call only counts the UTF-16 units, and a negative count means the bytes are not
    // valid UTF-8. The second call fills a buffer of exactly that size.
    const int units = DecodeUtf8Name(value.data(), value.size(), nullptr, 0);
    if (units < 0) return "--version-info " + key + " is not valid UTF-8";
    std::vector<wchar_t> wide(static_cast<size_t>(units));
    DecodeUtf8Name(value.data(), value.size(), wide.data(), wide.size());
    info.Strings.push_back({key, std::u16string(wide.begin(), wide.end())});
    if (key == "FileVersion") info.FileNumbers = numbers;
    if (key == "ProductVersion") info.ProductNumbers = numbers;
    // The whole resource is built just to measure it. An item that would push it past MostBytes
    // has its string removed again, which keeps every block length within 16 bits.
    const size_t size = VersionResource(info).size();
    if (size > MostBytes) {
        info.Strings.pop_back();
        return "--version-info texts take " + std::to_string(size) + " bytes; version information holds at most " +
               std::to_string(MostBytes);
    }
    return "";
}

Bytes VersionResource(const VersionInfo& info) {
    Bytes out;
    const size_t root = BeginBlock(out, "VS_VERSION_INFO", FixedInfoSize, BinaryValue);
    AppendFixedInfo(out, info);
    const size_t stringInfo = BeginBlock(out, "StringFileInfo", 0, TextValue);
    const size_t table = BeginBlock(out, TableKey, 0, TextValue);
    for (const auto& [key, value] : info.Strings) {
        // A string's value length counts UTF-16 units, its terminator included.
        const size_t text = BeginBlock(out, key.c_str(), static_cast<uint16_t>(value.size() + 1), TextValue);
        AppendText(out, value);
        EndBlock(out, text);
    }
    EndBlock(out, table);
    EndBlock(out, stringInfo);
    const size_t varInfo = BeginBlock(out, "VarFileInfo", 0, TextValue);
    const size_t translation = BeginBlock(out, "Translation", 4, BinaryValue);
    AppendU16(out, Language);
    AppendU16(out, CodePage);
    EndBlock(out, translation);
    EndBlock(out, varInfo);
    EndBlock(out, root);
    return out;
}
