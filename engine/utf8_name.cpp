// Strict UTF-8 to UTF-16 for entry names, and the Unicode Path field's check.
#include "engine/utf8_name.h"

int DecodeUtf8Name(const char* name, size_t length, wchar_t* out, size_t capacity) {
    const auto* p = reinterpret_cast<const unsigned char*>(name);
    const unsigned char* const end = p + length;
    size_t units = 0;
    while (p < end) {
        const unsigned lead = *p++;
        unsigned more = 0, point = lead, least = 0;
        if (lead < 0x80) {
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1, point = lead & 0x1F, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2, point = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3, point = lead & 0x07, least = 0x10000;
        } else {
            return -1;  // a continuation byte first, an overlong two-byte lead, or past U+10FFFF
        }
        if (static_cast<size_t>(end - p) < more) return -1;
        for (; more; more--, p++) {
            if ((*p & 0xC0) != 0x80) return -1;
            point = point << 6 | (*p & 0x3F);
        }
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return -1;
        if (point >= 0x10000) {
            point -= 0x10000;
            if (out && units < capacity) out[units] = static_cast<wchar_t>(0xD800 | point >> 10);
            units++;
            point = 0xDC00 | (point & 0x3FF);
        }
        if (out && units < capacity) out[units] = static_cast<wchar_t>(point);
        units++;
    }
    return static_cast<int>(units);
}

bool UnicodePathMatches(const unsigned char* body, uint32_t headerNameCrc) {
    const uint32_t crc = body[1] | body[2] << 8 | body[3] << 16 | static_cast<uint32_t>(body[4]) << 24;
    return body[0] == 1 && crc == headerNameCrc;
}

EntryNameChoice ChooseEntryName(const char* name, unsigned nameLength, uint32_t nameCrc, uint16_t flags,
                                const unsigned char* extra, unsigned extraLength) {
    EntryNameChoice choice{name, nameLength, (flags & FlagUtf8Name) != 0, false};
    // A name marked as UTF-8 is the name, whatever a field says: ZIP tools list it so.
    if (choice.Utf8) return choice;
    for (unsigned at = 0; at + 4 <= extraLength;) {
        const unsigned id = extra[at] | extra[at + 1] << 8, size = extra[at + 2] | extra[at + 3] << 8;
        if (size > extraLength - at - 4) break;
        const unsigned char* body = extra + at + 4;
        if (id == UnicodePathExtraId && size >= UnicodePathHeaderSize) {
            if (UnicodePathMatches(body, nameCrc)) {
                choice.Text = reinterpret_cast<const char*>(body + UnicodePathHeaderSize);
                choice.Length = size - UnicodePathHeaderSize;
                choice.Utf8 = choice.FromUnicodePath = true;
            }
            break;
        }
        at += 4 + size;
    }
    return choice;
}
