// Archives with an entry hidden in another's data, for the engine's and the program's tests.
#include "tests/engine_support/crafted_archives.h"
#include <zlib.h>
#include <algorithm>
#include "tests/support/test_data.h"

namespace {

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes HiddenArchive() { return MakeZip({{"hidden.txt", Text("not in any listing"), 0}}); }

// Where MakeZip put the central directory: it writes no comment.
size_t CentralOffset(const Bytes& zip) { return GetLe32(zip, zip.size() - 22 + 16); }

// "readme.txt" first, then the given entry, with its central header dropped.
Bytes WithLocalOnlyEntry(const CraftedEntry& hidden) {
    const CraftedEntry readme{"readme.txt", Text("readme"), 0};
    Bytes zip = MakeZip({readme, hidden});
    const size_t central = CentralOffset(zip), first = 46 + readme.Name.size();
    const size_t second = 46 + hidden.Name.size() + hidden.Extra.size();
    zip.erase(zip.begin() + static_cast<long>(central + first), zip.begin() + static_cast<long>(central + first + second));
    const size_t end = zip.size() - 22;
    PutLe16(zip, end + 8, 1);
    PutLe16(zip, end + 10, 1);
    PutLe32(zip, end + 12, static_cast<uint32_t>(first));
    return zip;
}

// A Unicode Path field for name over the header's name, whose CRC it carries.
Bytes UnicodePathField(const std::string& headerName, const std::string& name) {
    Bytes field = {0x75, 0x70, 0, 0, 1};
    PutLe16(field, 2, static_cast<unsigned>(5 + name.size()));
    const uint32_t crc = CrcOf(Text(headerName));
    for (int i = 0; i < 4; i++) field.push_back(static_cast<unsigned char>(crc >> (8 * i)));
    field.insert(field.end(), name.begin(), name.end());
    return field;
}

}  // namespace

Bytes StreamEndingEarly() {
    CraftedEntry listed{"listed.txt", Text("the listed entry"), 8};
    listed.Compressed = ZlibDeflate(listed.Data, 6, Z_DEFAULT_STRATEGY);
    listed.Compressed.resize(0x8000, 0);
    const Bytes hidden = HiddenArchive();
    listed.Compressed.insert(listed.Compressed.end(), hidden.begin(), hidden.end());
    listed.Compressed.resize(0x9000, 0);
    return MakeZip({listed, {"readme.txt", Text("readme"), 0}});
}

Bytes FolderWithData() {
    CraftedEntry folder{"docs/", {}, 0};
    folder.Compressed = HiddenArchive();
    folder.UncompressedSize = static_cast<uint32_t>(folder.Compressed.size());
    return MakeZip({folder, {"readme.txt", Text("readme"), 0}});
}

std::vector<HiddenEntryCase> HiddenEntryCases() {
    return {
        {"after a deflate stream that ends early", StreamEndingEarly(), {"listed.txt", "readme.txt"}},
        {"in a folder entry's data", FolderWithData(), {"docs/", "readme.txt"}},
    };
}

std::vector<DisagreeingCase> DisagreeingArchives() {
    const Bytes payload = Text("@echo payload");
    CraftedEntry streamed{"readme.txt", HiddenArchive(), 0};
    streamed.Flags = 8;
    streamed.ZeroLocalSizes = true;

    Bytes otherName = MakeZip({{"readme.txt", payload, 0}});
    std::copy_n("setup1.bat", 10, otherName.begin() + 30);

    CraftedEntry renamed{"readme.txt", payload, 0};
    renamed.Extra = UnicodePathField("readme.txt", "payload.bat");
    Bytes localField = MakeZip({renamed});
    PutLe16(localField, CentralOffset(localField) + 46 + 10, 0x6666);  // the central copy: a field of no meaning

    CraftedEntry cafe{"caf\xC3\xA9.txt", Text("cafe"), 0};
    cafe.Flags = 0x800;
    Bytes localUtf8 = MakeZip({{"readme.txt", Text("readme"), 0}, cafe});
    const size_t second = CentralOffset(localUtf8) + 46 + 10;
    PutLe16(localUtf8, second + 8, 0);

    return {
        {"an entry that no central header names", WithLocalOnlyEntry({"payload.bat", payload, 0})},
        {"a streamed entry whose local header holds no sizes", MakeZip({streamed})},
        {"a local name other than the central one", otherName},
        {"a Unicode Path field in the local header only", localField},
        {"flag bit 11 in the local header only", localUtf8},
    };
}
