// Names walked character by character: a separator byte that ends a double-byte character is no separator.
#include <gtest/gtest.h>
#include <string>
#include "engine/double_byte.h"

namespace {

using namespace std::string_literals;

bool NoByteMayLead(unsigned char) { return false; }

TEST(DoubleByte, FolderNamesEndInACharacterThatIsASeparator) {
    const struct {
        std::string Name;
        LeadBytePredicate MayLead;
        bool Folder;
    } cases[] = {
        {"a/", AnyHighByteMayLead, true},
        {"a\\", AnyHighByteMayLead, true},
        {"/", AnyHighByteMayLead, true},
        {"\\", AnyHighByteMayLead, true},
        {"", AnyHighByteMayLead, false},
        {"a", AnyHighByteMayLead, false},
        {"a/b", AnyHighByteMayLead, false},
        // Code page 932's characters whose second byte is 0x5C, as the walk would see them.
        {"\x81\x5C", AnyHighByteMayLead, false},
        {"\x95\x5C", AnyHighByteMayLead, false},
        {"\x81/", AnyHighByteMayLead, false},
        {"\x81\x81\\", AnyHighByteMayLead, true},
        {"\x81\x81\x81\\", AnyHighByteMayLead, false},
        {"a\x80\\", AnyHighByteMayLead, true},
        // A lead byte at the very end is a character of its own.
        {"\x81", AnyHighByteMayLead, false},
        {"\x81\x5C", NoByteMayLead, true},
        {"\0/"s, AnyHighByteMayLead, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Name));
        EXPECT_EQ(IsFolderName(c.Name.data(), static_cast<unsigned>(c.Name.size()), c.MayLead), c.Folder);
    }
}

TEST(DoubleByte, CharacterLengths) {
    const struct {
        std::string Text;
        unsigned At, Length;
    } cases[] = {
        {"\x81\x40", 0, 2}, {"\x81\x40", 1, 1}, {"\x81", 0, 1}, {"a\x81", 1, 1},
        {"\x81\x81", 1, 1}, {"\x80\x40", 0, 1}, {"\xFF\x40", 0, 2}, {"ab", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Text) + " at " + std::to_string(c.At));
        EXPECT_EQ(CharacterLength(c.Text.data(), c.At, static_cast<unsigned>(c.Text.size()), AnyHighByteMayLead),
                  c.Length);
    }
}

}  // namespace
