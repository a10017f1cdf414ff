// The configuration record itself: the one place its signature bytes occur in the program.
#include "records/sfx_config.h"

SfxConfigRecord SfxConfig = {{'H', 'Z', 'Q', 0x01, 's', 'f', 'x', 0x02}, 0, 0, 0, 0, 0, 0, {}, 0, {}, 0};
