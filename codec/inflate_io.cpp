// The decoder's view of its input, shared by the decoder and whoever feeds it.
#include "codec/inflate_io.h"

InflateInputRecord InflateInput;
