// Entry names marked as UTF-8, through the real stub: written under exactly their names with the
// wide calls, in whatever ANSI code page; look-alikes of separators and dots stay characters;
// unsafe and invalid names are refused before anything is written. ctest runs these in code
// page 1252 and again in 932 (double_byte_folders).
#include <gtest/gtest.h>
#include <algorithm>
#include "engine/display_name.h"
#include "tests/program/program_support.h"
#include "ui/unzipping_text.h"

namespace {

CraftedEntry Utf8Entry(const std::string& name, const std::string& text = "x") {
    CraftedEntry entry{name, Bytes(text.begin(), text.end())};
    entry.Flags = 0x800;
    if (name.back() == '/') entry.Data.clear();
    return entry;
}

// A Unicode Path extra field giving utf8 for an entry whose header name is headerName.
Bytes UnicodePathField(const std::string& headerName, const std::string& utf8, bool wrongCrc = false) {
    const uint32_t crc = CrcOf(Bytes(headerName.begin(), headerName.end())) ^ (wrongCrc ? 1u : 0u);
    const size_t size = 5 + utf8.size();
    Bytes field = {0x75, 0x70, static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8), 1,
                   static_cast<unsigned char>(crc),        static_cast<unsigned char>(crc >> 8),
                   static_cast<unsigned char>(crc >> 16),  static_cast<unsigned char>(crc >> 24)};
    field.insert(field.end(), utf8.begin(), utf8.end());
    return field;
}

CraftedEntry WithUnicodePath(const std::string& headerName, const std::string& utf8, bool wrongCrc = false) {
    CraftedEntry entry{headerName, Bytes{'u'}};
    // A field of another kind first: the walk finds the Unicode Path field among others.
    entry.Extra = {0x55, 0x54, 5, 0, 1, 0, 0, 0, 0};
    const Bytes field = UnicodePathField(headerName, utf8, wrongCrc);
    entry.Extra.insert(entry.Extra.end(), field.begin(), field.end());
    return entry;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

struct RunOutcome {
    long Exit;
    std::string Box;  // the console line the run ended with, if any
    std::vector<std::string> Folder;  // everything in the test's folder afterwards, in UTF-8
};

// Runs an image of zip unattended into folder\in\out (and below it, when deeper is given), so
// that a name reaching two levels up still lands where the listing sees it; takes the console
// line that ends the run when one is expected.
RunOutcome RunUnattended(const TempFolder& folder, const Bytes& zip, bool expectLine, const std::string& deeper = "") {
    const std::string image = MakeImageAround(folder, zip);
    std::string target = folder / "in";
    CreateDirectoryA(target.c_str(), nullptr);
    for (const std::string& level : {std::string("out"), deeper}) {
        if (level.empty()) continue;
        target += "\\" + level;
        CreateDirectoryA(target.c_str(), nullptr);
    }
    DrivenProgram program;
    RunOutcome outcome{-1, "", {}};
    if (!program.Start(Quoted(image) + " -auto " + Quoted(target))) {
        outcome.Box = program.Transcript();
        return outcome;
    }
    outcome.Exit = program.WaitForExit();
    const std::vector<std::string> lines = program.ConsoleLines();
    if (expectLine && !lines.empty()) outcome.Box = lines[0];
    outcome.Folder = ListTreeUtf8(folder.Path());
    return outcome;
}

std::vector<std::string> WrittenUnder(const std::vector<std::string>& names) {
    std::vector<std::string> tree = {"in/", "in/out/", "setup.exe"};
    for (const std::string& name : names) tree.push_back("in/out/" + name);
    return Sorted(tree);
}

TEST(UnicodeNames, UnzipUnderTheirNames) {
    TempFolder folder;
    const Bytes zip = MakeZip({
        Utf8Entry("\xC3\x9C" "bersicht.pdf", "pdf"),
        Utf8Entry("\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC/\xCE\xB1.txt", "greek"),
        Utf8Entry("\xE6\x97\xA5\xE6\x9C\xAC/"),
        Utf8Entry("\xE6\x97\xA5\xE6\x9C\xAC/\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB.txt", "japanese"),
        Utf8Entry("\xF0\x9D\x84\x9E music.txt", "clef"),
        WithUnicodePath("Uberblick.txt", "\xC3\x9C" "berblick.txt"),
        WithUnicodePath("kept.txt", "other.txt", true),
        {"plain.txt", Bytes{'p'}},
    });
    const RunOutcome outcome = RunUnattended(folder, zip, false);
    EXPECT_EQ(outcome.Exit, Unzipped) << outcome.Box;
    EXPECT_EQ(outcome.Folder,
              WrittenUnder({"\xC3\x9C" "bersicht.pdf", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC/",
                            "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC/\xCE\xB1.txt",
                            "\xE6\x97\xA5\xE6\x9C\xAC/",
                            "\xE6\x97\xA5\xE6\x9C\xAC/\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB.txt",
                            "\xF0\x9D\x84\x9E music.txt", "\xC3\x9C" "berblick.txt", "kept.txt", "plain.txt"}));
    const std::string out = folder / "in\\out";
    EXPECT_EQ(ReadFileBytes(out + "\\plain.txt"), Bytes{'p'});
}

constexpr const char* Outside = "The Zip file names a file outside the folder to unzip to:";
constexpr const char* InvalidHeader = "Invalid ZIP header.  Possible cause: file transfer error.";

struct HostileCase {
    CraftedEntry Entry;
    const char* Box;                   // how the box the run ends with begins; null when none
    std::vector<std::string> Written;  // what the run leaves in the target folder
};

TEST(UnicodeNames, HostileNames) {
    const HostileCase cases[] = {
        // Look-alikes of '/', '\' and '.' are characters of one name, never separators or dots.
        {Utf8Entry("a\xEF\xBC\x8F" "b.txt"), nullptr, {"a\xEF\xBC\x8F" "b.txt"}},
        {Utf8Entry("a\xEF\xBC\xBC" "b.txt"), nullptr, {"a\xEF\xBC\xBC" "b.txt"}},
        {Utf8Entry("\xEF\xBC\x8E\xEF\xBC\x8E\xEF\xBC\x8F\xEF\xBC\x8E\xEF\xBC\x8E\xEF\xBC\xBCx.txt"), nullptr,
         {"\xEF\xBC\x8E\xEF\xBC\x8E\xEF\xBC\x8F\xEF\xBC\x8E\xEF\xBC\x8E\xEF\xBC\xBCx.txt"}},
        {Utf8Entry("\xEF\xBC\x8E\xEF\xBC\x8E/x.txt"), nullptr,
         {"\xEF\xBC\x8E\xEF\xBC\x8E/", "\xEF\xBC\x8E\xEF\xBC\x8E/x.txt"}},
        {Utf8Entry("a\xE2\x88\x95" "b.txt"), nullptr, {"a\xE2\x88\x95" "b.txt"}},
        {Utf8Entry("a\xE2\x81\x84" "b.txt"), nullptr, {"a\xE2\x81\x84" "b.txt"}},
        // A Unicode Path field whose CRC is not the header name's stands aside.
        {WithUnicodePath("safe.txt", "../evil.txt", true), nullptr, {"safe.txt"}},
        // Unsafe once decoded: refused before anything is written.
        {Utf8Entry("../x.txt"), Outside, {}},
        {Utf8Entry("\xC3\x9C/../../x.txt"), Outside, {}},
        {Utf8Entry("a\xEF\xBC\x8F" "b/../../x.txt"), Outside, {}},
        {Utf8Entry("\xC3\x9C/.. /x.txt"), Outside, {}},
        {Utf8Entry("\xC3\x9C/. ./x.txt"), Outside, {}},
        {Utf8Entry("//srv/share/x.txt"), Outside, {}},
        {Utf8Entry("C:x.txt"), Outside, {}},
        {Utf8Entry("\xC3\x9C.txt:stream"), Outside, {}},
        {Utf8Entry("CON.txt"), Outside, {}},
        {Utf8Entry("COM\xC2\xB9.txt"), Outside, {}},
        {Utf8Entry("sub/lpt\xC2\xB3"), Outside, {}},
        {Utf8Entry(std::string("a\0b.txt", 7)), Outside, {}},
        {WithUnicodePath("safe.txt", "../evil.txt"), Outside, {}},
        {WithUnicodePath("safe.txt", "\xE6\x97\xA5/../../evil.txt"), Outside, {}},
        // Not UTF-8: never written under a guessed name.
        {Utf8Entry("a\xC0\xAF" "b.txt"), InvalidHeader, {}},
        {Utf8Entry("\xC0\xAE\xC0\xAE/x.txt"), InvalidHeader, {}},
        {Utf8Entry("\xED\xA0\x80.txt"), InvalidHeader, {}},
        {Utf8Entry("abc\xE4\xB8"), InvalidHeader, {}},
        {WithUnicodePath("safe.txt", "\xC0\xAF" "x"), InvalidHeader, {}},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.Entry.Name + (c.Entry.Extra.empty() ? "" : " with a Unicode Path field"));
        TempFolder folder;
        const RunOutcome outcome = RunUnattended(folder, MakeZip({c.Entry}), c.Box != nullptr);
        EXPECT_EQ(outcome.Exit, c.Box ? Failed : Unzipped) << outcome.Box;
        if (c.Box) EXPECT_EQ(outcome.Box.rfind(c.Box, 0), 0u) << outcome.Box;
        EXPECT_EQ(outcome.Folder, WrittenUnder(c.Written));
    }
}

// An entry's name is the one every ZIP tool lists: bit 11 makes the header's name the name,
// whatever a Unicode Path field says; without it a matching field names the file. The builder
// writes either as that name in the header, with bit 11 and no field.
TEST(UnicodeNames, TheNameZipToolsList) {
    CraftedEntry marked = WithUnicodePath("a.txt", "b.txt");
    marked.Flags = 0x800;
    const struct {
        const char* Label;
        CraftedEntry Entry;
        bool Built;
        std::string Written;
    } cases[] = {
        {"bit 11 and a field naming another file", marked, false, "a.txt"},
        {"bit 11 and a field naming another file, built", marked, true, "a.txt"},
        {"an ASCII name and a field naming another file", WithUnicodePath("a.txt", "b.txt"), false, "b.txt"},
        {"an ASCII name and a field naming another file, built", WithUnicodePath("a.txt", "b.txt"), true, "b.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TempFolder folder;
        const Bytes zip = MakeZip({c.Entry});
        const std::string image = c.Built ? MakeImage(folder, zip) : MakeImageAround(folder, zip);
        if (c.Built) {
            // The one central header: bit 11, the name, and no Unicode Path field left.
            const Bytes bytes = ReadFileBytes(image);
            const unsigned char signature[] = {'P', 'K', 1, 2};
            const auto at = std::find_end(bytes.begin(), bytes.end(), std::begin(signature), std::end(signature));
            ASSERT_TRUE(at != bytes.end());
            const size_t central = static_cast<size_t>(at - bytes.begin());
            const size_t nameLength = bytes[central + 28] | bytes[central + 29] << 8;
            EXPECT_EQ(bytes[central + 9] & 0x08, 0x08) << "bit 11";
            EXPECT_EQ(std::string(bytes.begin() + static_cast<long>(central) + 46,
                                  bytes.begin() + static_cast<long>(central + 46 + nameLength)),
                      c.Written);
            const Bytes field = {0x75, 0x70};
            const auto extra = bytes.begin() + static_cast<long>(central + 46 + nameLength);
            EXPECT_TRUE(std::search(extra, extra + (bytes[central + 30] | bytes[central + 31] << 8), field.begin(),
                                    field.end()) == extra + (bytes[central + 30] | bytes[central + 31] << 8));
        }
        const std::string target = folder / "out";
        DrivenProgram program;
        ASSERT_TRUE(program.Start(Quoted(image) + " -auto " + Quoted(target)));
        EXPECT_EQ(program.WaitForExit(), Unzipped) << program.Transcript();
        EXPECT_EQ(ListTree(target), std::vector<std::string>{c.Written});
    }
}

// The UTF-16 path must fit the program's path buffers as a narrow one must.
TEST(UnicodeNames, PathsPastTheLimitsAreRefused) {
    constexpr const char* TooLong = "Zip contains filenames longer than are allowed by Windows.";
    const std::string deeper(90, 'd');
    const struct {
        const char* Label;
        CraftedEntry Entry;
    } cases[] = {
        {"199 bytes joined under a deep folder", Utf8Entry("\xC3\x9C" + std::string(197, 'n'))},
        {"a Unicode Path field of 201 characters", WithUnicodePath("long.txt", std::string(201, 'u'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TempFolder folder;
        const RunOutcome outcome = RunUnattended(folder, MakeZip({c.Entry}), true, deeper);
        EXPECT_EQ(outcome.Exit, Failed) << outcome.Box;
        EXPECT_EQ(outcome.Box.rfind(TooLong, 0), 0u) << outcome.Box;
        EXPECT_EQ(outcome.Folder, WrittenUnder({deeper + "/"}));
    }
}

// The question names the file as the code page can show it: a look-alike of '/' never shows as
// '/', a letter the code page lacks as '?', never as a letter like it.
TEST(UnicodeNames, OverwriteQuestionShowsNoLookAlikes) {
    // "\u00DC\uFF0F\u65E5\u672C.txt" in each code page the tests run in.
    std::string shown;
    if (GetACP() == 1252)
        shown = "\xDC???.txt";
    else if (GetACP() == 932)
        shown = "?\x81\x5E\x93\xFA\x96\x7B.txt";
    else
        GTEST_SKIP() << "runs in code pages 1252 and 932";
    TempFolder folder;
    const std::string image = MakeImageAround(folder, MakeZip({Utf8Entry("\xC3\x9C\xEF\xBC\x8F\xE6\x97\xA5\xE6\x9C\xAC.txt", "new")}));
    const std::string target = folder / "out";
    CreateDirectoryA(target.c_str(), nullptr);
    wchar_t path[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, (target + "\\").c_str(), -1, path, MAX_PATH);
    lstrcatW(path, L"\u00DC\uFF0F\u65E5\u672C.txt");
    HANDLE old = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(old, INVALID_HANDLE_VALUE);
    CloseHandle(old);

    DrivenProgram program;
    HWND dialog = StartToDialog(program, image);
    ASSERT_NE(dialog, nullptr);
    UnzipInto(dialog, target);
    EXPECT_TRUE(program.Answer("File " + target + "\\" + shown + " already exists.  Overwrite file?", IDYES))
        << program.Transcript();
    EXPECT_TRUE(program.Answer("1 file(s) unzipped successfully", IDOK)) << program.Transcript();
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    program.WaitForExit();
    EXPECT_EQ(ListTreeUtf8(target), std::vector<std::string>{"\xC3\x9C\xEF\xBC\x8F\xE6\x97\xA5\xE6\x9C\xAC.txt"});
}

// The meter and the status line name the file by the whole characters after the last separator,
// though in code page 932 the second byte of U+8868 is that of a backslash.
TEST(UnicodeNames, UnzippingTextNamesTheWholeFile) {
    std::string shown;
    if (GetACP() == 1252)
        shown = "??.txt";
    else if (GetACP() == 932)
        shown = "\x95\x5C\x8E\xA6.txt";
    else
        GTEST_SKIP() << "runs in code pages 1252 and 932";
    SetUpProgram();
    SetCurrentName(L"C:\\out\\\u8868\u793A\\\u8868\u793A.txt");
    char text[292];
    FormatUnzippingText(text);
    EXPECT_EQ(std::string(text), "Unzipping " + shown);
}

}  // namespace
