// The builder's one model of a ZIP archive, and the one reader that fills it or refuses damage.
#pragma once
#include <string>
#include <vector>
#include "tools/io/byte_order.h"
#include "tools/io/byte_stream.h"
#include "tools/zip/end_record.h"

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

// A whole archive, or the last volume of a set split by another tool, which must hold the whole
// central directory: its local headers lie on the other volumes, so each entry's LocalHeader
// stays empty, DataOffset 0, and LocalFlags holds the central directory's flags.
enum class ZipSource { WholeArchive, LastVolume };

struct ZipArchive {
    ZipSource Source = ZipSource::WholeArchive;
    std::vector<ZipEntry> Entries;  // in central directory order
    ZipEnd End;
    Bytes Comment;
    unsigned NamesRewritten = 0;  // entries given one name for every tool (AgreeOnNames)
};

// The ZIP64 extra field among the extra bytes, as the reader looks for it: the sub-fields' chain
// followed from the first, a sub-field cut short included; its values and their size (cut to the
// extra bytes), or null when there is none.
const unsigned char* FindZip64Field(const unsigned char* extra, size_t length, size_t& size);

// "entry "NAME": ", the start of every refusal that names an entry; control bytes escaped.
std::string QuotedEntry(const std::string& name);

// The name fit for one line of text: a NUL or other control byte would cut or break it.
std::string ShownName(const std::string& name);

// Fills archive with every record, ZIP64 values taken in, or returns the one line that says what
// is damaged or needs values past 32 bits, naming the entry at fault: the one reading of an
// archive in a build, whose model every later step takes. Local headers must agree
// with their central ones on name, method, flags the stub reads, CRC and sizes. Reads the
// records alone, never the entries' data.
std::string ReadZipArchive(const ByteSource& zip, ZipSource source, ZipArchive& archive);
