// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Scene.h"
#include "platform/scene/SceneFiles.h"
#include "platform/scene/Template.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

namespace platform {

class Engine;

// A scene file that cannot be loaded: the message names the file, the object
// path and the field.
struct SceneDataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Builds scenes and templates from scene data (scenes-data/NAME.json). Every
// type, field, method and reference is checked; any fault fails the whole
// build with one SceneDataError, and nothing of it reaches a scene. Built
// objects are not yet woken: the SceneManager wakes them once installed.
//
// File format:
//   {"objects": [ {"name": "Tile 0", "active": true,
//                  "position": [x, y, z], "scale": [x, y, z], "rotation": [x, y, z],
//                  "components": [ {"type": "Tile", "field": value, ...} ],
//                  "children": [ ... ]} ]}
// References are "@A/B" (from the scene root) or "./A" and "." (from the object
// that carries the component); templates are "@A/B" or "templates/NAME".
// An object may instead place a copy of a template, changing some fields:
//   {"name": "Chain4", "template": "templates/NumberButton",
//    "overrides": [ {"type": "RectTransform", "anchoredPosition": [-300, 0]},
//                   {"path": "Number", "type": "Text", "text": "4"},
//                   {"type": "Button", "onClick": {"arg": "4"}},
//                   {"path": "Number", "active": false} ]}
// Each override addresses the placed object or its child at "path" (names
// from the placed object down) and one component of `type` on it, or without
// "type" the object's own "active", "position", "scale" and "rotation"; its
// other keys are fields as a component entry writes them. An object value
// merges into the object the field holds, key by key; any other value takes
// the field's place. The copy is then built as if written out in full (see
// TemplatePlacer).
class SceneLoader {
public:
    SceneLoader(Engine& engine, std::string dataDir);

    // Builds scene `name` from DATADIR/NAME.json.
    std::unique_ptr<Scene> LoadScene(const std::string& name);
    // Builds a scene from an already parsed document; `file` names it in messages.
    std::unique_ptr<Scene> BuildScene(const std::string& name, const nlohmann::json& doc,
                                      const std::string& file);
    // Builds one object tree from a template. Absolute references resolve
    // against `scene` (may be null).
    std::unique_ptr<GameObject> BuildTemplate(const Template& tmpl, const Scene* scene);
    // Reads DATADIR/templates/NAME.json.
    Template LoadTemplateFile(const std::string& name) const;

    const std::string& DataDir() const { return dataDir_; }

    // Takes the files `files` holds from it rather than from the disk, when
    // it is of this loader's directory; null: every file from the disk.
    void UseFiles(std::shared_ptr<const SceneFiles> files) { files_ = std::move(files); }

    // Every object name the scene files and templates of the data directory
    // give, and those their components make at run time; files that cannot
    // be read are passed over (loading them reports the fault).
    std::set<std::string> KnownObjectNames() const;

private:
    // The file at `path`, from the files in use or else from the disk.
    std::shared_ptr<const nlohmann::json> ReadFile(const std::string& path) const;

    Engine& engine_;
    std::string dataDir_;
    std::shared_ptr<const SceneFiles> files_;
};

// The largest scene or template file read, and how deep its arrays and
// objects may nest (the shipped scenes nest 14 deep).
inline constexpr std::size_t kMaxSceneFileBytes = 4u << 20;
inline constexpr int kMaxSceneNesting = 64;

// Reads a whole JSON file: a regular file of at most kMaxSceneFileBytes
// nesting at most kMaxSceneNesting deep. Throws SceneDataError naming the
// file, and the line for a fault in its text.
nlohmann::json ReadJsonFile(const std::string& path);

} // namespace platform
