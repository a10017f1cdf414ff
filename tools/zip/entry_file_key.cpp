// Entry names read as Windows reads file names: separators, trailing dots and blanks, letter case.
#include "tools/zip/entry_file_key.h"
#include "engine/double_byte.h"
#ifdef _WIN32
#include <windows.h>
#else
#include <locale.h>
#include <wctype.h>
#endif

namespace {

#ifdef _WIN32
// Without LCMAP_LINGUISTIC_CASING this is the file system's own upper-case mapping.
void FoldCase(std::wstring& units) {
    if (units.empty()) return;
    std::wstring upper(units.size(), L'\0');
    const int length = static_cast<int>(units.size());
    if (LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, units.data(), length, &upper[0], length) == length)
        units = upper;
}
#else
// C.UTF-8 holds Unicode's simple case mappings; a system without it folds ASCII letters only.
void FoldCase(std::wstring& units) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    for (wchar_t& unit : units) {
        const wint_t upper = utf8 ? towupper_l(static_cast<wint_t>(unit), utf8) : UpperAscii(unit);
        // Windows folds each UTF-16 unit alone: surrogates stay as they are.
        if (upper <= 0xFFFF && (unit < 0xD800 || unit > 0xDFFF)) unit = static_cast<wchar_t>(upper);
    }
}
#endif

}  // namespace

EntryFile EntryFileOf(const EntryNameChoice& name) {
    std::wstring text(name.Length, L'\0');
    const int count = name.Utf8 ? DecodeUtf8Name(name.Text, name.Length, &text[0], text.size()) : -1;
    bool pastAscii = false;
    if (count >= 0) {
        text.resize(static_cast<size_t>(count));
        FoldCase(text);
        for (wchar_t& unit : text)
            if (unit == L'\\') unit = L'/';
    } else {
        for (unsigned i = 0; i < name.Length;) {
            const unsigned length = CharacterLength(name.Text, i, name.Length, AnyHighByteMayLead);
            // A double-byte character's bytes stay as they are: its second may be a backslash or letter.
            for (unsigned end = i + length; i < end; i++) {
                const auto byte = static_cast<unsigned char>(name.Text[i]);
                pastAscii = pastAscii || byte >= 0x80;
                text[i] = length == 2 ? byte : byte == '\\' ? L'/' : UpperAscii(static_cast<wchar_t>(byte));
            }
        }
    }

    EntryFile file{std::wstring(1, pastAscii ? L'N' : L'W'), !text.empty() && text.back() == L'/'};
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(L'/', at);
        if (end == std::wstring::npos) end = text.size();
        size_t kept = end;
        while (kept > at && (text[kept - 1] == L'.' || text[kept - 1] == L' ')) kept--;
        // Empty components, the leading separator's among them, name no folder of their own.
        if (kept > at) file.Key.append(1, L'/').append(text, at, kept - at);
        at = end + 1;
    }
    return file;
}
