// The builder's one model of a ZIP archive, and the one reader that fills it or refuses damage.
#pragma once
#include <string>
#include <vector>
#include "tools/byte_order.h"
#include "tools/byte_stream.h"
#include "tools/end_record.h"

struct ZipEntry {
    std::string Name;
    uint16_t LocalFlags;  // the stub reads these: bit 3 means a descriptor follows the data
    uint16_t Method;      // one in both headers
    uint32_t Crc, CompressedSize, UncompressedSize;  // from the central directory, ZIP64 values taken in
    uint32_t LocalOffset;
    Bytes LocalHeader;    // signature to the end of the extra field, as found
    Bytes CentralHeader;  // signature to the end of the comment, as found
    uint64_t DataOffset;  // of the entry's data in the source archive
    bool LocalZip64, CentralZip64;  // the header holds a ZIP64 extra field
};

struct ZipEnd {
    uint64_t At;       // of the end record
    EndRecord Record;  // as found
    bool Zip64;        // a ZIP64 end record and its locator come before it, and hold the values read
};

struct ZipArchive {
    std::vector<ZipEntry> Entries;  // in central directory order
    ZipEnd End;
    Bytes Comment;
    unsigned NamesRewritten = 0;  // entries given one name for every tool (AgreeOnNames)
};

// A whole archive, or the last volume of a set split by another tool, which must hold the whole
// central directory: its local headers lie on the other volumes, so each entry's LocalHeader
// stays empty, DataOffset 0, and LocalFlags holds the central directory's flags.
enum class ZipSource { WholeArchive, LastVolume };

// Sets at to the end record's offset in zip; returns "" or why there is none to be found.
std::string FindEndRecord(const ByteSource& zip, uint64_t& at);

// "entry "NAME": ", the start of every refusal that names an entry; control bytes escaped.
std::string QuotedEntry(const std::string& name);

// The name fit for one line of text: a NUL or other control byte would cut or break it.
std::string ShownName(const std::string& name);

// Fills archive with every record, ZIP64 values taken in, or returns the one line that says what
// is damaged or needs values past 32 bits, naming the entry at fault. Local headers must agree
// with their central ones on name, method, flags the stub reads, CRC and sizes. Reads the
// records alone, never the entries' data.
std::string ReadZipArchive(const ByteSource& zip, ZipSource source, ZipArchive& archive);
