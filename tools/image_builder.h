// One image from a stub, an archive and the settings: the builder's whole job, files or not.
#pragma once
#include "tools/build_options.h"
#include "tools/build_result.h"
#include "tools/byte_stream.h"

// Writes the image to the empty image sink: the program part first, then the archive copied in
// chunks from zip, then the program part again with its section header, record and ImageCrc.
BuildError BuildImage(const Bytes& stub, const ByteSource& zip, const SfxSettings& settings, ByteSink image,
                      ImageSummary& summary);
