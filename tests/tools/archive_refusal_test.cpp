// Archives the stub could not extract are refused with a message naming the entry at fault.
#include <gtest/gtest.h>
#include <zlib.h>
#include <functional>
#include "tests/tools/tools_test_support.h"
#include "tests/tools/zip_maker.h"
#include "tools/output/image_builder.h"

namespace {

using namespace std::string_literals;

// One row of the refusal or acceptance table: a label, the whole archive's bytes, and the text the
// build's error must contain.
struct ArchiveCase {
    // Passed to SCOPED_TRACE, so a failing expectation reports which case it came from.
    std::string What;
    // The complete archive handed to BuildImage as the zip argument, with any damage already
    // applied.
    Bytes Zip;
    std::string Expected;  // part of the error text; empty: the archive is accepted
};

// Two entries, so that refusals must name the second rather than stop at the first.
MadeZip Pair(MadeEntry second) { return MakeZip({MadeEntry{"first.txt"}, std::move(second)}); }

// Builds the two-entry archive, then lets damage edit its bytes in place using the header offsets
// MadeZip recorded: Local and Central hold each entry's header offsets, and End holds the end
// record's offset. Edits overwrite fields or append at the very end. Inserting bytes before a
// recorded offset would leave the later offsets pointing at the wrong bytes.
Bytes Damaged(MadeEntry second, const std::function<void(MadeZip&)>& damage) {
    MadeZip zip = Pair(std::move(second));
    damage(zip);
    return zip.Data;
}

// A folder holding a deflate stream of nothing, then after.
Bytes FolderOfNothing(const std::string& after = "") { return Pair({"folder/", DeflatedNothing() + after, 8}).Data; }

// Puts a ZIP64 end-of-central-directory locator right before an otherwise valid end record. The
// end record's directory offset is left unchanged. The case still expects the ZIP64 refusal, not a
// complaint that the directory ends in the wrong place.
Bytes WithLocator() {
    MadeZip zip = Pair(MadeEntry{"second.txt"});
    Bytes locator;
    AppendU32(locator, 0x07064b50);
    // The locator is 20 bytes long: the 4-byte signature written above, then 16 zero bytes from
    // the resize.
    locator.resize(20, 0);
    // Inserting at End moves the end record 20 bytes later. After this line zip.End is stale, but
    // only the data is returned.
    zip.Data.insert(zip.Data.begin() + static_cast<long>(zip.End), locator.begin(), locator.end());
    return zip.Data;
}

// An entry whose name is marked as UTF-8.
MadeEntry Utf8Entry(const std::string& name) { return {name, "data", 0, 0x800}; }

// An entry whose Unicode Path field, in both headers, gives utf8.
MadeEntry WithUnicodePath(const std::string& name, const std::string& utf8, bool wrongCrc = false) {
    // The same field goes into both headers, so the two headers agree. With wrongCrc, the field's
    // check value does not match name, and the accepted cases expect such a field to be ignored
    // rather than refused.
    const Bytes field = UnicodePathField(name, utf8, wrongCrc);
    // The fields are in order: name, data, method (0 stored), flags, local extra, central extra.
    return {name, "data", 0, 0, field, field};
}

// Flips a bit of the second entry's CRC in both headers.
void FlipCrc(MadeZip& z) {
    // The local header's CRC-32 sits 14 bytes in, and the central header's sits 16 bytes in.
    // Flipping both keeps the headers agreeing, so the only fault left is the mismatch between the
    // data and its CRC.
    z.Data[z.Local[1] + 14] ^= 1;
    z.Data[z.Central[1] + 16] ^= 1;
}

// Shared prefix of every header-disagreement message; each case below appends the field in
// dispute.
const std::string Disagree = "local and central headers disagree on ";

// Lists size as the second entry's uncompressed size in both headers; its CRC stays that of
// all its data, as a forger's would.
std::function<void(MadeZip&)> ListedSize(uint32_t size) {
    // Both headers keep the same value, so the headers agree with each other. Compressed sizes
    // (local +18, central +20) are untouched, so a stored entry still spans its real data. For
    // example, 107 bytes stored with 29 listed gives "107 bytes of data for the 29 listed".
    return [size](MadeZip& z) {
        // The local header's uncompressed size is at offset 22.
        PutU32(&z.Data[z.Local[1] + 22], size);
        // The central header's uncompressed size is at offset 24.
        PutU32(&z.Data[z.Central[1] + 24], size);
    };
}

// A fixed block whose first code is a match of 3 from distance 1: it reaches before the stream.
const std::string MatchBeforeTheStream("\x03\x02\x00", 3);

// Each case carries one defect, usually in the second entry or in the end record, so the error
// must name the entry at fault. Loops after the literal table add families of unsafe names, names
// Windows would merge, and Unicode Path field limits.
std::vector<ArchiveCase> RefusedArchives() {
    // 201 bytes is one past the 200-byte name that AcceptedArchives expects to pass.
    const std::string longName(201, 'n');
    std::vector<ArchiveCase> cases = {
        {"method 12", Pair({"packed.bin", "data", 12}).Data, "entry \"packed.bin\": compression method 12"},
        {"201-byte name", Pair({longName}).Data, "entry \"" + longName + "\": name is 201 bytes long"},
        {"empty name", Pair({""}).Data, "central directory entry 2: empty name"},
        {"strong encryption", Pair({"locked.bin", "data", 0, 0x41}).Data, "entry \"locked.bin\": strong encryption"},
        {"ZIP64 sizes", Damaged({"big.bin"}, [](MadeZip& z) { PutU32(&z.Data[z.Central[1] + 20], 0xFFFFFFFF); }),
         "entry \"big.bin\": ZIP64"},
        {"ZIP64 local offset", Damaged({"big.bin"}, [](MadeZip& z) { PutU32(&z.Data[z.Central[1] + 42], 0xFFFFFFFF); }),
         "entry \"big.bin\": ZIP64"},
        {"ZIP64 extra, local", Pair({"big.bin", "data", 0, 0, ExtraField(1, 16), {}}).Data, "entry \"big.bin\": ZIP64"},
        {"ZIP64 extra, central", Pair({"big.bin", "data", 0, 0, {}, ExtraField(1, 8)}).Data,
         "entry \"big.bin\": ZIP64"},
        {"ZIP64 entry count", Damaged({"second.txt"}, [](MadeZip& z) { PutU16(&z.Data[z.End + 10], 0xFFFF); }),
         "ZIP64 archive"},
        {"ZIP64 locator", WithLocator(), "ZIP64 archive"},
        {"end record on disk 1", Damaged({"second.txt"}, [](MadeZip& z) { PutU16(&z.Data[z.End + 4], 1); }),
         "multi-disk archive"},
        {"directory on disk 1", Damaged({"second.txt"}, [](MadeZip& z) { PutU16(&z.Data[z.End + 6], 1); }),
         "multi-disk archive"},
        {"entry on disk 2", Damaged({"second.txt"}, [](MadeZip& z) { PutU16(&z.Data[z.Central[1] + 34], 1); }),
         "entry \"second.txt\": lies on another disk"},
        {"cut short", Damaged({"second.txt"}, [](MadeZip& z) { z.Data.resize(z.Data.size() - 5); }),
         "no end of central directory record"},
        {"not an archive", Bytes{'h', 'e', 'l', 'l', 'o'}, "no end of central directory record"},
        {"an end record in the comment", Damaged({"second.txt"}, [](MadeZip& z) {
             // The comment's middle four bytes are 'P', 'K', 5, 6, an end record's signature,
             // wrapped in other bytes.
             const Bytes comment = {'a', 'P', 'K', 5, 6, 'b'};
             // The comment length sits 20 bytes into the end record. Setting it to 6 keeps the
             // record reaching exactly to the file's end once the bytes are appended.
             PutU16(&z.Data[z.End + 20], static_cast<uint16_t>(comment.size()));
             z.Data.insert(z.Data.end(), comment.begin(), comment.end());
         }),
         "the archive's comment holds an end record's signature"},
        {"local signature", Damaged({"second.txt"}, [](MadeZip& z) { z.Data[z.Local[1] + 2] = 'X'; }),
         "entry \"second.txt\": no local header at offset"},
        {"local offset outside",
         Damaged({"second.txt"}, [](MadeZip& z) { PutU32(&z.Data[z.Central[1] + 42], 0x7FFFFFF0); }),
         "entry \"second.txt\": no local header at offset 2147483632"},
        {"local name", Damaged({"second.txt"}, [](MadeZip& z) { z.Data[z.Local[1] + 30] = 'S'; }),
         "entry \"second.txt\": the local header holds another name"},
        {"local method", Damaged({"second.txt"}, [](MadeZip& z) { PutU16(&z.Data[z.Local[1] + 8], 8); }),
         "entry \"second.txt\": local and central headers disagree on method or encryption"},
        {"local encryption", Damaged({"second.txt"}, [](MadeZip& z) { PutU16(&z.Data[z.Local[1] + 6], 1); }),
         "entry \"second.txt\": local and central headers disagree on method or encryption"},
        {"local CRC", Damaged({"second.txt"}, [](MadeZip& z) { z.Data[z.Local[1] + 14] ^= 1; }),
         "entry \"second.txt\": local and central headers disagree on CRC or sizes"},
        {"local size beside a descriptor",
         Damaged({"second.txt", "data", 0, 8}, [](MadeZip& z) { PutU32(&z.Data[z.Local[1] + 18], 3); }),
         "entry \"second.txt\": local and central headers disagree on CRC or sizes"},
        {"data past the directory",
         Damaged({"second.txt"},
                 [](MadeZip& z) {
                     // Local compressed size set to 1000, far more than the bytes left before the
                     // central directory.
                     PutU32(&z.Data[z.Local[1] + 18], 1000);
                     // The central compressed size gets the same 1000, so the headers agree and
                     // only the data's extent is at fault.
                     PutU32(&z.Data[z.Central[1] + 20], 1000);
                 }),
         "entry \"second.txt\": data runs into the central directory"},
        {"directory offset",
         Damaged({"second.txt"}, [](MadeZip& z) { PutU32(&z.Data[z.End + 16], GetU32(&z.Data[z.End + 16]) - 1); }),
         "the central directory does not end where the end record begins"},
        {"entry count",
         Damaged({"second.txt"},
                 [](MadeZip& z) {
                     // Both entry counts in the end record say 1 while the directory still holds
                     // two entries.
                     PutU16(&z.Data[z.End + 8], 1);
                     // The total count at End+10 must match too. Otherwise the refusal could come
                     // from the two counts differing rather than from the directory holding an
                     // extra entry.
                     PutU16(&z.Data[z.End + 10], 1);
                 }),
         "holds more than the 1 entries"},
        {"central signature", Damaged({"second.txt"}, [](MadeZip& z) { z.Data[z.Central[1] + 3] = 9; }),
         "central directory entry 2: no central header"},
        {"folder with data", Pair({"docs/", "data"}).Data, "entry \"docs/\": a folder entry with 4 bytes of data"},
        {"backslash folder with data", Pair({"docs\\", "x"}).Data,
         "entry \"docs\\\": a folder entry with 1 bytes of data"},
        // Walked from its first byte, the name ends in one character and then a backslash.
        {"double-byte folder with data", Pair({"\x81\x81\\", "x"}).Data,
         "entry \"\x81\x81\\\": a folder entry with 1 bytes of data"},
        {"encrypted folder with its header", Pair({"locked/", std::string(12, 'h'), 0, 1}).Data,
         "entry \"locked/\": a folder entry with 12 bytes of data"},
        {"deflate stream ending early", Pair({"early.txt", RawDeflate("listed text") + "PK\3\4hidden", 8, 0, {}, {}, "listed text"}).Data,
         "entry \"early.txt\": its deflate stream ends 10 bytes before the end of its data"},
        {"deflate stream running past its data", Pair({"cut.txt", RawDeflate(std::string(300, 'c')).substr(0, 3), 8, 0, {}, {}, std::string(300, 'c')})
             .Data,
         "entry \"cut.txt\": its deflate stream does not end within its data"},
        {"deflate data damaged", Pair({"bad.txt", "\xff\xff\xff\xff", 8}).Data, "entry \"bad.txt\": damaged deflate data"},
        {"folder with deflated data", Pair(Deflated("docs/", "x")).Data,
         "entry \"docs/\": a folder entry with 3 bytes of data"},
        {"folder whose stream of nothing ends early", FolderOfNothing("PK\3\4"),
         "entry \"folder/\": its deflate stream ends 4 bytes before the end of its data"},
        {"local descriptor bit", Damaged({"second.txt"}, [](MadeZip& z) { PutU16(&z.Data[z.Local[1] + 6], 8); }),
         "entry \"second.txt\": " + Disagree + "whether a data descriptor follows (damaged archive)"},
        {"central descriptor bit", Damaged({"second.txt"}, [](MadeZip& z) { PutU16(&z.Data[z.Central[1] + 8], 8); }),
         "entry \"second.txt\": " + Disagree + "whether a data descriptor follows (damaged archive)"},
        {"local UTF-8 bit", Damaged({"second.txt"}, [](MadeZip& z) { PutU16(&z.Data[z.Local[1] + 6], 0x800); }),
         "entry \"second.txt\": " + Disagree + "whether the name is UTF-8 (damaged archive)"},
        {"central UTF-8 bit", Damaged({"second.txt"}, [](MadeZip& z) { PutU16(&z.Data[z.Central[1] + 8], 0x800); }),
         "entry \"second.txt\": " + Disagree + "whether the name is UTF-8 (damaged archive)"},
        {"Unicode Path field in the local header only",
         Pair({"Ubersicht.pdf", "data", 0, 0, UnicodePathField("Ubersicht.pdf", "\xC3\x9C" "bersicht.pdf"), {}}).Data,
         "entry \"Ubersicht.pdf\": " + Disagree + "the name to unzip it under (damaged archive)"},
        {"Unicode Path field in the central header only",
         Pair({"Ubersicht.pdf", "data", 0, 0, {}, UnicodePathField("Ubersicht.pdf", "\xC3\x9C" "bersicht.pdf")}).Data,
         "entry \"Ubersicht.pdf\": " + Disagree + "the name to unzip it under (damaged archive)"},
        {"Unicode Path fields giving other names",
         Pair({"Ubersicht.pdf", "data", 0, 0, UnicodePathField("Ubersicht.pdf", "\xC3\x9C" "bersicht.pdf"),
               UnicodePathField("Ubersicht.pdf", "\xC3\x9C" "bersicht.exe")})
             .Data,
         "entry \"Ubersicht.pdf\": " + Disagree + "the name to unzip it under (damaged archive)"},
        {"the local header alone taking the same bytes as UTF-8",
         Pair({"same.txt", "data", 0, 0, UnicodePathField("same.txt", "same.txt"), {}}).Data,
         "entry \"same.txt\": " + Disagree + "the name to unzip it under (damaged archive)"},
        {"stored data not matching its CRC", Damaged({"second.txt"}, FlipCrc),
         "entry \"second.txt\": its data does not match the CRC-32 in its central header (damaged archive)"},
        {"deflated data not matching its CRC", Damaged(Deflated("packed.txt", "listed text"), FlipCrc),
         "entry \"packed.txt\": its data does not match the CRC-32 in its central header (damaged archive)"},
        {"described data not matching its CRC",
         Damaged({"second.txt", "data", 0, 8}, [](MadeZip& z) { z.Data[z.Central[1] + 16] ^= 1; }),
         "entry \"second.txt\": its data does not match the CRC-32 in its central header (damaged archive)"},
        // Every ZIP tool writes the listed size: data that makes more or less is damage.
        {"stored data longer than listed", Damaged({"run.bat", std::string(107, 'x')}, ListedSize(29)),
         "entry \"run.bat\": stored with 107 bytes of data for the 29 listed (damaged archive)"},
        {"stored data shorter than listed", Damaged({"run.bat", std::string(29, 'x')}, ListedSize(107)),
         "entry \"run.bat\": stored with 29 bytes of data for the 107 listed (damaged archive)"},
        {"deflated data making more than listed",
         Damaged(Deflated("run.bat", std::string(107, 'y')), ListedSize(29)),
         "entry \"run.bat\": its data makes more bytes than the 29 listed for it (damaged archive)"},
        {"deflated data making fewer than listed",
         Damaged(Deflated("run.bat", std::string(107, 'y')), ListedSize(110)),
         "entry \"run.bat\": its data makes fewer bytes than the 110 listed for it (damaged archive)"},
        {"encrypted stored data as long as listed, with no room for its encryption header",
         Pair({"locked.bin", std::string(32, 'x'), 0, 1}).Data,
         "entry \"locked.bin\": stored with 32 bytes of data for the 32 listed and its encryption header"},
        {"no deflated data for the bytes listed", Damaged({"empty.txt", "", 8}, ListedSize(5)),
         "entry \"empty.txt\": no data for the 5 bytes listed for it (damaged archive)"},
        {"a match reaching before its stream", Pair({"far.txt", MatchBeforeTheStream, 8, 0, {}, {}, "aaa"}).Data,
         "entry \"far.txt\": damaged deflate data"},
        // As UTF-8 in its header, the one name every tool lists, the name is over the stub's limit.
        {"a Unicode Path name too long for the header",
         Pair(WithUnicodePath("long.txt", [] {
             // The name is built as 101 copies of the two-byte 'é': 202 bytes but only 101
             // characters.
             std::string name;
             // 101 characters pass the 200-character limit, and 202 bytes pass the 600-byte field
             // limit. Written as the header's UTF-8 name, though, the 202 bytes exceed the
             // 200-byte name limit.
             for (int i = 0; i < 101; i++) name += "\xC3\xA9";
             return name;
         }())).Data,
         "entry \"long.txt\": its Unicode Path field's name, which ZIP tools do not all list, written as its "
         "header's UTF-8 name, which they all list, is 202 bytes long; the stub takes at most 200"},
        {"central entry too long",
         Damaged({"second.txt"}, [](MadeZip& z) { PutU16(&z.Data[z.Central[1] + 30], 200); }),
         "central directory entry 2: runs past the central directory"},
    };
    // Each name here must be refused as unsafe in a plain, non-UTF-8 name. They include
    // parent-directory steps, drive and stream colons, UNC and doubled-slash roots, and device
    // names with or without extensions or trailing spaces. The last two use single bytes past
    // ASCII after COM and LPT.
    for (const char* name : {"../x", "a/../../x", "C:x", "\\\\srv\\s\\x", "a:b", "..\\x", ".. /x", "/../x", "a/.../b",
                             "//x", "CON", "nul.txt", "sub/COM1", "aux", "LPT1.log", "CONIN$", "con .txt", "prn/x",
                             "COM\xB9.txt", "sub/LPT\xB2"})
        cases.push_back(
            {std::string("unsafe ") + name, Pair({name}).Data, std::string("entry \"") + name + "\": unsafe name"});
    // The name is shown whole, its NUL and control bytes escaped.
    cases.push_back({"NUL inside", Pair({"a\0b.txt"s}).Data, "entry \"a\\x00b.txt\": unsafe name"});
    // The s suffix keeps the embedded NUL. Built from a plain char pointer, the string would stop
    // at the NUL and become empty or shortened.
    cases.push_back({"NUL first", Pair({"\0abc"s}).Data, "entry \"\\x00abc\": unsafe name"});
    // The empty data makes this a folder with nothing in it. The refusal must therefore come from
    // the NUL, not from the folder-with-data rule.
    cases.push_back({"NUL before a separator", Pair({"a\0/"s, ""}).Data, "entry \"a\\x00/\": unsafe name"});
    // Marked as UTF-8: an overlong '/', a surrogate, a stray byte, past U+10FFFF, cut short.
    for (const char* name : {"a\xC0\xAF" "b", "\xED\xA0\x80.txt", "\xFF.txt", "\xF4\x90\x80\x80", "abc\xE4\xB8"})
        cases.push_back({"not UTF-8", Pair(Utf8Entry(name)).Data, "but its name is not valid UTF-8"});
    // The header name "safe.txt" is harmless, so each refusal must come from checking the name
    // inside the Unicode Path field itself.
    for (const char* utf8 : {"../evil.txt", "CON", "a/\xEF\xBC\x8F/../../x", "C:\\x"})
        cases.push_back({std::string("Unicode Path ") + utf8, Pair(WithUnicodePath("safe.txt", utf8)).Data,
                         "entry \"safe.txt\": unsafe name in its Unicode Path field"});
    // "\xC0\xAF" is an overlong two-byte sequence, which UTF-8 forbids.
    cases.push_back({"Unicode Path not UTF-8", Pair(WithUnicodePath("safe.txt", "\xC0\xAF")).Data,
                     "entry \"safe.txt\": its Unicode Path field is not valid UTF-8"});
    // Windows takes the superscript digits for COM and LPT devices' numbers.
    cases.push_back({"a device with a superscript digit", Pair(Utf8Entry("COM\xC2\xB9.txt")).Data,
                     "unsafe name marked as UTF-8"});
    // 201 ASCII bytes make 201 characters, one over the character limit and well under the
    // 600-byte limit.
    cases.push_back({"Unicode Path over 200 characters", Pair(WithUnicodePath("long.txt", std::string(201, 'u'))).Data,
                     "entry \"long.txt\": its Unicode Path field's name is 201 characters long; the stub takes at "
                     "most 200"});
    // Names Windows stores as one file; the refusal names both entries.
    const std::pair<MadeEntry, MadeEntry> sharing[] = {
        {{"report.txt"}, {"report.txt."}},
        {Utf8Entry("\xC3\x89t\xC3\xA9.txt"), Utf8Entry("\xC3\xA9t\xC3\xA9.txt")},  // Été, été
        {Utf8Entry("\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB\\x"), Utf8Entry("\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB/x")},  // Файл, файл
        {{"A/x.txt"}, {"a/X.TXT"}},
        {{"dir /f"}, {"dir/f"}},
        {{"a\\b.txt"}, {"/a/b.txt"}},
        {{"docs/", ""}, {"DOCS"}},
        {{"a.txt"}, Utf8Entry("A.TXT")},
        {{"\x81\x81" "a.txt"}, {"\x81\x81" "A.TXT"}},
        {WithUnicodePath("Ubersicht.pdf", "\xC3\x9C" "bersicht.pdf"), Utf8Entry("\xC3\xBC" "bersicht.pdf")},
    };
    // MakeZip is used directly, so the pair are the only two entries. The message names the later
    // entry and refers back to the earlier one.
    for (const auto& [first, second] : sharing)
        cases.push_back({"one file for " + first.Name + " and " + second.Name, MakeZip({first, second}).Data,
                         "entry \"" + second.Name + "\": lands on the same file on Windows as entry \"" + first.Name +
                             "\""});
    // 601 ASCII bytes are also 601 characters, over the 200-character limit. Even so, the expected
    // text is the byte limit's message, so that message must be the one reported when both limits
    // are passed.
    cases.push_back({"Unicode Path over 600 bytes",
                     Pair(WithUnicodePath("long.txt", std::string(601, 'u'))).Data,
                     "entry \"long.txt\": its Unicode Path field's name is 601 bytes long; the stub takes at most 600"});
    // The table is rebuilt on each call, and each archive is made afresh.
    return cases;
}

// Each case sits at a limit the refusals step just past, or is a common form that must not be
// caught by them. Expected is empty and is not read by the acceptance test.
std::vector<ArchiveCase> AcceptedArchives() {
    return {
        {"200-byte name", Pair({std::string(200, 'n')}).Data, ""},
        {"sizes only in the descriptor", Pair({"second.txt", "data", 0, 8}).Data, ""},
        {"uncompressed size in the local header beside a descriptor",
         Damaged({"second.txt", "data", 0, 8}, [](MadeZip& z) { PutU32(&z.Data[z.Local[1] + 22], 4); }), ""},
        {"folders and backslashes",
         MakeZip({{"a/b/", ""}, {"a\\b\\c.txt"}, {"/rooted-once.txt"}, {"x..y/.z"}}).Data, ""},
        {"no entries", MakeZip({}).Data, ""},
        {"empty folders, one flagged encrypted", MakeZip({{"a/", ""}, {"b\\", ""}, {"locked/", "", 0, 1}}).Data, ""},
        {"a deflated entry", Pair(Deflated("packed.txt", std::string(5000, 'p'))).Data, ""},
        {"deflated entry of no bytes", Pair({"empty.txt", "", 8}).Data, ""},
        {"folder holding a deflate stream of nothing", FolderOfNothing(), ""},
        // On code page 932 the last two bytes are one character: the name of a file.
        {"file whose last character ends in a backslash byte", Pair({"\x95\x5c"}).Data, ""},
        {"UTF-8 names: German, Japanese, a character past the first plane, look-alikes of '/' and '.'",
         MakeZip({Utf8Entry("\xC3\x9C" "bersicht.pdf"), Utf8Entry("\xE6\x97\xA5\xE6\x9C\xAC/\xE8\xAA\x9E.txt"),
                  Utf8Entry("\xF0\x9F\x98\x80.txt"), Utf8Entry("a\xEF\xBC\x8F" "b\xEF\xBC\x8E\xEF\xBC\x8E")})
             .Data,
         ""},
        {"a Unicode Path field", Pair(WithUnicodePath("Ubersicht.pdf", "\xC3\x9C" "bersicht.pdf")).Data, ""},
        {"a Unicode Path name of 200 bytes", Pair(WithUnicodePath("long.txt", "\xC3\xA9" + std::string(198, 'e'))).Data,
         ""},
        {"a Unicode Path field whose CRC is not the name's stands aside",
         Pair(WithUnicodePath("x.txt", "../evil.txt", true)).Data, ""},
        {"an encrypted entry, whose data cannot be checked against its CRC",
         Damaged({"locked.bin", std::string(20, 'x'), 0, 1},
                 [](MadeZip& z) {
                     // Both CRCs are flipped, so a CRC check on this entry would refuse it.
                     FlipCrc(z);
                     // 20 bytes stored less the 12-byte encryption header leaves 8. Compare the
                     // refused case listing 32 for 32 bytes stored, which leaves no room for that
                     // header.
                     ListedSize(8)(z);  // its data less the encryption header
                 }),
         ""},
        {"names Windows keeps apart, and one folder twice",
         MakeZip({{"a.txt"}, {"a.txt2"}, {"Dir/", ""}, {"dir\\", ""}, {"a/b.txt"}, {"a/b .txt"}}).Data, ""},
        // On code page 932 these are two katakana whose second bytes differ only in ASCII case.
        {"double-byte names", MakeZip({{"\x83\x41.txt"}, {"\x83\x61.txt"}}).Data, ""},
        // Which character the byte is depends on the user's code page.
        {"a byte past ASCII beside a UTF-8 name", MakeZip({{"\xC9.txt"}, Utf8Entry("\xC3\x89.txt")}).Data, ""},
        {"names near device names",
         MakeZip({{"console.txt"}, {"a.con"}, {"com10"}, {"lpt"}, {"CONIN"}, {"auxiliary/x"}}).Data, ""},
    };
}

// Each test gets a freshly loaded stub and builds every case against it with default settings.
class ArchiveRefusal : public testing::Test {
protected:
    // The assignment happens inside the assertion. An empty stub ends the test before any case is
    // built, so no case can pass or fail against a missing stub.
    void SetUp() override { ASSERT_FALSE((stub_ = LoadTestStub()).empty()); }

    // Only the returned BuildError is examined; the image and summary are built and then
    // discarded.
    BuildError Build(const Bytes& zip) {
        Bytes image;
        ImageSummary summary{};
        // The default SfxSettings keep refusals tied to the archive alone.
        return BuildImage(stub_, zip, SfxSettings{}, image, summary);
    }

    // The stub's bytes, filled in SetUp and reused for every case in one test.
    Bytes stub_;
};

// Every refused case must be blamed on the archive, must contain its expected text, and must fit
// on one line.
TEST_F(ArchiveRefusal, RefusesWhatTheStubCannotExtractAndSaysWhere) {
    // The cases run in one loop, so one failing case does not hide the rest; SCOPED_TRACE labels
    // each failure.
    for (const ArchiveCase& c : RefusedArchives()) {
        SCOPED_TRACE(c.What);
        // A new image is built for each case, so nothing carries over from one case to the next.
        const BuildError error = Build(c.Zip);
        EXPECT_EQ(error.Source, ErrorSource::Archive);
        // Expected is matched as a substring, so it may leave out a prefix, e.g. "holds more than
        // the 1 entries". The full text is printed on failure.
        EXPECT_NE(error.Text.find(c.Expected), std::string::npos) << error.Text;
        // A newline anywhere in the message fails the case.
        EXPECT_EQ(error.Text.find('\n'), std::string::npos) << "one line";
    }
}

// Every accepted case must build with no error at all.
TEST_F(ArchiveRefusal, AcceptsTheLimitsAndTheUsualVariants) {
    for (const ArchiveCase& c : AcceptedArchives()) {
        SCOPED_TRACE(c.What);
        const BuildError error = Build(c.Zip);
        // On failure, the unexpected error's text is printed beside the case's trace label.
        EXPECT_EQ(error.Source, ErrorSource::None) << error.Text;
    }
}

}  // namespace
