// One image from a stub, an archive and the settings: the builder's whole job, without files.
#pragma once
#include <string>
#include "image/sfx_config.h"
#include "tools/build_options.h"
#include "tools/byte_order.h"

enum class ErrorSource { None, Settings, Stub, Archive };

struct BuildError {
    ErrorSource Source = ErrorSource::None;
    std::string Text;  // one line; empty when the build succeeded
};

struct ImageSummary {
    SfxConfigRecord Record;  // as written into the image
    size_t Entries;
    size_t EncryptedEntries;
    unsigned SizesFilled;       // local headers given the sizes of their data descriptors
    uint64_t CompressedSize;    // of all entries' data
    uint32_t CrcStart;          // first byte ImageCrc covers (with Record.ImageCrc not 0)
};

BuildError BuildImage(const Bytes& stub, const Bytes& zip, const SfxSettings& settings, Bytes& image,
                      ImageSummary& summary);
