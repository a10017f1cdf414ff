// One image from a stub, an archive and the settings: the builder's whole job, files or not.
#pragma once
#include "tools/io/byte_stream.h"
#include "tools/output/build_result.h"
#include "tools/output/sfx_settings.h"
#include "tools/zip/zip_reader.h"

// Writes the image to the empty image sink: the program part first, then the archive, whose model
// ReadZipArchive made, its data copied in chunks from zip, then the program part again with its
// section header, record and ImageCrc.
BuildError BuildImage(const Bytes& stub, ZipArchive& archive, const ByteSource& zip, const SfxSettings& settings,
                      ByteSink image, ImageSummary& summary);

// The same from the archive's bytes alone, read here.
BuildError BuildImage(const Bytes& stub, const ByteSource& zip, const SfxSettings& settings, ByteSink image,
                      ImageSummary& summary);
