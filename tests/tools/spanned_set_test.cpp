// Spanned sets read back without the builder's code: volumes within their size, no header cut
// by a volume end, disk numbers and offsets into the right volume, cuts where the summary says,
// and the record of disk 1's program.
#include <gtest/gtest.h>
#include <algorithm>
#include "records/sfx_config.h"
#include "tests/tools/tools_test_support.h"
#include "tests/tools/zip_maker.h"
#include "tools/output/spanned_set.h"

namespace {

// Builds a set once with no cut, so that offsets such as the program part's size are known before
// a real volume size is chosen.
constexpr uint32_t AnySize = 0xFFFFFFFF;  // one volume holds any fixture

// A half-open byte range [Begin, End) in Archive coordinates: a boundary equal to End is outside
// it.
struct Interval {
    size_t Begin, End;
};

// A built set: its volume files and the archive they hold end to end.
struct SetView {
    std::vector<DiskFile> Files;
    SetSummary Summary{};
    std::vector<const Bytes*> Volumes;  // each disk's volume file
    size_t Lead = 0;                    // program bytes before the archive in the first volume file
    Bytes Archive;                      // the volumes end to end, without Lead
    std::vector<size_t> Starts;         // where each volume's bytes begin in Archive

    // The volume that holds Archive's byte at p, and the byte's offset in that volume's file.
    VolumePosition At(size_t p) const {
        // Starts is ascending from 0, so upper_bound finds the first volume start past p, and the
        // one before it is p's volume; e.g. Starts {0, 500, 1000} and p 700 give k 1.
        const size_t k = static_cast<size_t>(std::upper_bound(Starts.begin(), Starts.end(), p) - Starts.begin()) - 1;
        // Only volume 0 has program bytes (Lead) ahead of its archive bytes; with Lead 3000, p 10
        // maps to volume 0 at offset 3010, and p 700 with the starts above maps to volume 1 at
        // offset 200.
        return {k, static_cast<uint32_t>(p - Starts[k] + (k == 0 ? Lead : 0))};
    }
};

// Builds the set and joins its volumes into one Archive; on an error it returns at once, leaving
// Volumes, Lead and Archive unfilled.
BuildError Build(const Bytes& stub, const Bytes& zip, uint32_t size, bool exe, SetView& set,
                 const SfxSettings& settings = {}) {
    const BuildError error = BuildSpannedSet(stub, zip, settings, {size, exe}, set.Files, set.Summary);
    if (error.Source != ErrorSource::None) return error;
    for (const DiskFile& file : set.Files)
        if (exe || file.Extension == ".ZIP") set.Volumes.push_back(&file.Data);
    // ArchiveOffset is where the archive begins in the first .EXE file; .ZIP volumes begin with
    // archive bytes, so their lead is 0.
    set.Lead = exe ? set.Summary.Image.Record.ArchiveOffset : 0;
    for (const Bytes* volume : set.Volumes) {
        set.Starts.push_back(set.Archive.size());
        // Only the first volume drops a lead: Archive is still empty when it is appended.
        const size_t skip = set.Archive.empty() ? set.Lead : 0;
        set.Archive.insert(set.Archive.end(), volume->begin() + static_cast<long>(skip), volume->end());
    }
    return error;
}

// What a walk of the archive finds, checked against the source entry by entry on the way.
struct Walked {
    // Each unit must lie wholly in one volume; a boundary strictly inside it is a cut.
    std::vector<Interval> Units;  // byte ranges the stub needs in one volume
    // Archive offsets of each entry's local header and central header, in the source's order.
    std::vector<size_t> Locals, Centrals;
    std::vector<Interval> Data;   // what the stub reads in blocks: after any encryption header
    // Archive offset of the end of central directory record.
    size_t End = 0;
};

// Walks the joined archive in order: the marker, each source entry's local header, data and any
// descriptor, then the central headers and the end record, comparing the bytes with the source and
// noting the units. It uses ASSERT, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
void Walk(const Bytes& a, const std::vector<SourceEntry>& source, Walked& w) {
    ASSERT_GE(a.size(), 4u);
    ASSERT_EQ(GetU32(&a[0]), 0x08074b50u) << "the spanning marker";
    // The first unit starts at 0, so the 4-byte marker belongs to the first local header's unit.
    size_t p = 4, unitStart = 0;  // the marker goes with the first header
    for (const SourceEntry& e : source) {
        SCOPED_TRACE(e.Name);
        ASSERT_LE(p + e.LocalHeader.size() + e.Data.size(), a.size());
        Bytes header = e.LocalHeader;
        // The expected local header is the source's with the CRC and both sizes written at offsets
        // 14, 18 and 22, so the set must carry them there whether or not the source did.
        PutU32(&header[14], e.Crc);
        PutU32(&header[18], e.CompressedSize);
        PutU32(&header[22], e.UncompressedSize);
        EXPECT_EQ(Bytes(&a[p], &a[p] + header.size()), header);
        const size_t data = p + header.size(), dataEnd = data + e.CompressedSize;
        EXPECT_EQ(Bytes(a.begin() + static_cast<long>(data), a.begin() + static_cast<long>(dataEnd)), e.Data);
        // The stub reads an encryption header in one piece.
        const uint16_t flags = GetU16(&header[6]);
        // Flag bit 0 marks encryption; its 12-byte header joins the unit in front of the data,
        // capped at the data size, e.g. data at 100 gives read 112.
        const size_t read = data + std::min<size_t>(flags & 1 ? 12 : 0, e.Data.size());
        w.Locals.push_back(p);
        w.Data.push_back({read, dataEnd});
        size_t next = dataEnd;
        // Flag bit 3 means a 16-byte data descriptor follows the data: signature, CRC, compressed
        // and uncompressed size, each checked against the source.
        if (flags & 8) {
            ASSERT_LE(dataEnd + 16, a.size());
            EXPECT_EQ(GetU32(&a[dataEnd]), 0x08074b50u);
            EXPECT_EQ(GetU32(&a[dataEnd + 4]), e.Crc);
            EXPECT_EQ(GetU32(&a[dataEnd + 8]), e.CompressedSize);
            EXPECT_EQ(GetU32(&a[dataEnd + 12]), e.UncompressedSize);
            next += 16;
        }
        // Without a descriptor the unit ends where block reads begin; with one and no data past
        // read, the whole entry up to the descriptor's end is one unit; otherwise there are two
        // units.
        if (!(flags & 8)) {
            w.Units.push_back({unitStart, read});
        } else if (read == dataEnd) {
            w.Units.push_back({unitStart, next});
        } else {
            // The stub seeks over the descriptor right after the data: no volume may end in front of it.
            w.Units.push_back({unitStart, read});
            // Starting at dataEnd - 1 makes a boundary exactly at dataEnd fall strictly inside the
            // unit, which the cut check counts.
            w.Units.push_back({dataEnd - 1, next});
        }
        // The next entry's unit starts where this one ends, descriptor included.
        p = unitStart = next;
    }
    for (const SourceEntry& e : source) {
        SCOPED_TRACE(e.Name);
        const size_t length = e.CentralHeader.size();
        ASSERT_LE(p + length, a.size());
        Bytes central(&a[p], &a[p] + length), expected = e.CentralHeader;
        // The builder writes each entry's disk number and local offset into these bytes, and the
        // records test checks them against At.
        for (size_t at : {34, 35, 42, 43, 44, 45}) central[at] = expected[at] = 0;  // disk and offset: below
        EXPECT_EQ(central, expected);
        w.Centrals.push_back(p);
        // Each central header is a unit of its own.
        w.Units.push_back({p, p + length});
        p += length;
    }
    ASSERT_LE(p + 22, a.size());
    EXPECT_EQ(GetU32(&a[p]), 0x06054b50u);
    // The end record is 22 bytes plus the comment length held at offset 20, and it must end the
    // archive exactly.
    EXPECT_EQ(p + 22 + GetU16(&a[p + 20]), a.size());
    w.End = p;
    w.Units.push_back({p, a.size()});
}

// A fixture and a volume size at which the set must split into more than one volume.
struct SplitCase {
    const char* Fixture;
    bool Exe;
    uint32_t Size;  // with .EXE volumes, on top of the program part
};

const SplitCase SplitCases[] = {
    {"info-zip-encrypted.zip", false, 200},  {"info-zip-encrypted.zip", false, 333},
    {"info-zip-encrypted.zip", false, 2048}, {"info-zip-encrypted.zip", true, 150},
    {"info-zip-encrypted.zip", true, 1000},  {"info-zip-streamed.zip", false, 131},
    {"info-zip-streamed.zip", true, 517},    {"bsdtar.zip", false, 250},
    {"info-zip-0.zip", false, 4096},         {"info-zip-0.zip", true, 32768},
    {"info-zip-9.zip", false, 300},
};

class SpannedSet : public testing::Test {
protected:
    // Every test builds with the stub, so an empty load stops the test before any case.
    void SetUp() override { ASSERT_FALSE((stub_ = LoadTestStub()).empty()); }

    // Bytes of disk 1's program part in a set with .EXE volumes.
    uint32_t ProgramSize(const Bytes& zip) {
        // Uses EXPECT, not ASSERT, because the method returns a value; a failed build then gives
        // whatever offset the empty summary holds.
        SetView set;
        EXPECT_EQ(Build(stub_, zip, AnySize, true, set).Text, "");
        return set.Summary.Image.Record.ArchiveOffset;
    }

    Bytes stub_;
};

// Every volume within size, no unit cut, and every volume but the last filled unless the unit
// that begins the next did not fit in the rest.
void ExpectNoUnitCut(const SetView& set, const Walked& w, uint32_t size) {
    // The summary's disk count must match the volumes that hold the archive.
    EXPECT_EQ(set.Summary.Disks, set.Volumes.size());
    for (size_t k = 0; k < set.Volumes.size(); k++) {
        SCOPED_TRACE("volume " + std::to_string(k + 1));
        const size_t length = set.Volumes[k]->size();
        EXPECT_LE(length, size);
        // The last volume may be part full and has no boundary after it.
        if (k + 1 == set.Volumes.size()) break;
        const size_t boundary = set.Starts[k + 1];
        // A boundary at a unit's start or end is allowed; only one strictly inside is a cut.
        for (const Interval& unit : w.Units) EXPECT_FALSE(unit.Begin < boundary && boundary < unit.End);
        // A short volume may only end where a unit begins, and only if that unit was longer than
        // the room left; e.g. size 200 and volume 180 need a next unit over 20 bytes.
        if (length < size) {
            const auto next = std::find_if(w.Units.begin(), w.Units.end(),
                                           [&](const Interval& u) { return u.Begin == boundary; });
            ASSERT_NE(next, w.Units.end());
            EXPECT_GT(next->End - next->Begin, size - length);
        }
    }
}

TEST_F(SpannedSet, VolumesHoldTheArchiveWithNoHeaderCut) {
    for (const SplitCase& c : SplitCases) {
        const Bytes zip = ReadBytes(ArchiveFixture(c.Fixture));
        // With .EXE volumes the first one also carries the program, so the case size is added to
        // the program part's size to leave room for archive bytes.
        const uint32_t size = c.Size + (c.Exe ? ProgramSize(zip) : 0);
        SCOPED_TRACE(std::string(c.Fixture) + (c.Exe ? " .EXE " : " .ZIP ") + std::to_string(size));
        SetView set;
        ASSERT_EQ(Build(stub_, zip, size, c.Exe, set).Text, "");
        Walked w;
        ASSERT_NO_FATAL_FAILURE(Walk(set.Archive, ReadSource(zip), w));
        ASSERT_GT(set.Volumes.size(), 1u) << "the case should split";
        ExpectNoUnitCut(set, w, size);
    }
}

// Some writers give a folder a deflate stream of nothing, which the stub passes over, on to the
// next disk if need be: it may be cut like any data.
TEST_F(SpannedSet, FolderDataIsCutLikeAnyData) {
    // The folder entry, method 8, lies between two 300-byte files, so its small deflate stream is
    // the second entry's data.
    const MadeZip made = MakeZip({{"first.txt", std::string(300, 'a')}, {"folder/", DeflatedNothing(), 8},
                            {"last.txt", std::string(300, 'z')}});
    unsigned cutInFolderData = 0;
    // Sizes from 80 to 397 in steps of 3 move the boundaries across the archive, so some must land
    // in the folder's data.
    for (uint32_t size = 80; size < 400; size += 3) {
        SCOPED_TRACE(size);
        SetView set;
        ASSERT_EQ(Build(stub_, made.Data, size, false, set).Text, "");
        Walked w;
        ASSERT_NO_FATAL_FAILURE(Walk(set.Archive, ReadSource(made.Data), w));
        ExpectNoUnitCut(set, w, size);
        for (size_t k = 1; k < set.Starts.size(); k++)
            if (w.Data[1].Begin < set.Starts[k] && set.Starts[k] < w.Data[1].End) cutInFolderData++;
    }
    EXPECT_GT(cutInFolderData, 0u);
}

TEST_F(SpannedSet, RecordsPointIntoTheVolumesAndTheSummaryKnowsTheCuts) {
    for (const SplitCase& c : SplitCases) {
        const Bytes zip = ReadBytes(ArchiveFixture(c.Fixture));
        const std::vector<SourceEntry> source = ReadSource(zip);
        const uint32_t size = c.Size + (c.Exe ? ProgramSize(zip) : 0);
        SCOPED_TRACE(std::string(c.Fixture) + (c.Exe ? " .EXE " : " .ZIP ") + std::to_string(size));
        SetView set;
        ASSERT_EQ(Build(stub_, zip, size, c.Exe, set).Text, "");
        Walked w;
        ASSERT_NO_FATAL_FAILURE(Walk(set.Archive, source, w));
        const Bytes& a = set.Archive;
        ASSERT_EQ(set.Summary.Entries.size(), source.size());

        for (size_t i = 0; i < source.size(); i++) {
            SCOPED_TRACE(source[i].Name);
            // The central header's disk number (offset 34) and local offset (offset 42) must match
            // where At places the local header, and that file offset must hold a local header
            // signature.
            const VolumePosition local = set.At(w.Locals[i]);
            EXPECT_EQ(GetU16(&a[w.Centrals[i] + 34]), local.Volume);
            EXPECT_EQ(GetU32(&a[w.Centrals[i] + 42]), local.Offset);
            EXPECT_EQ(GetU32(&(*set.Volumes[local.Volume])[local.Offset]), 0x04034b50u);

            const EntrySpan& span = set.Summary.Entries[i];
            const Interval data = w.Data[i];
            // Each nonzero volume start from the data's first read byte up to, not including, its
            // end is a cut, given as the data bytes before it; e.g. data from 1000 to 5000 and a
            // volume at 3000 give cut 2000.
            std::vector<uint32_t> cuts;
            for (size_t b : set.Starts)
                if (b > 0 && data.Begin <= b && b < data.End) cuts.push_back(static_cast<uint32_t>(b - data.Begin));
            EXPECT_EQ(span.Name, source[i].Name);
            // Disk counts from 1 while Volume counts from 0.
            EXPECT_EQ(span.Disk, local.Volume + 1);
            // DataOffset is the offset, in the local header's volume file, of the first byte read
            // in blocks, past any encryption header.
            EXPECT_EQ(span.DataOffset, local.Offset + (data.Begin - w.Locals[i]));
            EXPECT_EQ(span.DataSize, data.End - data.Begin);
            EXPECT_EQ(span.Cuts, cuts);
        }

        // End record fields: this disk at 4, the central directory's first disk at 6, its entries
        // on this disk at 8, all entries at 10, its size at 12 and its offset in its first disk at
        // 16.
        const unsigned char* end = &a[w.End];
        const VolumePosition endAt = set.At(w.End), central = set.At(w.Centrals[0]);
        // Counts the central headers that lie on the end record's disk.
        const auto onLastDisk = std::count_if(w.Centrals.begin(), w.Centrals.end(),
                                              [&](size_t p) { return set.At(p).Volume == endAt.Volume; });
        EXPECT_EQ(endAt.Volume, set.Volumes.size() - 1);
        EXPECT_EQ(GetU16(end + 4), endAt.Volume);
        EXPECT_EQ(GetU16(end + 6), central.Volume);
        EXPECT_EQ(GetU16(end + 8), onLastDisk);
        EXPECT_EQ(GetU16(end + 10), source.size());
        EXPECT_EQ(GetU32(end + 12), w.End - w.Centrals[0]);
        EXPECT_EQ(GetU32(end + 16), central.Offset);
    }
}

// The way the header tells a test to cut an entry's data after k bytes at the end of disk 1.
TEST_F(SpannedSet, VolumeSizeFromDataOffsetCutsTheDataThere) {
    // Using DataOffset + k as the volume size ends disk 1 k bytes into the entry's data, since
    // DataOffset counts from the start of the volume file.
    const Bytes zip = ReadBytes(ArchiveFixture("info-zip-0.zip"));
    const std::string name = "large/log.txt";
    const auto find = [&](const SetView& set) {
        return std::find_if(set.Summary.Entries.begin(), set.Summary.Entries.end(),
                            [&](const EntrySpan& e) { return e.Name == name; });
    };
    for (const bool exe : {false, true}) {
        SetView whole;
        ASSERT_EQ(Build(stub_, zip, AnySize, exe, whole).Text, "");
        const auto entry = find(whole);
        ASSERT_NE(entry, whole.Summary.Entries.end());
        ASSERT_EQ(entry->Disk, 1);
        ASSERT_TRUE(entry->Cuts.empty());
        // The entry's data in the source, empty if the name is not found.
        const Bytes data = [&] {
            for (const SourceEntry& e : ReadSource(zip))
                if (e.Name == name) return e.Data;
            return Bytes();
        }();
        for (const uint32_t k : {32768u, 65536u, 1000u, 0u}) {
            SCOPED_TRACE(std::string(exe ? ".EXE " : ".ZIP ") + std::to_string(k));
            const uint32_t size = entry->DataOffset + k;
            SetView set;
            ASSERT_EQ(Build(stub_, zip, size, exe, set).Text, "");
            const auto cut = find(set);
            // Two cuts show that the data also runs past the end of the second volume.
            ASSERT_GE(cut->Cuts.size(), 2u);
            EXPECT_EQ(cut->DataOffset, entry->DataOffset);
            EXPECT_EQ(cut->Cuts[0], k);
            // The second volume holds only this entry's data, so the next cut comes one full
            // volume size after k.
            EXPECT_EQ(cut->Cuts[1], k + size);
            const Bytes& first = *set.Volumes[0];
            const Bytes& second = *set.Volumes[1];
            ASSERT_EQ(first.size(), size);
            // The last k bytes of disk 1 are the data's first k, and disk 2 goes on from byte k.
            EXPECT_EQ(Bytes(first.end() - k, first.end()), Bytes(data.begin(), data.begin() + k));
            EXPECT_EQ(Bytes(second.begin(), second.begin() + 100), Bytes(data.begin() + k, data.begin() + k + 100));
        }
    }
}

// The largest unit fits a volume of its own size exactly; one byte less is refused, naming it.
TEST_F(SpannedSet, RefusesVolumesTooSmallForAHeaderNamingIt) {
    const Bytes zip = ReadBytes(ArchiveFixture("info-zip-9.zip"));
    SetView whole;
    ASSERT_EQ(Build(stub_, zip, AnySize, false, whole).Text, "");
    Walked w;
    ASSERT_NO_FATAL_FAILURE(Walk(whole.Archive, ReadSource(zip), w));
    size_t largest = 0;
    for (const Interval& unit : w.Units) largest = std::max(largest, unit.End - unit.Begin);
    // The first unit starts at 0, so its End is its size: the marker, the first local header and
    // any encryption header.
    const size_t first = w.Units[0].End, program = ProgramSize(zip);
    const auto bytes = [](size_t n) { return std::to_string(n) + "-byte "; };

    // A .ZIP volume of exactly the largest unit is taken and one byte less is refused; with .EXE
    // volumes the first must hold the program part plus the first unit.
    const struct {
        bool Exe;
        size_t Size;
        std::string Expected;  // empty: accepted
    } cases[] = {
        {false, largest, ""},
        {false, largest - 1, "volumes of " + std::to_string(largest - 1) + " bytes cannot hold the " + bytes(largest)},
        {true, program + first, ""},
        {true, program + first - 1,
         "volumes of " + std::to_string(program + first - 1) + " bytes: the first cannot hold the " + bytes(program) +
             "program part and the " + bytes(first) + "local header of entry \"" + ReadSource(zip)[0].Name +
             "\" after it"},
        {true, program, "volumes of " + std::to_string(program) + " bytes: the first cannot hold"},
        {false, 1, "volumes of 1 bytes cannot hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Size) + (c.Exe ? " .EXE" : " .ZIP"));
        SetView set;
        const BuildError error = Build(stub_, zip, static_cast<uint32_t>(c.Size), c.Exe, set);
        // Accepted sizes must still split the set.
        if (c.Expected.empty()) {
            EXPECT_EQ(error.Text, "");
            EXPECT_GT(set.Volumes.size(), 1u);
        } else {
            EXPECT_EQ(error.Source, ErrorSource::Settings);
            // Only the message's prefix is compared, so the refusal may go on after it.
            EXPECT_EQ(error.Text.compare(0, c.Expected.size(), c.Expected), 0) << error.Text;
        }
    }
}

TEST_F(SpannedSet, DiskOneCarriesTheProgramWithItsRecord) {
    const Bytes zip = ReadBytes(ArchiveFixture("info-zip-encrypted.zip"));
    uint32_t total = 0;
    for (const SourceEntry& e : ReadSource(zip)) total += e.UncompressedSize;
    // FileAlignment lies 60 bytes past the PE signature whose offset is at 0x3C: 4 for the
    // signature, 20 for the file header, 36 into the optional header.
    const uint32_t fileAlignment = GetU32(&stub_[GetU32(&stub_[0x3C]) + 60]);
    SfxSettings settings;
    settings.Folder = "C:\\Kelvor";
    settings.Info = "spanned";

    const struct {
        bool Exe;
        CrcCoverage Crc;
    } cases[] = {{false, CrcCoverage::Whole}, {true, CrcCoverage::Whole}, {true, CrcCoverage::AfterHeaders}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Exe ? ".EXE" : ".ZIP");
        settings.Crc = c.Crc;
        SetView set;
        // With .EXE volumes the 2000 bytes come on top of the program part.
        ASSERT_EQ(Build(stub_, zip, c.Exe ? ProgramSize(zip) + 2000 : 2000, c.Exe, set, settings).Text, "");
        // .ZIP volumes add the program-only .EXE file, so at least 3 files; .EXE volumes need at
        // least 2.
        ASSERT_GE(set.Files.size(), 3u - c.Exe);
        const Bytes& program = set.Files[0].Data;
        EXPECT_EQ(set.Files[0].Disk, 1);
        EXPECT_EQ(set.Files[0].Extension, ".EXE");
        EXPECT_EQ(set.Files[1].Disk, c.Exe ? 2 : 1);
        EXPECT_EQ(set.Files[1].Extension, c.Exe ? ".EXE" : ".ZIP");
        RecordView record{};
        ASSERT_TRUE(ReadRecord(program, record));
        const bool afterHeaders = c.Crc == CrcCoverage::AfterHeaders;
        EXPECT_EQ(record.Flags, 0x1000u | 0x100 | (c.Exe ? 0x8000 : 0) | (afterHeaders ? 0x800 : 0));
        EXPECT_EQ(record.EndRecordOffset, 0u) << "the end record lies on the last disk";
        EXPECT_EQ(record.TotalSize, total);
        EXPECT_EQ(record.CompleteMarker, 0xFFFF);
        // The entry point is read 40 bytes past the PE signature, at offset 16 of the optional
        // header.
        EXPECT_EQ(record.EntryPoint, GetU32(&stub_[GetU32(&stub_[0x3C]) + 40]));
        // The strings run from StringsOffset to ArchiveOffset: the 9-character folder, four NULs,
        // the 7-character info and one NUL make 21 bytes, and the explicit length keeps the inner
        // NULs.
        EXPECT_EQ(std::string(program.begin() + record.StringsOffset, program.begin() + record.ArchiveOffset),
                  std::string("C:\\Kelvor\0\0\0\0spanned\0", 21));
        // AfterHeaders starts the CRC at the section table and Whole at byte 0; both end at
        // ArchiveOffset, and the CRC is worked out independently of the builder.
        const size_t start = afterHeaders ? SectionTableAt(program) : 0;
        EXPECT_EQ(record.ImageCrc, IndependentImageCrc(program, record.Offset, start, record.ArchiveOffset));
        if (c.Exe)
            EXPECT_EQ(GetU32(&program[record.ArchiveOffset]), 0x08074b50u) << "the archive begins with the marker";
        else
            EXPECT_EQ(program.size(), record.ArchiveOffset);

        // The strings are the last section, the archive after it outside every section.
        const unsigned char* added =
            &program[SectionTableAt(program) + 40 * (GetU16(&program[GetU32(&program[0x3C]) + 6]) - 1)];
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(added), 8), "_kelvor_");
        // The added section's raw data starts at offset 20, right after the stub's bytes, and its
        // raw size at offset 16 brings it to ArchiveOffset and must be a multiple of
        // FileAlignment.
        EXPECT_EQ(GetU32(added + 20), stub_.size());
        EXPECT_EQ(GetU32(added + 20) + GetU32(added + 16), record.ArchiveOffset);
        EXPECT_EQ(GetU32(added + 16) % fileAlignment, 0u);
    }
}

}  // namespace
