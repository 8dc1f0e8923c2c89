// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Template.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace platform {

class ComponentRegistry;
class SceneLoader;

// A field that an override set, relative to the placed object: `path` is ""
// for the object itself or its children's names ("Number"), `type` the
// component ("" for the object's own keys such as "position").
struct OverriddenField {
    std::string path;
    std::string type;
    std::string field;
};

// One placed template as the loader builds it.
struct PlacedObject {
    // The template's description with the placement's name and overrides
    // applied; nothing in it is placed any more.
    nlohmann::json node;
    // Where the template came from, for messages:
    // "scenes-data/templates/NumberButton.json" or "scenes-data/Title.json:Path".
    std::string origin;
    std::vector<OverriddenField> overridden;
};

// Expands the placed templates of one scene or template file for the
// SceneLoader. A placement is an object description that copies a template
// (an object of the same file, "@Path", or "templates/NAME") and changes
// some of its fields:
//     {"name": "Chain4", "template": "templates/NumberButton",
//      "overrides": [{"type": "RectTransform", "anchoredPosition": [-300, 0]},
//                    {"path": "Number", "type": "Text", "text": "4"}]}
// Every child path, component type and field an override names is checked
// here, so a fault names the file, the object path and the field; the values
// are checked as every other field when the loader assigns them. A template
// is expanded in its own file, so its "@Path" placements mean its own objects.
// A placement that places itself, however indirectly, is refused, and one
// build copies at most kMaxPlacedBytes of placed description.
class TemplatePlacer {
public:
    // `roots` are the top objects of `file` (a template file's one object),
    // which "@Path" templates are found among; they must outlive the placer.
    TemplatePlacer(const SceneLoader& loader, const ComponentRegistry& registry, std::string file,
                   std::vector<const nlohmann::json*> roots);
    TemplatePlacer(const TemplatePlacer&) = delete;
    TemplatePlacer& operator=(const TemplatePlacer&) = delete;

    // Whether an object description places a template (has "template").
    static bool IsPlacement(const nlohmann::json& node);

    // Expands placement `node`, a child of the object at `parentPath` ("" at
    // the top), that is to stand `depth` levels down (1 for a top object).
    // Throws SceneDataError naming the file, the object and the fault.
    PlacedObject Place(const nlohmann::json& node, const std::string& parentPath, int depth);

    // A copy of the object description `node` (a child of `parentPath`, to
    // stand `depth` levels down) in which every placement, at any depth, is
    // expanded. An expansion deeper than the files' own limit is refused, so
    // no copy of it recurses deeper than a file's tree would.
    nlohmann::json Expanded(const nlohmann::json& node, const std::string& parentPath, int depth);

private:
    // What the placers of one build share: the bytes they may still copy,
    // the templates being expanded (innermost last) and the template files
    // read so far, by path.
    struct Shared {
        std::size_t bytesLeft;
        std::vector<std::string> placing;
        std::map<std::string, Template> files;
    };

    TemplatePlacer(const SceneLoader& loader, const ComponentRegistry& registry, std::string file,
                   std::vector<const nlohmann::json*> roots, Shared& shared);

    // The template `ref` names, expanded; `where` is the placement's path.
    nlohmann::json Resolve(const nlohmann::json& ref, const std::string& where, int depth,
                           std::string& origin);
    // The object of this file at `path` ("A/B"), expanded; null if none.
    const nlohmann::json* Find(const std::string& path, std::deque<nlohmann::json>& scratch);
    void ApplyOverride(const nlohmann::json& override, PlacedObject& placed,
                       const std::string& objectPath);
    [[noreturn]] void Fail(const std::string& objectPath, const std::string& message) const;

    const SceneLoader& loader_;
    const ComponentRegistry& registry_;
    std::string file_;
    std::vector<const nlohmann::json*> roots_;
    Shared own_;
    Shared& shared_;
};

// How much placed description one build may copy (as JSON text would hold
// it): as much as the largest file, so that placements cannot multiply a
// small file into more than a large one would give.
inline constexpr std::size_t kMaxPlacedBytes = 4u << 20;
// How deep templates may be placed inside templates.
inline constexpr std::size_t kMaxPlacementNesting = 32;

} // namespace platform
