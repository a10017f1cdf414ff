// The end record every archive the builder writes closes with: each field where ZIP tools look for it.
#include <gtest/gtest.h>
#include "tools/zip/end_record.h"

namespace {

// Fields are written little-endian after "PK\5\6": for 0x0107 total entries the bytes are 7 and 1,
// and the size 0xA0B0C0D0 becomes D0 C0 B0 A0. The comment length (2) comes next, then the comment
// bytes.
TEST(EndRecord, PutsEachFieldInItsPlaceAndTheCommentAfter) {
    const struct {
        const char* Case;
        EndRecord Record;
        Bytes Comment, Expected;
    } cases[] = {
        {"one disk, no comment",
         {0, 0, 3, 3, 0x00000102, 0x00030405},
         {},
         {'P', 'K', 5, 6, 0, 0, 0, 0, 3, 0, 3, 0, 2, 1, 0, 0, 5, 4, 3, 0, 0, 0}},
        {"the last of three disks, with a comment",
         {2, 1, 4, 0x0107, 0xA0B0C0D0, 0x11223344},
         {'h', 'i'},
         {'P', 'K', 5, 6, 2, 0, 1, 0, 4, 0, 7, 1, 0xD0, 0xC0, 0xB0, 0xA0, 0x44, 0x33, 0x22, 0x11, 2, 0, 'h', 'i'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // The leading 'x' shows that AppendEndRecord appends to the buffer and keeps what it
        // already holds.
        Bytes out = {'x'};
        AppendEndRecord(c.Record, c.Comment, out);
        Bytes expected = {'x'};
        expected.insert(expected.end(), c.Expected.begin(), c.Expected.end());
        EXPECT_EQ(out, expected);
    }
}

}  // namespace
