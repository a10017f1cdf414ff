// The image's resources: the stub's, with the icon, version information and manifest the settings ask for.
#pragma once
#include "tools/output/sfx_settings.h"
#include "tools/output/build_result.h"
#include "tools/pe/resource_tree.h"

struct ImageResources {
    Bytes Tree;                      // laid out at the appended section's start; empty: the stub's stay
    std::vector<FileSpan> StubTree;  // the stub's own tree and data, cleared in the image
};

// Whether the settings ask for any resource of the stub to change.
bool ChangesResources(const ResourceSettings& settings);

// Reads the stub's resources and makes the image's from them when the settings ask for changes:
// the icon replaces every icon and icon group, the version information replaces the stub's, and
// --admin sets the manifest's requested execution level.
BuildError MakeImageResources(const Bytes& stub, const PeLayout& pe, const ResourceSettings& settings,
                              ImageResources& resources);

// In program, the image's first bytes with the appended section's header written: clears the
// stub's tree and points the header's resource entry at the new tree, when there is one.
void PointAtResources(Bytes& program, const PeLayout& pe, const ImageResources& resources);
