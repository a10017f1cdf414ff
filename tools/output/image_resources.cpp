// The image's resource tree made from the stub's and the settings' icon, version and elevation.
#include "tools/output/image_resources.h"
#include <algorithm>

namespace {

// What the builder adds is in the stub's own language, English (United States).
constexpr uint16_t AddedLanguage = 0x0409;
// Icon images take ids from FirstId on (three images get 1, 2 and 3), and the icon group and
// version information also use id 1.
constexpr uint16_t ManifestId = 1, FirstId = 1;
constexpr uint16_t IconGroupType = 1;

// Only numeric types match, so a leaf whose type is a name never counts as an icon, group, version
// or manifest, and it is kept.
bool IsType(const Resource& leaf, uint16_t type) { return leaf.Type.Text.empty() && leaf.Type.Id == type; }

Resource Added(uint16_t type, uint16_t id, Bytes data) {
    return {{type, {}}, {id, {}}, AddedLanguage, 0, std::move(data)};
}

// The icons, numbered from 1, and the one group that lists them.
void AddIcon(const std::vector<IconImage>& images, std::vector<Resource>& resources) {
    // The group header holds 0, the icon type 1 and the image count; each image then adds its
    // stored header followed by its id.
    Bytes group;
    AppendU16(group, 0);
    AppendU16(group, IconGroupType);
    AppendU16(group, static_cast<uint16_t>(images.size()));
    for (size_t i = 0; i < images.size(); i++) {
        const auto id = static_cast<uint16_t>(FirstId + i);
        group.insert(group.end(), images[i].Header.begin(), images[i].Header.end());
        AppendU16(group, id);
        resources.push_back(Added(RtIcon, id, images[i].Data));
    }
    resources.push_back(Added(RtGroupIcon, FirstId, group));
}

// The level attribute of the requestedExecutionLevel element becomes requireAdministrator.
bool RequireAdministrator(Bytes& manifest) {
    std::string text(manifest.begin(), manifest.end());
    const size_t element = text.find("requestedExecutionLevel");
    const size_t end = text.find('>', element);
    const size_t level = text.find(" level=\"", element);
    if (element == std::string::npos || end == std::string::npos || level > end) return false;
    // The value starts just past the eight characters of ' level="'; for level="asInvoker" the
    // nine letters between the quotes are replaced. Only the first requestedExecutionLevel is
    // looked at, and its level must come before that element's first '>'.
    const size_t value = level + 8, valueEnd = text.find('"', value);
    if (valueEnd > end) return false;
    text.replace(value, valueEnd - value, "requireAdministrator");
    manifest.assign(text.begin(), text.end());
    return true;
}

std::string SetAdministrator(std::vector<Resource>& resources) {
    bool found = false;
    for (Resource& leaf : resources) {
        // Every manifest leaf with name id 1 is changed, in whatever language; the first one
        // without a level stops the build.
        if (!IsType(leaf, RtManifest) || !leaf.Name.Text.empty() || leaf.Name.Id != ManifestId) continue;
        if (!RequireAdministrator(leaf.Data))
            return "its manifest names no requestedExecutionLevel level for --admin to change";
        found = true;
    }
    return found ? "" : "it has no manifest for --admin to change";
}

}  // namespace

bool ChangesResources(const ResourceSettings& settings) {
    return !settings.Icon.empty() || !settings.Version.Strings.empty() || settings.Admin;
}

BuildError MakeImageResources(const Bytes& stub, const PeLayout& pe, const ResourceSettings& settings,
                              ImageResources& resources) {
    // Reset so that an empty Tree means the stub's resources stay, which PointAtResources relies
    // on.
    resources = ImageResources{};
    if (!ChangesResources(settings)) return {};
    if (!pe.ResourceEntryAt) return {ErrorSource::Stub, "its PE header has no entry for resources"};
    std::vector<Resource> leaves;
    std::string problem = ReadResourceTree(stub, pe, leaves, resources.StubTree);
    if (problem.empty() && settings.Admin) problem = SetAdministrator(leaves);
    if (!problem.empty()) return {ErrorSource::Stub, problem};
    const bool icon = !settings.Icon.empty(), version = !settings.Version.Strings.empty();
    // With an icon, every numeric icon and icon group goes, so none is left that the new group
    // does not list; version leaves go only when new version strings are given.
    leaves.erase(std::remove_if(leaves.begin(), leaves.end(),
                                [&](const Resource& leaf) {
                                    return (icon && (IsType(leaf, RtIcon) || IsType(leaf, RtGroupIcon))) ||
                                           (version && IsType(leaf, RtVersion));
                                }),
                 leaves.end());
    if (icon) AddIcon(settings.Icon, leaves);
    if (version) leaves.push_back(Added(RtVersion, FirstId, VersionResource(settings.Version)));
    // Laid out for the appended section's start, where ProgramWithStrings places the tree.
    resources.Tree = WriteResourceTree(leaves, AppendedSectionRva(pe));
    return {};
}

void PointAtResources(Bytes& program, const PeLayout& pe, const ImageResources& resources) {
    if (resources.Tree.empty()) return;
    // Nothing reading the file can take the stub's manifest or icon for the image's.
    for (const FileSpan& span : resources.StubTree)
        std::fill_n(program.begin() + span.Offset, span.Size, 0);
    // The resource entry's address, then its size 4 bytes on.
    PutU32(&program[pe.ResourceEntryAt], AppendedSectionRva(pe));
    PutU32(&program[pe.ResourceEntryAt + 4], static_cast<uint32_t>(resources.Tree.size()));
}
