// SPDX-License-Identifier: MIT
#include "platform/scene/TemplatePlacer.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneLoader.h"

#include <algorithm>
#include <sstream>

namespace platform {

namespace {

using Json = nlohmann::json;

// About the length of a value as JSON text: what copying it costs.
std::size_t TextSize(const Json& v) {
    if (v.is_object()) {
        std::size_t n = 2;
        for (const auto& [key, value] : v.items()) {
            // The 4 stands for the two quotes, the colon and the comma around a key, so {"a":"bc"}
            // counts 2 + (1 + 4) + (2 + 2) = 11 for 10 characters of text.
            n += key.size() + 4 + TextSize(value);
        }
        return n;
    }
    if (v.is_array()) {
        std::size_t n = 2;
        for (const auto& item : v) {
            n += 1 + TextSize(item);
        }
        return n;
    }
    if (v.is_string()) {
        return v.get_ref<const std::string&>().size() + 2;
    }
    // Numbers, booleans and null count a flat 8, however many digits they would print.
    return 8;
}

// A missing name and one that is not a string both give "", so a caller that needs a name has to
// test for empty.
std::string NameOf(const Json& node) {
    if (auto it = node.find("name"); it != node.end() && it->is_string()) {
        return it->get<std::string>();
    }
    return "";
}

// At the top, where the parent path is "", the name stands alone without a leading slash.
std::string Join(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

// "Row/Label" gives "Row"; a path without a slash names a top object and gives "".
std::string ParentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream in(path);
    std::string part;
    while (std::getline(in, part, '/')) {
        parts.push_back(part);
    }
    // getline yields no part after a final slash and none for an empty path. Adding the empty part
    // here makes "A/" give "A" and "", which lets the callers refuse it just as they refuse
    // "A//B".
    if (path.empty() || path.back() == '/') {
        parts.emplace_back();
    }
    return parts;
}

// An override's value for a field: an object merges into the object the
// field holds, key by key (so {"arg": "4"} changes only a binding's
// argument); anything else takes the field's place.
void Merge(Json& into, const Json& value) {
    // Lists are replaced whole, never joined, and a null value is stored as null rather than
    // removing the key.
    if (!into.is_object() || !value.is_object()) {
        into = value;
        return;
    }
    for (const auto& [key, item] : value.items()) {
        // operator[] makes a null entry for a key the field lacks, and the nested call then
        // replaces that null with the item.
        Merge(into[key], item);
    }
}

// The object keys an override without "type" may set.
bool IsOverridableKey(const std::string& key) {
    // "name", "children" and "components" are left out, so an override cannot rename an object or
    // swap its structure.
    return key == "active" || key == "position" || key == "scale" || key == "rotation";
}

} // namespace

// A placer made this way starts a build: shared_ refers to its own own_, with a full byte budget,
// no open templates and no files read.
TemplatePlacer::TemplatePlacer(const SceneLoader& loader, const ComponentRegistry& registry,
                               std::string file, std::vector<const nlohmann::json*> roots)
    : TemplatePlacer(loader, registry, std::move(file), std::move(roots), own_) {}

// Used by Resolve for a template file met during a build. The budget, the open templates and the
// file cache are then the caller's, own_ goes unused, and `shared` must outlive this placer.
TemplatePlacer::TemplatePlacer(const SceneLoader& loader, const ComponentRegistry& registry,
                               std::string file, std::vector<const nlohmann::json*> roots,
                               Shared& shared)
    : loader_(loader), registry_(registry), file_(std::move(file)),
      roots_(std::move(roots)), own_{kMaxPlacedBytes, {}, {}}, shared_(shared) {}

bool TemplatePlacer::IsPlacement(const nlohmann::json& node) {
    return node.is_object() && node.contains("template");
}

PlacedObject TemplatePlacer::Place(const nlohmann::json& node, const std::string& parentPath,
                                   int depth) {
    std::string name;
    if (auto it = node.find("name"); it != node.end()) {
        if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
            Fail(parentPath, "an object needs a non-empty \"name\"");
        }
        name = it->get<std::string>();
    }
    // An unnamed placement takes its template's name, which is unknown until Resolve returns, so
    // faults before that point are reported at the parent's path.
    const std::string where = name.empty() ? parentPath : Join(parentPath, name);
    // Refusing other keys reports a "position" written beside "template" instead of silently
    // dropping it; it belongs in "overrides".
    for (const auto& [key, _] : node.items()) {
        if (key != "name" && key != "template" && key != "overrides") {
            Fail(where, "unknown key \"" + key +
                            "\" (a placed template has \"name\", \"template\" and \"overrides\")");
        }
    }
    const auto ref = node.find("template");
    if (ref == node.end()) {
        Fail(where, "a placed template needs \"template\"");
    }
    PlacedObject placed;
    placed.node = Resolve(*ref, where, depth, placed.origin);
    if (!name.empty()) {
        // This renames the copy that Resolve returned, so other placements of the same template
        // keep its own name.
        placed.node["name"] = name;
    }
    const std::string objectPath = Join(parentPath, NameOf(placed.node));
    if (auto it = node.find("overrides"); it != node.end()) {
        if (!it->is_array()) {
            Fail(objectPath, "\"overrides\" must be a list");
        }
        // Overrides apply in list order: when two set the same plain field the later one wins, and
        // `overridden` lists that field twice.
        for (const auto& override : *it) {
            ApplyOverride(override, placed, objectPath);
        }
    }
    return placed;
}

nlohmann::json TemplatePlacer::Expanded(const nlohmann::json& node, const std::string& parentPath,
                                        int depth) {
    // Place joins the object's name to the path itself, so it gets the parent's path. Depth is not
    // tested here because Place comes back through Resolve to this method with the template's
    // object at the same depth.
    if (IsPlacement(node)) {
        return Place(node, parentPath, depth).node;
    }
    if (!node.is_object()) {
        return node;
    }
    const std::string path = Join(parentPath, NameOf(node));
    // Each level of children adds two levels of JSON, an object and the list around it, so the
    // limit in objects is half the nesting limit.
    if (depth > kMaxSceneNesting / 2) {
        Fail(path, "objects nest deeper than " + std::to_string(kMaxSceneNesting / 2) +
                       " levels of children");
    }
    Json out = Json::object();
    for (const auto& [key, value] : node.items()) {
        // Only "children" is searched for placements. A "template" key inside a component's fields
        // is plain data and is copied as it stands.
        if (key == "children" && value.is_array()) {
            Json children = Json::array();
            for (const auto& child : value) {
                children.push_back(Expanded(child, path, depth + 1));
            }
            out[key] = std::move(children);
        } else {
            out[key] = value;
        }
    }
    return out;
}

nlohmann::json TemplatePlacer::Resolve(const nlohmann::json& ref, const std::string& where,
                                       int depth, std::string& origin) {
    const std::string kForms = "a template is \"@Path\" or \"templates/NAME\", got ";
    if (!ref.is_string()) {
        Fail(where, kForms + detail::Describe(ref));
    }
    const std::string& text = ref.get_ref<const std::string&>();
    const bool inFile = text.rfind("@", 0) == 0;
    if (!inFile && text.rfind("templates/", 0) != 0) {
        Fail(where, kForms + "\"" + text + "\"");
    }
    // 10 is the length of "templates/": "templates/NumberButton" leaves "NumberButton", and
    // "@Row/Label" leaves "Row/Label".
    const std::string name = text.substr(inFile ? 1 : 10);
    // The origin is more than message text: it identifies the template in the check for
    // self-placement and is the key of the file cache.
    origin = inFile ? file_ + ":" + name : loader_.DataDir() + "/templates/" + name + ".json";
    if (shared_.placing.size() >= kMaxPlacementNesting) {
        Fail(where, "templates are placed inside templates more than " +
                        std::to_string(kMaxPlacementNesting) + " deep");
    }
    // If A places "@B" and B places "@A", `placing` holds A and B when A is asked for again, and
    // the expansion stops here instead of recursing.
    if (std::find(shared_.placing.begin(), shared_.placing.end(), origin) !=
        shared_.placing.end()) {
        Fail(where, "template \"" + text + "\" places itself");
    }
    // Taken off again however this ends: a caller may go on after a fault.
    shared_.placing.push_back(origin);
    // Declared after the push, so the refusals above, which throw before it, take nothing off the
    // list.
    struct Unwind {
        std::vector<std::string>& placing;
        ~Unwind() { placing.pop_back(); }
    } unwind{shared_.placing};

    Json result;
    if (inFile) {
        // Find may return a pointer into an object it expanded into `scratch`, so the deque must
        // live until Expanded has copied the result.
        std::deque<Json> scratch;
        const Json* found = Find(name, scratch);
        if (!found) {
            Fail(where, "template \"" + text + "\": no object \"" + text + "\" in this file");
        }
        // The path passed is the template's place in the file, not the placement's, so a fault
        // inside the template is reported where it is written. The depth is the placement's, since
        // that is where the copy will stand.
        result = Expanded(*found, ParentOf(name), depth);
    } else {
        auto cached = shared_.files.find(origin);
        // Each template file is loaded once per build, however often it is placed. A load that
        // throws leaves no cache entry.
        if (cached == shared_.files.end()) {
            try {
                cached = shared_.files.emplace(origin, loader_.LoadTemplateFile(name)).first;
            } catch (const FieldError& e) {
                Fail(where, "template \"" + text + "\": " + e.what());
            }
        }
        // Expanding this file may add others to the map; std::map keeps references to its elements
        // valid through that.
        const Template& file = cached->second;
        TemplatePlacer inner(loader_, registry_, file.origin, {file.node.get()}, shared_);
        result = inner.Expanded(*file.node, "", depth);
    }
    if (!result.is_object()) {
        Fail(where, "template \"" + text + "\" is not an object description");
    }
    // Nested templates are already expanded in `result`, so they count again at each level: a
    // template of 1000 placed in one that adds 500 costs 1000 + 1500. Testing before subtracting
    // keeps the unsigned budget from wrapping.
    const std::size_t size = TextSize(result);
    if (size > shared_.bytesLeft) {
        Fail(where, "placed templates would copy more than " +
                        std::to_string(kMaxPlacedBytes >> 20) + " MiB of scene data");
    }
    shared_.bytesLeft -= size;
    return result;
}

// Walks down one path part at a time, expanding placements met on the way, so "@Panel/Label" can
// reach an object that exists only inside the template Panel places. `scratch` owns those
// expansions; being a deque, it keeps earlier elements in place as it grows.
const nlohmann::json* TemplatePlacer::Find(const std::string& path,
                                           std::deque<nlohmann::json>& scratch) {
    std::vector<const Json*> level = roots_;
    const Json* found = nullptr;
    std::string walked;
    int depth = 1;
    for (const std::string& part : Split(path)) {
        if (part.empty()) {
            return nullptr;
        }
        found = nullptr;
        for (const Json* candidate : level) {
            const Json* node = candidate;
            if (IsPlacement(*node)) {
                // A placed object is named by its placement or else by its template.
                if (auto it = node->find("name"); it != node->end() && *it != part) {
                    continue;
                }
                // A placement with another name was skipped above without being expanded or
                // charged to the byte budget. An unnamed one must be expanded just to learn its
                // name, whether or not it then matches.
                scratch.push_back(Place(*node, walked, depth).node);
                node = &scratch.back();
            }
            if (node->is_object() && NameOf(*node) == part) {
                // Among siblings of the same name the first one wins.
                found = node;
                break;
            }
        }
        if (!found) {
            return nullptr;
        }
        level.clear();
        if (auto it = found->find("children"); it != found->end() && it->is_array()) {
            for (const Json& child : *it) {
                level.push_back(&child);
            }
        }
        walked = Join(walked, part);
        ++depth;
    }
    return found;
}

void TemplatePlacer::ApplyOverride(const nlohmann::json& override, PlacedObject& placed,
                                   const std::string& objectPath) {
    if (!override.is_object()) {
        Fail(objectPath, "override: expected {\"path\": \"CHILD\", \"type\": \"COMPONENT\", "
                         "\"FIELD\": VALUE}, got " +
                             detail::Describe(override));
    }
    Json* target = &placed.node;
    std::string relative;
    // No "path" and "." both mean the placed object itself and leave `relative` empty; an empty
    // string is refused below.
    if (auto it = override.find("path"); it != override.end() && *it != ".") {
        const std::string kChildPath = "a child's path such as \"Label\" or \"Row/Label\"";
        if (!it->is_string()) {
            Fail(objectPath,
                 "override: \"path\" must be " + kChildPath + ", got " + detail::Describe(*it));
        }
        relative = it->get<std::string>();
        for (const std::string& part : Split(relative)) {
            if (part.empty() || part == "." || part == "..") {
                Fail(objectPath, "override: \"path\" \"" + relative + "\" is not " + kChildPath);
            }
            // Names can be compared directly because Resolve left no placement in the tree. The
            // first child of that name is taken.
            Json* next = nullptr;
            if (auto list = target->find("children"); list != target->end() && list->is_array()) {
                for (Json& child : *list) {
                    if (child.is_object() && NameOf(child) == part) {
                        next = &child;
                        break;
                    }
                }
            }
            if (!next) {
                Fail(objectPath, "override: no child \"" + relative + "\" in " + placed.origin);
            }
            target = next;
        }
    }
    const std::string at = relative.empty() ? objectPath : Join(objectPath, relative);

    std::string type;
    const ComponentType* info = nullptr;
    Json* component = nullptr;
    if (auto it = override.find("type"); it != override.end()) {
        if (!it->is_string()) {
            Fail(at, "override: \"type\" must be a component type, got " + detail::Describe(*it));
        }
        type = it->get<std::string>();
        info = registry_.Find(type);
        if (!info) {
            Fail(at, "override: unknown component type \"" + type + "\"");
        }
        // Counting all matches, rather than stopping at the first, is what lets a type that occurs
        // twice on the object be refused.
        int count = 0;
        if (auto list = target->find("components"); list != target->end() && list->is_array()) {
            for (Json& c : *list) {
                if (auto t = c.is_object() ? c.find("type") : c.end(); t != c.end() && *t == type) {
                    component = &c;
                    ++count;
                }
            }
        }
        if (count == 0) {
            Fail(at, "override: no component " + type + " on this object of " + placed.origin);
        }
        if (count > 1) {
            Fail(at, "override: " + std::to_string(count) + " components " + type +
                         " on this object, which an override cannot tell apart");
        }
    }

    bool changed = false;
    for (const auto& [key, value] : override.items()) {
        if (key == "path" || key == "type") {
            continue;
        }
        if (component) {
            // The field is checked against the registered type, not the template's text, so an
            // override may set a field the template leaves out.
            if (!info->FindField(key)) {
                Fail(at, "override: component " + type + ": unknown field \"" + key + "\"");
            }
            Merge((*component)[key], value);
        } else {
            // Without "type" the keys are the object's own, and their values replace the old ones
            // whole, with no merging.
            if (!IsOverridableKey(key)) {
                Fail(at, "override: unknown key \"" + key +
                             "\" (without \"type\" an override sets \"active\", \"position\", "
                             "\"scale\" or \"rotation\")");
            }
            (*target)[key] = value;
        }
        // {"path": "Number", "type": "Text", "text": "4"} is recorded as "Number", "Text", "text".
        placed.overridden.push_back({relative, type, key});
        changed = true;
    }
    // An override holding only "path" or "type" has no effect, so it is reported as a fault.
    if (!changed) {
        Fail(at, "override: changes no field");
    }
}

// Gives messages such as "scenes-data/Title.json: Row/Label: ...", with "(top)" for an empty path.
// Within a template file, file_ is that file's origin.
void TemplatePlacer::Fail(const std::string& objectPath, const std::string& message) const {
    throw SceneDataError(file_ + ": " + (objectPath.empty() ? "(top)" : objectPath) + ": " +
                         message);
}

} // namespace platform
