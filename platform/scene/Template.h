// SPDX-License-Identifier: MIT
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace platform {

// An object description to copy at run time with SceneManager::Instantiate:
// an object of a scene file (often kept inactive) or a file under
// scenes-data/templates/. Holds the parsed description, not a live object.
struct Template {
    std::shared_ptr<const nlohmann::json> node;
    // Where it came from, for messages: "scenes-data/Title.json:TileTemplate".
    std::string origin;

    bool IsSet() const { return node != nullptr; }
};

} // namespace platform
