// The author's icon, version information and elevation in an image: read back by wrestool and
// pefile, the image still whole around them, and what is no icon or no version refused in one line.
#include <gtest/gtest.h>
#include <zlib.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include "tests/tools/tools_test_support.h"
#include "tools/pe/resource_tree.h"
#include "tools/pe/version_info.h"

namespace {

void AppendBigEndian(Bytes& out, uint32_t value) {
    // Multi-byte numbers in a PNG are stored most significant byte first.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// A square PNG of one colour, made with zlib.
Bytes Png(uint32_t side) {
    Bytes raw;
    // Each row is a filter byte of 0 followed by side RGBA pixels of 4 bytes. A 32-pixel image is
    // 32 × (1 + 128) = 4,128 raw bytes.
    for (uint32_t y = 0; y < side; y++) {
        raw.push_back(0);  // no filter
        for (uint32_t x = 0; x < side; x++) raw.insert(raw.end(), {0x20, 0x60, 0xC0, 0xFF});
    }
    // compressBound gives the worst-case output size. compress writes the real length back into
    // packedSize, and the buffer is cut to it.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    Bytes header;
    AppendBigEndian(header, side);
    AppendBigEndian(header, side);
    // After the width and height come bit depth 8, colour type 6 (RGBA), then compression, filter
    // and interlace all 0.
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA

    // The eight-byte PNG signature that every PNG starts with.
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Each chunk is the data's length, the 4-byte type and data, then a CRC-32 over the type and
    // data together but not the length.
    for (const auto& [type, data] : {std::pair<const char*, Bytes>{"IHDR", header}, {"IDAT", packed}, {"IEND", {}}}) {
        AppendBigEndian(png, static_cast<uint32_t>(data.size()));
        Bytes body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        AppendBigEndian(png, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    }
    return png;
}

// A 32-bit bitmap as icons hold it: its header counts the colours and the mask in its height.
Bytes Bitmap(uint32_t side) {
    Bytes bitmap;
    // The 40-byte header size, the width, and twice the height, because an icon's bitmap stacks
    // the colour image and its mask.
    for (uint32_t value : {40u, side, 2 * side}) AppendU32(bitmap, value);
    // One plane, 32 bits per pixel.
    AppendU16(bitmap, 1);
    AppendU16(bitmap, 32);
    // The other six header fields (24 bytes) are left at zero.
    bitmap.insert(bitmap.end(), 24, 0);  // compression, size, resolution, colours
    // 32-bit pixels, side × side of them, with alpha 0xFF.
    for (uint32_t i = 0; i < side * side; i++) bitmap.insert(bitmap.end(), {0x40, 0x80, 0x20, 0xFF});
    // The mask has one bit per pixel, with each row padded to 4 bytes: (16 + 31) / 32 × 4 = 4
    // bytes a row, so 64 bytes for a 16-pixel side.
    bitmap.insert(bitmap.end(), side * ((side + 31) / 32 * 4), 0);
    return bitmap;
}

// One image of an icon file: its width and height as the icon directory's single byte, and its
// bytes.
struct MadeImage {
    unsigned char Side;
    Bytes Data;
};

// An icon file laid out as wrestool writes one back: the directory, then the images in order.
Bytes IconFile(const std::vector<MadeImage>& images) {
    Bytes icon;
    // The icon directory header: reserved 0, type 1 for an icon (a cursor has 2), then the number
    // of images.
    AppendU16(icon, 0);
    AppendU16(icon, 1);
    AppendU16(icon, static_cast<uint16_t>(images.size()));
    // The first image starts after the 6-byte header and one 16-byte entry per image: 6 + 16 × 2 =
    // 38 for two images.
    auto at = static_cast<uint32_t>(6 + 16 * images.size());
    for (const MadeImage& image : images) {
        // Width, height, colour count 0 and a reserved byte, followed by planes, bit count, byte
        // size and offset.
        icon.insert(icon.end(), {image.Side, image.Side, 0, 0});
        AppendU16(icon, 1);
        AppendU16(icon, 32);
        AppendU32(icon, static_cast<uint32_t>(image.Data.size()));
        AppendU32(icon, at);
        at += static_cast<uint32_t>(image.Data.size());
    }
    for (const MadeImage& image : images) icon.insert(icon.end(), image.Data.begin(), image.Data.end());
    return icon;
}

const Bytes& TestIcon() {
    // Built once, with one image of each kind: a 16-pixel bitmap and a 32-pixel PNG.
    static const Bytes icon = IconFile({{16, Bitmap(16)}, {32, Png(32)}});
    return icon;
}

// Each image of an icon file: its directory entry up to the offset, then its data.
std::vector<Bytes> IconImages(const Bytes& icon) {
    std::vector<Bytes> images;
    // The loop ends at the image count, or earlier if the header or the next 16-byte entry does
    // not fit in the file.
    for (size_t i = 0; icon.size() >= 6 && i < GetU16(&icon[4]) && 6 + 16 * (i + 1) <= icon.size(); i++) {
        const unsigned char* entry = &icon[6 + 16 * i];
        // Each entry holds the size at +8 and the offset at +12. They are 64-bit here, so offset +
        // size cannot wrap.
        const uint64_t offset = GetU32(entry + 12), size = GetU32(entry + 8);
        // The list stops at the first image that runs past the end of the file.
        if (offset + size > icon.size()) break;
        // Only the first 12 bytes of the entry are kept, without the offset, so icon files that
        // place the same images at different offsets compare equal.
        Bytes image(entry, entry + 12);
        image.insert(image.end(), icon.begin() + static_cast<long>(offset),
                     icon.begin() + static_cast<long>(offset + size));
        images.push_back(image);
    }
    return images;
}

// wrestool's list of a program's resources, each as type, name and language.
std::vector<std::string> ResourceList(const std::string& program) {
    const CommandResult listed = RunCommand("wrestool -l " + ShellQuoted(program));
    EXPECT_EQ(listed.ExitCode, 0) << listed.Output;
    std::vector<std::string> list;
    // Each line is cut before " [" so it keeps only the --type, --name and --language part that
    // the expected lists spell out.
    for (const std::string& line : Lines(listed.Output)) list.push_back(line.substr(0, line.find(" [")));
    return list;
}

// One resource as wrestool extracts it: raw, or an icon group as an icon file.
Bytes Extracted(const std::string& program, const std::string& which, const TempFolder& temp) {
    const std::string out = temp.Path("extracted");
    // The previous output is removed so a failed extraction cannot hand back an earlier resource's
    // bytes.
    std::filesystem::remove(out);
    const CommandResult extracted =
        RunCommand("wrestool -x " + which + " -o " + ShellQuoted(out) + " " + ShellQuoted(program));
    EXPECT_EQ(extracted.ExitCode, 0) << extracted.Output;
    return ReadBytes(out);
}

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The version information as pefile reads it: the numbers, each table's strings, the translation
// and pefile's warnings. Debian's Python has pefile, whichever python3 the PATH finds first.
std::vector<std::string> VersionAsPefileReadsIt(const std::string& program) {
    // The script prints both fixed versions as 16 hex digits, each string table's language and
    // code page with its entries, and the translation. Any pefile warning is printed too, so a
    // warning makes the comparison fail.
    const char* script = R"(
import pefile, sys
pe = pefile.PE(sys.argv[1])
f = pe.VS_FIXEDFILEINFO[0]
print("file %08X%08X product %08X%08X" % (f.FileVersionMS, f.FileVersionLS, f.ProductVersionMS, f.ProductVersionLS))
for info in pe.FileInfo[0]:
    for table in getattr(info, "StringTable", []):
        print("table " + table.LangID.decode())
        for key, value in table.entries.items():
            print(key.decode() + "=" + value.decode())
    for var in getattr(info, "Var", []):
        print("translation " + var.entry[b"Translation"])
for warning in pe.get_warnings():
    print("warning " + warning)
)";
    // PYTHONIOENCODING makes Python print non-ASCII values as UTF-8 whatever the locale, so they
    // compare with the UTF-8 literals.
    const CommandResult read = RunCommand("PYTHONIOENCODING=utf-8 /usr/bin/python3 -c " + ShellQuoted(script) + " " +
                                          ShellQuoted(program));
    EXPECT_EQ(read.ExitCode, 0) << read.Output;
    return Lines(read.Output);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    // Only the first occurrence of from is replaced; text without it comes back unchanged.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

CommandResult BuildWith(const std::string& stub, const std::string& out, std::vector<std::string> args) {
    // The stub and the output go first and the archive fixture goes last, so callers pass only
    // their options.
    args.insert(args.begin(), {"--stub", stub, "--out", out});
    args.push_back(ArchiveFixture("info-zip-6.zip"));
    return RunCommand(Sfxbuild(args));
}

const std::string Admin = "requireAdministrator";

// All three options at once: an icon, five version texts, and --admin, which asks for
// administrator rights.
TEST(ImageResources, IconVersionAndElevationReadBack) {
    TempFolder temp;
    const std::string icon = temp.Path("logo.ico"), image = temp.Path("setup.exe");
    WriteBytes(icon, TestIcon());
    const CommandResult built =
        BuildWith(RealStubPath(), image,
                  {"--icon", icon, "--version-info", "CompanyName=Kelvor Labs", "--version-info", "FileVersion=2.1.0.7",
                   "--version-info", "ProductName=Kelvör Tools", "--version-info", "ProductVersion=2.1",
                   "--version-info", "LegalCopyright=© 2026 Kelvor Labs", "--admin"});
    ASSERT_EQ(built.ExitCode, 0) << built.Output;
    // The last line of the build summary lists the resources added, with their counts.
    EXPECT_EQ(Lines(built.Output).back(), "  the icon " + icon +
                                              " (2 images), version information (5 texts), a manifest that asks "
                                              "for administrator rights");

    // Type 3 holds one icon image per name (1 and 2), 14 the icon group, 16 the version
    // information and 24 the manifest. All are in language 1033 (US English).
    const std::vector<std::string> expectedList = {
        "--type=3 --name=1 --language=1033", "--type=3 --name=2 --language=1033",
        "--type=14 --name=1 --language=1033", "--type=16 --name=1 --language=1033",
        "--type=24 --name=1 --language=1033"};
    EXPECT_EQ(ResourceList(image), expectedList);
    // wrestool rebuilds an icon file from the group, and its images must equal the ones given.
    EXPECT_EQ(IconImages(Extracted(image, "--type=group_icon", temp)), IconImages(TestIcon()));
    // This keeps the comparison above from passing on two empty lists.
    EXPECT_EQ(IconImages(TestIcon()).size(), 2u);

    const std::vector<std::string> expectedVersion = {"file 0002000100000007 product 0002000100000000",
                                                      "table 040904B0",
                                                      "CompanyName=Kelvor Labs",
                                                      "FileVersion=2.1.0.7",
                                                      "ProductName=Kelvör Tools",
                                                      "ProductVersion=2.1",
                                                      "LegalCopyright=© 2026 Kelvor Labs",
                                                      "translation 0x0409 0x04b0"};
    EXPECT_EQ(VersionAsPefileReadsIt(image), expectedVersion);

    // The stub's manifest must ask for asInvoker, or the replaced manifest compared next would
    // prove nothing.
    const std::string stubManifest = Text(Extracted(RealStubPath(), "--raw --type=24", temp));
    ASSERT_NE(stubManifest.find("level=\"asInvoker\""), std::string::npos);
    // --admin changes only the level's value; the rest of the manifest stays byte for byte.
    EXPECT_EQ(Text(Extracted(image, "--raw --type=24", temp)), Replaced(stubManifest, "asInvoker", Admin));
    // No copy of "asInvoker" is left anywhere in the image, because the stub's own tree is zeroed.
    EXPECT_EQ(Text(ReadBytes(image)).find("asInvoker"), std::string::npos) << "the stub's manifest is cleared";
}

// Each option changes its own resources; the stub's others come through unchanged.
TEST(ImageResources, EachOptionChangesOnlyItsOwn) {
    TempFolder temp;
    const std::string icon = temp.Path("logo.ico");
    WriteBytes(icon, TestIcon());
    const std::string stubManifest = Text(Extracted(RealStubPath(), "--raw --type=24", temp));
    const struct {
        std::vector<std::string> Args;
        std::vector<std::string> Resources;
        bool Administrator;
    } cases[] = {
        {{"--icon", icon},
         {"--type=3 --name=1 --language=1033", "--type=3 --name=2 --language=1033",
          "--type=14 --name=1 --language=1033", "--type=24 --name=1 --language=1033"},
         false},
        {{"--version-info", "Comments=c"},
         {"--type=16 --name=1 --language=1033", "--type=24 --name=1 --language=1033"},
         false},
        {{"--admin"}, {"--type=24 --name=1 --language=1033"}, true},
    };
    // Each option is built alone. The manifest (type 24) appears in every case because the stub
    // has one, and it is raised only with --admin.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args[0]);
        const std::string image = temp.Path("setup.exe");
        const CommandResult built = BuildWith(RealStubPath(), image, c.Args);
        ASSERT_EQ(built.ExitCode, 0) << built.Output;
        EXPECT_EQ(ResourceList(image), c.Resources);
        EXPECT_EQ(Text(Extracted(image, "--raw --type=24", temp)),
                  c.Administrator ? Replaced(stubManifest, "asInvoker", Admin) : stubManifest);
    }
}

// The 16 data directories of 8 bytes each end right where the section table begins. The resource
// directory is entry 2, so it sits 14 × 8 bytes before the table.
uint32_t ResourceEntryAt(const Bytes& program) { return SectionTableAt(program) - 16 * 8 + 2 * 8; }

// The tree starts the appended section, the strings end it where the archive starts, and the
// headers, the record and ImageCrc agree with it; everything else is the stub's, its old tree
// cleared.
TEST(ImageResources, TheTreeStartsTheAppendedSection) {
    TempFolder temp;
    const std::string icon = temp.Path("logo.ico"), out = temp.Path("setup.exe");
    WriteBytes(icon, TestIcon());
    const CommandResult built =
        BuildWith(RealStubPath(), out, {"--icon", icon, "--version-info", "Comments=c", "--admin", "--folder", "."});
    ASSERT_EQ(built.ExitCode, 0) << built.Output;
    const Bytes stub = ReadBytes(RealStubPath()), image = ReadBytes(out);
    RecordView record{};
    ASSERT_TRUE(ReadRecord(image, record));
    // The offset of the PE headers is at 0x3C. The section count is 6 bytes past their start.
    const uint32_t nt = GetU32(&stub[0x3C]), sections = GetU16(&stub[nt + 6]);
    // SectionAlignment is 56 bytes and FileAlignment 60 bytes past the start of the PE headers.
    const uint32_t fileAlignment = GetU32(&stub[nt + 60]), sectionAlignment = GetU32(&stub[nt + 56]);
    ASSERT_EQ(GetU16(&image[nt + 6]), sections + 1);
    // The added section's header follows the stub's headers, 40 bytes each.
    const unsigned char* added = &image[SectionTableAt(image) + 40 * sections];
    // In a section header, VirtualAddress is at +12, SizeOfRawData at +16 and PointerToRawData at
    // +20.
    const uint32_t rva = GetU32(added + 12), rawStart = GetU32(added + 20), rawSize = GetU32(added + 16);
    // The resource directory entry holds the tree's address, then its size at +4.
    const uint32_t entry = ResourceEntryAt(image), treeSize = GetU32(&image[entry + 4]);

    EXPECT_EQ(std::string(reinterpret_cast<const char*>(added), 8), "_kelvor_");
    // The new section starts exactly at the stub's end, so every byte of the stub keeps its
    // offset.
    EXPECT_EQ(rawStart, stub.size());
    EXPECT_EQ(GetU32(&image[entry]), rva) << "the resource entry points at the section's start";
    // The tree must end no later than the strings begin.
    EXPECT_LE(rawStart + treeSize, record.StringsOffset);
    // With --folder ".", the strings region holds exactly "." and zero bytes up to the archive.
    EXPECT_EQ(Bytes(image.begin() + record.StringsOffset, image.begin() + record.ArchiveOffset),
              Bytes({'.', 0, 0, 0, 0, 0}));
    // The section ends where the archive begins, so the raw size covers the tree, the strings and
    // the padding.
    EXPECT_EQ(rawStart + rawSize, record.ArchiveOffset);
    EXPECT_EQ(rawSize % fileAlignment, 0u);
    EXPECT_EQ(GetU32(added + 8), rawSize);
    // SizeOfImage is the end of the new section rounded up to SectionAlignment. For instance, rva
    // 0x9000 with a raw size of 0x400 and an alignment of 0x1000 gives 0xA000.
    EXPECT_EQ(GetU32(&image[nt + 80]), (rva + rawSize + sectionAlignment - 1) / sectionAlignment * sectionAlignment);
    EXPECT_EQ(GetU32(&image[nt + 32]), GetU32(&stub[nt + 32]) + rawSize);
    // The PE checksum is left at 0.
    EXPECT_EQ(GetU32(&image[nt + 88]), 0u);
    // The record's ImageCrc must equal a CRC computed without the builder's code over the same
    // span.
    EXPECT_EQ(record.ImageCrc,
              IndependentImageCrc(image, record.Offset, SectionTableAt(image), record.ArchiveOffset));
    const CommandResult tested = RunCommand("unzip -tq " + ShellQuoted(out));
    EXPECT_EQ(tested.ExitCode, 0) << tested.Output;

    // The stub's tree, which holds its manifest, is in its section named .rsrc.
    uint32_t oldTree = 0, oldSize = 0;
    for (uint32_t i = 0; i < sections; i++) {
        const unsigned char* section = &stub[SectionTableAt(stub) + 40 * i];
        if (std::string(reinterpret_cast<const char*>(section), 5) != ".rsrc") continue;
        oldTree = GetU32(section + 20);
        oldSize = GetU32(section + 16);
    }
    ASSERT_NE(oldSize, 0u);
    // program is the image cut to the stub's length; expected is the stub itself.
    Bytes program(image.begin(), image.begin() + static_cast<long>(stub.size())), expected = stub;
    // Every field the build may change is zeroed in both copies, so any other difference fails the
    // comparison.
    for (Bytes* b : {&program, &expected}) {
        // The record keeps its first 8 bytes; the 50 bytes after them may differ.
        std::fill_n(b->begin() + static_cast<long>(record.Offset) + 8, 50, 0);  // the record after its key
        std::fill_n(b->begin() + nt + 6, 2, 0);                                 // NumberOfSections
        std::fill_n(b->begin() + nt + 32, 4, 0);                                // SizeOfInitializedData
        std::fill_n(b->begin() + nt + 80, 4, 0);                                // SizeOfImage
        std::fill_n(b->begin() + nt + 88, 4, 0);                                // CheckSum
        std::fill_n(b->begin() + entry, 8, 0);                                  // the resource entry
        // The slot where the added section's header goes.
        std::fill_n(b->begin() + SectionTableAt(stub) + 40 * sections, 40, 0);
    }
    // Only expected has the old tree zeroed, so the image must have cleared the stub's tree in
    // place.
    std::fill_n(expected.begin() + oldTree, oldSize, 0);
    EXPECT_EQ(program, expected);
}

// A stub without resources gets a tree of its own; a spanned set's program takes them too.
TEST(ImageResources, EveryKindOfBuildTakesThem) {
    TempFolder temp;
    const std::string icon = temp.Path("logo.ico"), set = temp.Path("set.zip");
    WriteBytes(icon, TestIcon());
    // zip -s 64k splits the fixture into a spanned set, which is what --set-program takes as
    // input.
    const CommandResult split = RunCommand("zip -q " + ShellQuoted(ArchiveFixture("info-zip-0.zip")) + " --out " +
                                           ShellQuoted(set) + " -s 64k");
    ASSERT_EQ(split.ExitCode, 0) << split.Output;
    const std::vector<std::string> options = {"--icon", icon, "--version-info", "FileVersion=3"};
    const std::vector<std::string> iconAndVersion = {
        "--type=3 --name=1 --language=1033", "--type=3 --name=2 --language=1033",
        "--type=14 --name=1 --language=1033", "--type=16 --name=1 --language=1033"};
    std::vector<std::string> withManifest = iconAndVersion;
    withManifest.push_back("--type=24 --name=1 --language=1033");
    const struct {
        const char* What;
        std::string Stub;
        std::vector<std::string> Args;  // after the options, before the archive
        std::string Program;            // the file that holds the program
        std::vector<std::string> Resources;
    } cases[] = {
        {"a stub without resources", TestStubPath(), {}, "setup.exe", iconAndVersion},
        {"a spanned set", RealStubPath(), {"--span", "2k"}, "disk1/setup.EXE", withManifest},
        {"a set's program", RealStubPath(), {"--set-program"}, "disk1/setup.EXE", withManifest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case gets its own folder, named by its index in cases (0, 1, 2).
        const std::string folder = temp.Path(std::to_string(&c - cases));
        std::filesystem::create_directory(folder);
        std::vector<std::string> args = {"--stub", c.Stub, "--out", folder + "/setup.exe"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        // --set-program takes the split set; the other cases take the single fixture.
        args.push_back(c.Args.empty() || c.Args[0] != "--set-program" ? ArchiveFixture("info-zip-6.zip") : set);
        const CommandResult built = RunCommand(Sfxbuild(args));
        ASSERT_EQ(built.ExitCode, 0) << built.Output;
        const std::vector<std::string> said = Lines(built.Output);
        // Every kind of build must print the same summary of the resources it added.
        EXPECT_NE(std::find(said.begin(), said.end(), "  the icon " + icon + " (2 images), version information (1 text)"),
                  said.end())
            << built.Output;
        // Spanned builds put the program on the first disk as disk1/setup.EXE, not at the --out
        // path.
        const std::string program = folder + "/" + c.Program;
        EXPECT_EQ(ResourceList(program), c.Resources);
        EXPECT_EQ(IconImages(Extracted(program, "--type=group_icon", temp)), IconImages(TestIcon()));
        const Bytes bytes = ReadBytes(program);
        RecordView record{};
        ASSERT_TRUE(ReadRecord(bytes, record));
        // Each kind of build must still agree with an independently computed ImageCrc after the
        // resources go in.
        EXPECT_EQ(record.ImageCrc,
                  IndependentImageCrc(bytes, record.Offset, SectionTableAt(bytes), record.ArchiveOffset));
    }
}

// The section that holds a program's resources: its address, raw data and raw size.
struct ResourceSection {
    // The section's address in memory, where its raw data starts in the file, and its size in the
    // file.
    uint32_t Rva, RawStart, RawSize;
};

ResourceSection StubResourceSection(const Bytes& stub) {
    // The section count is read at nt + 6 on every pass, and the headers are 40 bytes each from
    // the section table.
    const uint32_t nt = GetU32(&stub[0x3C]);
    for (uint32_t i = 0; i < GetU16(&stub[nt + 6]); i++) {
        const unsigned char* section = &stub[SectionTableAt(stub) + 40 * i];
        if (std::string(reinterpret_cast<const char*>(section), 5) == ".rsrc")
            return {GetU32(section + 12), GetU32(section + 20), GetU32(section + 16)};
    }
    // With no .rsrc section the test fails and zeros are returned, so a caller's RawSize check
    // stops it.
    ADD_FAILURE() << "the stub has no .rsrc section";
    return {};
}

// A program's resources in their directory's order as pefile reads them, each as
// TYPE/NAME/LANGUAGE (wrestool shows a named type's name for each name below it).
std::vector<std::string> ResourcesAsPefileReadsThem(const std::string& program) {
    // A named entry prints its name; every other entry prints its number. Each level is walked in
    // the order stored in the directory.
    const char* script = R"(
import pefile, sys
pe = pefile.PE(sys.argv[1])
key = lambda entry: str(entry.name) if entry.name is not None else str(entry.id)
for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
    for name in kind.directory.entries:
        for language in name.directory.entries:
            print(key(kind) + "/" + key(name) + "/" + str(language.id))
)";
    const CommandResult read = RunCommand("/usr/bin/python3 -c " + ShellQuoted(script) + " " + ShellQuoted(program));
    EXPECT_EQ(read.ExitCode, 0) << read.Output;
    return Lines(read.Output);
}

// Resources named by strings come through in the loader's order: named before numbered, and
// names by their UTF-16 units.
TEST(ImageResources, NamedResourcesOfTheStubComeThrough) {
    TempFolder temp;
    Bytes stub = ReadBytes(RealStubPath());
    const ResourceSection section = StubResourceSection(stub);
    ASSERT_NE(section.RawSize, 0u);
    // Two named types and one numeric type (10), with names given both as strings and as numbers.
    // The names "b" and "B" differ only in case and carry different languages. The leaves are
    // listed out of the loader's order on purpose.
    const std::vector<Resource> leaves = {
        {{0, u"KELVOR"}, {0, u"b"}, 0x0409, 0, {'b'}},  {{0, u"KELVOR"}, {0, u"B"}, 0x0407, 0, {'B', 'B'}},
        {{10, {}}, {0, u"SETUP"}, 0x0409, 0, {'s'}},    {{10, {}}, {7, {}}, 0x0409, 0, {'7'}},
        {{0, u"ABC"}, {2, {}}, 0x0409, 0, {'2'}},
    };
    // The stub's own section takes this tree in place of its manifest.
    const Bytes tree = WriteResourceTree(leaves, section.Rva);
    // The new tree must fit where the stub's manifest tree was.
    ASSERT_LE(tree.size(), section.RawSize);
    // The old section is zeroed first, so none of the old tree survives past the end of the new
    // one.
    std::fill_n(stub.begin() + section.RawStart, section.RawSize, 0);
    std::copy(tree.begin(), tree.end(), stub.begin() + section.RawStart);
    // Only the size in the resource directory entry changes; the address is still the section's
    // start.
    PutU32(&stub[ResourceEntryAt(stub) + 4], static_cast<uint32_t>(tree.size()));
    const std::string named = temp.Path("named.exe"), image = temp.Path("setup.exe");
    WriteBytes(named, stub);

    const CommandResult built = BuildWith(named, image, {"--version-info", "Comments=c"});
    ASSERT_EQ(built.ExitCode, 0) << built.Output;
    // Named types come before numbered ones, and names sort by UTF-16 units. So "ABC" sorts before
    // the longer name, and "B" (0x42) before "b" (0x62). Under type 10, "SETUP" comes before 7.
    const std::vector<std::string> expected = {"ABC/2/1033", "KELVOR/B/1031", "KELVOR/b/1033", "10/SETUP/1033",
                                               "10/7/1033"};
    EXPECT_EQ(ResourcesAsPefileReadsThem(named), expected);
    std::vector<std::string> withVersion = expected;
    withVersion.push_back("16/1/1033");
    // The built image keeps every resource of the stub and adds version information, 16/1/1033. It
    // goes last because numbered types rise and 16 is greater than 10.
    EXPECT_EQ(ResourcesAsPefileReadsThem(image), withVersion);
    // wrestool reaches a resource by its named type and name, and finds the two-byte datum.
    EXPECT_EQ(Text(Extracted(image, "--raw --type=KELVOR --name=B", temp)), "BB");
}

// The numeric versions: each from its text, or from the other's when only one is given.
TEST(ImageResources, VersionNumbersComeFromTheTexts) {
    // Each version becomes two 32-bit halves, two 16-bit numbers each. 5.6.7 gives 0x00050006 and
    // 0x00070000. A version not given takes the other's value, and with neither given both are 0.
    // "00" is read as 0.
    const struct {
        std::vector<std::string> Items;
        uint32_t File[2], Product[2];  // most and least significant halves
    } cases[] = {
        {{"Comments=none"}, {0, 0}, {0, 0}},
        {{"FileVersion=2.1.0.7"}, {0x00020001, 0x00000007}, {0x00020001, 0x00000007}},
        {{"ProductVersion=3"}, {0x00030000, 0}, {0x00030000, 0}},
        {{"ProductVersion=5.6.7", "FileVersion=1.2"}, {0x00010002, 0}, {0x00050006, 0x00070000}},
        {{"FileVersion=65535.0.00.65535"}, {0xFFFF0000, 0x0000FFFF}, {0xFFFF0000, 0x0000FFFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Items[0]);
        VersionInfo info;
        // AddVersionItem returns an empty string when it accepts the item.
        for (const std::string& item : c.Items) ASSERT_EQ(AddVersionItem(item, info), "");
        const Bytes resource = VersionResource(info);
        // The fixed part follows the 6-byte header and "VS_VERSION_INFO" in UTF-16, on 4 bytes.
        ASSERT_GE(resource.size(), 40u + 52u);
        // The resource's first 16-bit field is its whole length.
        EXPECT_EQ(GetU16(&resource[0]), resource.size());
        // The fixed part starts with its signature, 0xFEEF04BD. The file version halves follow at
        // 48 and 52, and the product version halves at 56 and 60.
        EXPECT_EQ(GetU32(&resource[40]), 0xFEEF04BDu);
        EXPECT_EQ(GetU32(&resource[48]), c.File[0]);
        EXPECT_EQ(GetU32(&resource[52]), c.File[1]);
        EXPECT_EQ(GetU32(&resource[56]), c.Product[0]);
        EXPECT_EQ(GetU32(&resource[60]), c.Product[1]);
    }
}

// What a file needs to be refused as an icon, made from a good one.
Bytes Changed(Bytes icon, const std::function<void(Bytes&)>& change) {
    // icon is taken by value, so the good icon passed in stays unchanged.
    change(icon);
    return icon;
}

// The stub with its tree far past every section.
Bytes WithTreeOutside(Bytes stub) {
    // The resource directory's address is set far beyond every section, so no section contains the
    // tree.
    PutU32(&stub[ResourceEntryAt(stub)], 0x7FFF0000);
    return stub;
}

// The stub with its manifest's data entry, three levels down the first entries, pointed at the
// configuration record.
Bytes WithManifestOnRecord(Bytes stub) {
    const ResourceSection section = StubResourceSection(stub);
    // The tree's file offset is the section's raw start plus how far the tree's address lies past
    // the section's address.
    const uint32_t root = section.RawStart + GetU32(&stub[ResourceEntryAt(stub)]) - section.Rva;
    uint32_t entry = root;
    // Each directory has a 16-byte header, and its first entry's offset sits at +20. The top bit
    // marks a subdirectory, and offsets count from the root. After three steps the result is the
    // first leaf's data entry.
    for (int level = 0; level < 3; level++) entry = root + (GetU32(&stub[entry + 16 + 4]) & 0x7FFFFFFF);
    RecordView record{};
    EXPECT_TRUE(ReadRecord(stub, record));
    const uint32_t nt = GetU32(&stub[0x3C]);
    for (uint32_t i = 0; i < GetU16(&stub[nt + 6]); i++) {
        const unsigned char* header = &stub[SectionTableAt(stub) + 40 * i];
        const uint32_t raw = GetU32(header + 20);
        // The record's file offset is turned into an address through the section whose raw data
        // holds it, and the data entry is pointed there.
        if (record.Offset >= raw && record.Offset < raw + GetU32(header + 16))
            PutU32(&stub[entry], GetU32(header + 12) + static_cast<uint32_t>(record.Offset) - raw);
    }
    // The datum is 8 bytes long, so it overlaps the record.
    PutU32(&stub[entry + 4], 8);
    return stub;
}

// The stub with a tree of 39 types, each the same 39 names, each the same 39 languages of one
// empty datum: 59,319 leaves from 1,000 bytes.
Bytes WithRepeatingTree(Bytes stub) {
    const ResourceSection section = StubResourceSection(stub);
    std::fill_n(stub.begin() + section.RawStart, section.RawSize, 0);
    const uint32_t fanOut = 39, directory = 16 + 8 * fanOut;
    for (uint32_t level = 0; level < 3; level++) {
        // Each level has one directory, placed right after the previous one. child is its
        // successor's offset from the root.
        const uint32_t at = section.RawStart + level * directory, child = (level + 1) * directory;
        // The count of ID entries is at +14 of a directory header.
        PutU16(&stub[at + 14], fanOut);
        for (uint32_t i = 0; i < fanOut; i++) {
            PutU32(&stub[at + 16 + 8 * i], i + 1);
            // Levels 0 and 1 set the top bit to point at the next directory. Level 2 points every
            // language at the single data entry.
            PutU32(&stub[at + 20 + 8 * i], level < 2 ? 0x80000000 | child : child);
        }
    }
    // The data entry's address is the section's start and its size stays 0, so every leaf is an
    // empty datum.
    PutU32(&stub[section.RawStart + 3 * directory], section.Rva);
    // The resource directory entry is pointed at the new root. Its size field keeps the stub's
    // value.
    PutU32(&stub[ResourceEntryAt(stub)], section.Rva);
    return stub;
}

TEST(ImageResources, RefusedInOneLine) {
    TempFolder temp;
    const std::string icon = temp.Path("logo.ico");
    const Bytes stub = ReadBytes(RealStubPath());
    ASSERT_FALSE(stub.empty());
    // Three stubs are made from the real one: one with its tree outside every section, one whose
    // manifest overlaps the configuration record, and one with a tree that fans out.
    const std::string damagedStub = temp.Path("damaged.exe"), overlappingStub = temp.Path("overlapping.exe"),
                      repeatingStub = temp.Path("repeating.exe");
    WriteBytes(damagedStub, WithTreeOutside(stub));
    WriteBytes(overlappingStub, WithManifestOnRecord(stub));
    WriteBytes(repeatingStub, WithRepeatingTree(stub));
    const Bytes good = TestIcon();
    // The keys are listed in the order the builder's message gives them.
    const std::string keys = "CompanyName, FileDescription, FileVersion, ProductName, ProductVersion, "
                             "LegalCopyright, OriginalFilename, InternalName, Comments";
    const std::string numbers = " takes 1 to 4 numbers from 0 to 65535 joined by dots (1.2.3.4), not ";
    // The icon cases break the good icon in one place each. A directory cut to 30 bytes needs 38.
    // Popping the last byte cuts image 2 short. An offset of 6 for image 1 lies inside the 38-byte
    // directory. An 'X' over image 2's first byte removes its PNG signature. The version cases
    // break one rule each, and the stub cases use the stubs made above.
    const struct {
        const char* What;
        Bytes Icon;  // written to ICON when not empty
        std::vector<std::string> Args;
        std::string Stub;
        std::string Expected;  // ICON stands for the icon's path
    } cases[] = {
        {"a PNG", Png(16), {"--icon", icon}, RealStubPath(),
         "ICON: not an icon: it does not start with an icon's header"},
        {"3 bytes", {0, 0, 1}, {"--icon", icon}, RealStubPath(),
         "ICON: not an icon: 3 bytes, shorter than an icon's header"},
        {"a cursor", Changed(good, [](Bytes& b) { b[2] = 2; }), {"--icon", icon}, RealStubPath(),
         "ICON: not an icon: a cursor"},
        {"no images", {0, 0, 1, 0, 0, 0}, {"--icon", icon}, RealStubPath(), "ICON: not an icon: it holds no images"},
        {"a directory longer than the file", Changed(good, [](Bytes& b) { b.resize(6 + 16 + 8); }),
         {"--icon", icon}, RealStubPath(), "ICON: not an icon: its directory of 2 images runs past the end of the file"},
        {"cut short", Changed(good, [](Bytes& b) { b.pop_back(); }), {"--icon", icon}, RealStubPath(),
         "ICON: not an icon: image 2 of 2 runs past the end of the file"},
        {"an image inside the directory", Changed(good, [](Bytes& b) { PutU32(&b[6 + 12], 6); }), {"--icon", icon},
         RealStubPath(), "ICON: not an icon: image 1 of 2 starts inside the directory"},
        {"an image of neither kind", Changed(good, [](Bytes& b) { b[GetU32(&b[6 + 16 + 12])] = 'X'; }),
         {"--icon", icon}, RealStubPath(), "ICON: not an icon: image 2 of 2 is neither a bitmap nor a PNG"},
        {"an unknown key", {}, {"--version-info", "Company=Kelvor"}, RealStubPath(),
         "usage: --version-info: unknown key 'Company'; the keys are " + keys},
        {"no value", {}, {"--version-info", "Kelvor"}, RealStubPath(),
         "usage: --version-info takes KEY=VALUE, not 'Kelvor'"},
        {"five numbers", {}, {"--version-info", "FileVersion=1.2.3.4.5"}, RealStubPath(),
         "usage: --version-info FileVersion" + numbers + "'1.2.3.4.5'"},
        {"a number past 16 bits", {}, {"--version-info", "ProductVersion=1.65536"}, RealStubPath(),
         "usage: --version-info ProductVersion" + numbers + "'1.65536'"},
        {"a word", {}, {"--version-info", "FileVersion=2.0-beta"}, RealStubPath(),
         "usage: --version-info FileVersion" + numbers + "'2.0-beta'"},
        {"an empty part", {}, {"--version-info", "FileVersion=1..2"}, RealStubPath(),
         "usage: --version-info FileVersion" + numbers + "'1..2'"},
        {"a key twice", {}, {"--version-info", "Comments=a", "--version-info", "Comments=b"}, RealStubPath(),
         "usage: --version-info Comments given twice"},
        {"not UTF-8", {}, {"--version-info", "Comments=\xC0\xAF"}, RealStubPath(),
         "usage: --version-info Comments is not valid UTF-8"},
        {"--admin and no manifest", {}, {"--admin"}, TestStubPath(),
         TestStubPath() + ": it has no manifest for --admin to change"},
        {"a damaged tree", {}, {"--admin"}, damagedStub,
         damagedStub + ": the resource directory is damaged: a directory lies outside the program's sections"},
        {"a manifest in the record", {}, {"--version-info", "Comments=c"}, overlappingStub,
         overlappingStub + ": its resources overlap its configuration record"},
        {"a tree that names its parts over and over", {}, {"--version-info", "Comments=c"}, repeatingStub,
         repeatingStub + ": the resource directory is damaged: it names more bytes than the program holds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The icon file is rewritten only for cases that bring one. The other cases leave it in
        // place but do not pass --icon.
        if (!c.Icon.empty()) WriteBytes(icon, c.Icon);
        const std::string out = temp.Path("setup.exe");
        const CommandResult refused = BuildWith(c.Stub, out, c.Args);
        EXPECT_EQ(refused.ExitCode, 1);
        // The output must be exactly one line: "sfxbuild: " and the expected text, with the icon's
        // path for ICON.
        EXPECT_EQ(Lines(refused.Output), std::vector<std::string>{"sfxbuild: " + Replaced(c.Expected, "ICON", icon)});
        // A refused build must leave no image at the out path.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
