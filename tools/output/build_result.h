// What a build reports: the error that stopped it, or what it wrote into the program's record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "image/pe_headers.h"
#include "records/sfx_config.h"

// Output: a read or write that failed, its text naming the file.
enum class ErrorSource { None, Settings, Stub, Archive, Output };

struct BuildError {
    ErrorSource Source = ErrorSource::None;
    std::string Text;  // one line; empty when the build succeeded
};

struct ImageSummary {
    SfxConfigRecord Record;  // as written into the image
    size_t Entries;
    size_t EncryptedEntries;
    unsigned SizesFilled;       // local headers given the sizes of their data descriptors
    unsigned NamesRewritten;    // entries whose Unicode Path field became their header's UTF-8 name
    uint64_t CompressedSize;    // of all entries' data
    uint32_t CrcStart;          // first byte ImageCrc covers (with Record.ImageCrc not 0)
    const PeFormat* StubFormat;  // the kind of program the image is
};
