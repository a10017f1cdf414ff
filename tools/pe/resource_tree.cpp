// Reading a program's resource directory into leaves, and laying leaves out as a new directory.
#include "tools/pe/resource_tree.h"
#include <algorithm>

namespace {

// These are the fixed sizes of a resource directory header, a directory entry and a data entry in
// the PE format, used both to read the tree and to lay a new one out.
constexpr uint32_t DirectorySize = 16, EntrySize = 8, DataEntrySize = 16;
// In a directory entry, this bit in the name field marks a string name rather than a number, and
// in the child field it marks a subdirectory rather than a data entry.
constexpr uint32_t HighBit = 0x80000000;
constexpr uint32_t DataAlignment = 8;

// The program's tree as it is read: every structure by its offset from the root, each checked
// to lie in a section's data and remembered as part of the tree.
struct TreeReader {
    // The tree is read straight from this buffer, and every pointer handed out by ReadAt points
    // into it.
    const Bytes& Program;
    const PeLayout& Layout;
    // Offsets inside the tree, including those of subdirectories and name strings, are relative to
    // this RVA, but a data entry's data RVA is not.
    uint32_t RootRva;
    // Each successful read appends the file bytes it covered, so the caller learns every byte that
    // belongs to the tree and its data.
    std::vector<FileSpan>& Spans;
    // Every read counts against the program's size: a damaged tree could name the same parts
    // over and over, and would never end.
    uint64_t BytesLeft;
    // Once set, it stays set, so every later read fails, and ReadResourceTree reports the overrun
    // instead of whichever read failed last.
    bool Repeats;
};

// Charges the read against the byte budget first, then maps the RVA to a file offset, and records
// the span only when both succeed.
const unsigned char* ReadAt(TreeReader& reader, uint32_t rva, uint32_t size) {
    uint32_t offset = 0;
    reader.Repeats = reader.Repeats || size > reader.BytesLeft;
    if (reader.Repeats || !FileOffsetOf(reader.Program, reader.Layout, rva, size, offset)) return nullptr;
    reader.BytesLeft -= size;
    reader.Spans.push_back({offset, size});
    return reader.Program.data() + offset;
}

const unsigned char* ReadInTree(TreeReader& reader, uint32_t offset, uint32_t size) {
    // The sum is taken in 64 bits so that an offset near 4 GiB fails instead of wrapping around to
    // a small RVA.
    const uint64_t rva = static_cast<uint64_t>(reader.RootRva) + offset;
    return rva + size > 0xFFFFFFFF ? nullptr : ReadAt(reader, static_cast<uint32_t>(rva), size);
}

// A field without the high bit is a number that must fit in 16 bits. With the high bit, its low 31
// bits are the offset of a 16-bit unit count followed by that many UTF-16 units.
std::string ReadKey(TreeReader& reader, uint32_t field, ResourceKey& key) {
    key = ResourceKey{};
    if (!(field & HighBit)) {
        if (field > 0xFFFF) return "an entry's number is past 16 bits";
        key.Id = static_cast<uint16_t>(field);
        return "";
    }
    const unsigned char* length = ReadInTree(reader, field & ~HighBit, 2);
    const unsigned char* text = length ? ReadInTree(reader, (field & ~HighBit) + 2, 2u * GetU16(length)) : nullptr;
    if (!text) return "a name lies outside the program's sections";
    // An empty name is refused because a ResourceKey with empty Text means a number, so the name
    // could not be told apart from Id 0.
    if (GetU16(length) == 0) return "a name is empty";
    for (uint16_t i = 0; i < GetU16(length); i++) key.Text += static_cast<char16_t>(GetU16(text + 2 * i));
    return "";
}

// The data entry holds the data's RVA at 0, its size at 4 and its code page at 8. The data RVA is
// absolute, so it goes to ReadAt without the root added.
std::string ReadLeaf(TreeReader& reader, uint32_t offset, Resource& leaf) {
    const unsigned char* entry = ReadInTree(reader, offset, DataEntrySize);
    if (!entry) return "a data entry lies outside the program's sections";
    const uint32_t size = GetU32(entry + 4);
    const unsigned char* data = ReadAt(reader, GetU32(entry), size);
    if (!data) return "a resource's data lie outside the program's sections";
    leaf.Data.assign(data, data + size);
    leaf.CodePage = GetU32(entry + 8);
    return "";
}

// Level 0 lists types, 1 names, 2 languages; the leaves hang below the languages. leaf holds
// the keys of the levels above.
std::string ReadDirectory(TreeReader& reader, uint32_t offset, int level, Resource& leaf,
                          std::vector<Resource>& resources) {
    const unsigned char* header = ReadInTree(reader, offset, DirectorySize);
    // The entry count is the named count plus the numbered count, which together hold at most
    // 131070 entries, so a single read covers every entry.
    const uint32_t count = header ? GetU16(header + 12) + GetU16(header + 14) : 0;
    const unsigned char* entries = header ? ReadInTree(reader, offset + DirectorySize, count * EntrySize) : nullptr;
    if (!entries) return "a directory lies outside the program's sections";
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t name = GetU32(entries + i * EntrySize), child = GetU32(entries + i * EntrySize + 4);
        // Entries on levels 0 and 1 must point to subdirectories, and entries on level 2 must
        // point to data entries, so a tree of any other depth is refused.
        if ((child & HighBit) != (level < 2 ? HighBit : 0)) return "it is not three levels deep";
        ResourceKey key;
        std::string problem = ReadKey(reader, name, key);
        // A language is stored as the 16-bit Resource::Language, so a named language has nowhere
        // to go.
        if (problem.empty() && level == 2 && !key.Text.empty()) problem = "a language is named, not numbered";
        if (!problem.empty()) return problem;
        // Each level overwrites only its own key before descending, so the copy pushed on level 2
        // holds the full type, name and language path.
        if (level == 0) leaf.Type = key;
        else if (level == 1) leaf.Name = key;
        else leaf.Language = key.Id;
        problem = level < 2 ? ReadDirectory(reader, child & ~HighBit, level + 1, leaf, resources)
                            : ReadLeaf(reader, child, leaf);
        if (!problem.empty()) return problem;
        if (level == 2) resources.push_back(leaf);
    }
    return "";
}

bool KeyBefore(const ResourceKey& a, const ResourceKey& b) {
    // Named keys sort before numbered ones. Names are compared by their char16_t units, and
    // numbers are compared by value.
    if (a.Text.empty() != b.Text.empty()) return !a.Text.empty();
    return a.Text.empty() ? a.Id < b.Id : a.Text < b.Text;
}

bool SameKey(const ResourceKey& a, const ResourceKey& b) { return a.Id == b.Id && a.Text == b.Text; }

struct NameGroup {
    const ResourceKey* Key;
    std::vector<const Resource*> Leaves;
    uint32_t At;
};

struct TypeGroup {
    const ResourceKey* Key;
    std::vector<NameGroup> Names;
    uint32_t At;
};

// The stable sort keeps leaves with identical keys in their input order. The groups hold pointers
// into resources, so that vector must stay unchanged while the groups are in use.
std::vector<TypeGroup> GroupLeaves(const std::vector<Resource>& resources) {
    std::vector<const Resource*> sorted;
    for (const Resource& leaf : resources) sorted.push_back(&leaf);
    std::stable_sort(sorted.begin(), sorted.end(), [](const Resource* a, const Resource* b) {
        if (!SameKey(a->Type, b->Type)) return KeyBefore(a->Type, b->Type);
        if (!SameKey(a->Name, b->Name)) return KeyBefore(a->Name, b->Name);
        return a->Language < b->Language;
    });
    std::vector<TypeGroup> types;
    for (const Resource* leaf : sorted) {
        // Each group's key points at the key of the first leaf sorted into it.
        if (types.empty() || !SameKey(*types.back().Key, leaf->Type)) types.push_back({&leaf->Type, {}, 0});
        std::vector<NameGroup>& names = types.back().Names;
        if (names.empty() || !SameKey(*names.back().Key, leaf->Name)) names.push_back({&leaf->Name, {}, 0});
        names.back().Leaves.push_back(leaf);
    }
    return types;
}

// The tree being written: its bytes, and where the next name string goes.
struct TreeWriter {
    Bytes Tree;
    // This is the next free offset in the name-string area, which begins right after the data
    // entries.
    uint32_t StringAt;
};

// For the name "AB", this writes the count 2 and the units 'A' and 'B' at StringAt, advances
// StringAt by 6, and returns HighBit | at.
uint32_t KeyField(TreeWriter& writer, const ResourceKey& key) {
    if (key.Text.empty()) return key.Id;
    const uint32_t at = writer.StringAt;
    PutU16(&writer.Tree[at], static_cast<uint16_t>(key.Text.size()));
    for (size_t i = 0; i < key.Text.size(); i++) PutU16(&writer.Tree[at + 2 + 2 * i], key.Text[i]);
    writer.StringAt += 2 + 2 * static_cast<uint32_t>(key.Text.size());
    return HighBit | at;
}

// Named entries are counted first, and this matches the entry order only because the sort puts
// every named key before the numbered ones.
void PutDirectory(TreeWriter& writer, uint32_t at, size_t named, size_t count) {
    PutU16(&writer.Tree[at + 12], static_cast<uint16_t>(named));
    PutU16(&writer.Tree[at + 14], static_cast<uint16_t>(count - named));
}

void PutEntry(TreeWriter& writer, uint32_t directoryAt, size_t index, const ResourceKey& key, uint32_t child) {
    unsigned char* entry = &writer.Tree[directoryAt + DirectorySize + index * EntrySize];
    PutU32(entry, KeyField(writer, key));
    PutU32(entry + 4, child);
}

// This is the string's size in the tree: a length word plus its units, with no terminator.
uint32_t TextSize(const ResourceKey& key) {
    return key.Text.empty() ? 0 : 2 + 2 * static_cast<uint32_t>(key.Text.size());
}

template <typename Group>
size_t NamedCount(const std::vector<Group>& groups) {
    return static_cast<size_t>(
        std::count_if(groups.begin(), groups.end(), [](const Group& group) { return !group.Key->Text.empty(); }));
}

}  // namespace

std::string ReadResourceTree(const Bytes& program, const PeLayout& layout, std::vector<Resource>& resources,
                             std::vector<FileSpan>& spans) {
    // A program whose header has no resource entry, or whose entry holds RVA 0, has no tree, and
    // it yields no leaves and no problem.
    if (!layout.ResourceEntryAt || !GetU32(&program[layout.ResourceEntryAt])) return "";
    // The budget is the program's size, so no walk can read more bytes in total than the file
    // holds, however often the tree points back into itself.
    TreeReader reader{program, layout, GetU32(&program[layout.ResourceEntryAt]), spans, program.size(), false};
    Resource leaf{};
    const std::string problem = ReadDirectory(reader, 0, 0, leaf, resources);
    if (reader.Repeats) return "the resource directory is damaged: it names more bytes than the program holds";
    return problem.empty() ? "" : "the resource directory is damaged: " + problem;
}

Bytes WriteResourceTree(const std::vector<Resource>& resources, uint32_t rva) {
    std::vector<TypeGroup> types = GroupLeaves(resources);
    // Directories first, root, types' and names' in turn, then the data entries, the name
    // strings and the data.
    uint32_t at = DirectorySize + static_cast<uint32_t>(types.size()) * EntrySize, strings = 0;
    for (TypeGroup& type : types) {
        type.At = at;
        at += DirectorySize + static_cast<uint32_t>(type.Names.size()) * EntrySize;
        strings += TextSize(*type.Key);
    }
    for (TypeGroup& type : types)
        for (NameGroup& name : type.Names) {
            name.At = at;
            at += DirectorySize + static_cast<uint32_t>(name.Leaves.size()) * EntrySize;
            strings += TextSize(*name.Key);
        }
    // For one numbered type, one numbered name and one 5-byte leaf, the directories sit at 0, 24
    // and 48 and the data entry at 72. Strings start at 88, the data at AlignUp(88, 8) = 88, and
    // the size is AlignUp(93, 8) = 96.
    const uint32_t dataEntriesAt = at;
    at += static_cast<uint32_t>(resources.size()) * DataEntrySize;
    TreeWriter writer{Bytes(), at};
    at = static_cast<uint32_t>(AlignUp(at + strings, DataAlignment));
    uint32_t size = at;
    // Each leaf's data is padded to 8 bytes here exactly as the placement loop pads it, so the
    // buffer fits every copy.
    for (const Resource& leaf : resources) size = static_cast<uint32_t>(AlignUp(size + leaf.Data.size(), DataAlignment));
    writer.Tree.assign(size, 0);

    PutDirectory(writer, 0, NamedCount(types), types.size());
    uint32_t dataEntryAt = dataEntriesAt;
    for (size_t t = 0; t < types.size(); t++) {
        const TypeGroup& type = types[t];
        PutEntry(writer, 0, t, *type.Key, HighBit | type.At);
        PutDirectory(writer, type.At, NamedCount(type.Names), type.Names.size());
        for (size_t n = 0; n < type.Names.size(); n++) {
            const NameGroup& name = type.Names[n];
            PutEntry(writer, type.At, n, *name.Key, HighBit | name.At);
            PutDirectory(writer, name.At, 0, name.Leaves.size());
            for (size_t l = 0; l < name.Leaves.size(); l++) {
                const Resource& leaf = *name.Leaves[l];
                // Data entries are handed out in sorted traversal order, 16 bytes apart.
                PutEntry(writer, name.At, l, ResourceKey{leaf.Language, {}}, dataEntryAt);
                unsigned char* entry = &writer.Tree[dataEntryAt];
                // The data RVA is the tree's load address plus the data's offset in the tree, so
                // the returned bytes are only valid when loaded at rva.
                PutU32(entry, rva + at);
                PutU32(entry + 4, static_cast<uint32_t>(leaf.Data.size()));
                PutU32(entry + 8, leaf.CodePage);
                std::copy(leaf.Data.begin(), leaf.Data.end(), writer.Tree.begin() + at);
                at = static_cast<uint32_t>(AlignUp(at + leaf.Data.size(), DataAlignment));
                dataEntryAt += DataEntrySize;
            }
        }
    }
    return writer.Tree;
}
