// Raw DEFLATE compression for the entries the builder writes itself.
#pragma once
#include <cstddef>
#include "tools/byte_order.h"

// data as one raw DEFLATE stream at level (1 to 9), as a ZIP entry of method 8 holds it.
Bytes DeflateRaw(const unsigned char* data, size_t size, int level);
