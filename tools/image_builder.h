// One image from a stub, an archive and the settings: the builder's whole job, without files.
#pragma once
#include "tools/build_options.h"
#include "tools/build_result.h"
#include "tools/byte_order.h"

BuildError BuildImage(const Bytes& stub, const Bytes& zip, const SfxSettings& settings, Bytes& image,
                      ImageSummary& summary);
