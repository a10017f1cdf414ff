// The five NUL-terminated strings the stub reads after its program part.
#pragma once
#include <string>
#include "tools/output/sfx_settings.h"
#include "tools/io/byte_order.h"

// Fills block, or returns the limit that a text breaks: the stub's buffers are fixed.
std::string MakeStringsBlock(const SfxSettings& settings, Bytes& block);
