// Stand-in stub for builder tests: exits 0 only when a builder has filled its record.
#include <windows.h>
#include "records/sfx_config.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Read at run time from the loaded image, so the exit code shows what the builder wrote.
    return SfxConfig.ArchiveOffset != 0 && SfxConfig.CompleteMarker != 0 ? 0 : 1;
}
