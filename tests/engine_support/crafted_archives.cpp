// Archives with an entry hidden in another's data, for the engine's and the program's tests.
#include "tests/engine_support/crafted_archives.h"
#include <zlib.h>
#include "tests/support/test_data.h"

namespace {

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes HiddenArchive() { return MakeZip({{"hidden.txt", Text("not in any listing"), 0}}); }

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
