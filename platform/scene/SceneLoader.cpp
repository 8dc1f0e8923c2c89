// SPDX-License-Identifier: MIT
#include "platform/scene/SceneLoader.h"

#include "platform/core/JsonText.h"
#include "platform/scene/Engine.h"
#include "platform/files/WholeFile.h"
#include "platform/scene/TemplatePlacer.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <sstream>

namespace platform {

// Turns JSON scene and template files into trees of game objects. LoadScene and BuildTemplate each
// give a description to a Builder, which creates objects and components first, is then told the
// roots through SetRoots, and only then assigns fields, since references resolve against the
// finished tree. Parsed text comes from shared SceneFiles when they hold it and from the disk
// otherwise. Faults found while building or assigning leave as SceneDataError with the file and
// object path in the message. KnownObjectNames walks the same files but builds nothing.
nlohmann::json ReadJsonFile(const std::string& path) {
    const FileContent content = WholeFile::Read(path, kMaxSceneFileBytes);
    if (content.status == FileContent::Status::Missing) {
        throw SceneDataError(path + ": cannot be read: no such file");
    }
    if (content.status != FileContent::Status::Read) {
        throw SceneDataError(path + ": cannot be read: " + content.reason);
    }
    try {
        return ParseJsonText(content.bytes, kMaxSceneNesting);
    } catch (const JsonTextError& e) {
        throw SceneDataError(path + ":" + std::to_string(e.line) + ": " + e.what());
    }
}

namespace {

// Accepts a single file name and no path: "Main.v2" passes, while "../Main" fails at the slash.
// The names "." and ".." are refused outright because their characters would pass the loop.
bool IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == ' ' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// One component waiting for its fields, with what a message needs.
struct PendingComponent {
    // Not owned. The object tree holds both component and object through unique_ptr, so their
    // addresses stay the same while the tree moves between owners.
    Component* component;
    GameObject* object;
    // Points into the document being built or into Builder::placedNodes_, so both must live until
    // AssignFields is done.
    const nlohmann::json* node;
    std::string typeName;
};

// Builds object trees from descriptions in two passes: objects and
// components first, then the fields, so references may point anywhere. A
// placed template is built from its expansion; a fault in it names the
// template it came from, or the override that set the field.
class Builder final : public FieldContext {
public:
    // `fileRoots`: the top object descriptions of the file, where its "@Path"
    // templates are found.
    Builder(Engine& engine, std::string file, const Scene* scene,
            std::vector<const nlohmann::json*> fileRoots)
        : engine_(engine), file_(std::move(file)), scene_(scene), fileRoots_(std::move(fileRoots)) {
    }

    // Builds the object described by `node` and then its children, recursively. `parentPath` is
    // empty for a top object and `depth` starts at 1. Components are attached here but their
    // fields are left for AssignFields.
    std::unique_ptr<GameObject> BuildObject(const nlohmann::json& node,
                                            const std::string& parentPath, int depth = 1) {
        if (!node.is_object()) {
            Fail(parentPath, "an object must be a JSON object, got " + detail::Describe(node));
        }
        if (TemplatePlacer::IsPlacement(node)) {
            PlacedObject placed = Placer().Place(node, parentPath, depth);
            // The deque matters: adding an expansion does not move earlier ones, to which nodes_
            // and pending_ keep pointers.
            const nlohmann::json& expanded = placedNodes_.emplace_back(std::move(placed.node));
            const std::string name = NameOf(expanded);
            const std::string path = name.empty()         ? parentPath
                                     : parentPath.empty() ? name
                                                          : parentPath + "/" + name;
            // Recorded before the expansion is built, so that Fail can already name the template
            // if that build goes wrong.
            placedAt_.emplace_back(path, placed.origin);
            for (const OverriddenField& f : placed.overridden) {
                // Override paths are relative to the placed object: with `path` "Board/Tile" and
                // f.path "Icon", the key is for "Board/Tile/Icon". An empty f.path means the
                // placed object itself.
                overridden_.insert(
                    FieldKey(f.path.empty() ? path : path + "/" + f.path, f.type, f.field));
            }
            // The expansion stands in for the placement, so the depth does not grow.
            return BuildObject(expanded, parentPath, depth);
        }
        // Each level of children is two levels of JSON; a tree built in
        // memory may come without the file's limit.
        if (depth > kMaxSceneNesting / 2) {
            Fail(parentPath, "objects nest deeper than " + std::to_string(kMaxSceneNesting / 2) +
                                 " levels of children");
        }
        std::string name;
        // The contains test must come first, because operator[] on a const json requires the key
        // to exist.
        if (!node.contains("name") || !node["name"].is_string() ||
            node["name"].get<std::string>().empty()) {
            Fail(parentPath, "an object needs a non-empty \"name\"");
        }
        name = node["name"].get<std::string>();
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        auto object = std::make_unique<GameObject>(engine_, name);
        // Kept for ResolveTemplate, which copies descriptions and not live objects. If two objects
        // share a path, the later description is the one kept.
        nodes_[path] = &node;
        // Declared outside the try so that the handler can tell which key failed.
        std::string at;
        try {
            for (const auto& [key, value] : node.items()) {
                at = key;
                if (key == "name" || key == "components" || key == "children") {
                    continue;
                } else if (key == "active") {
                    // Applied before any component is attached, wherever "active" stands in the
                    // file, so Attach already sees the final flag.
                    object->SetActive(detail::JsonBool(value));
                } else if (key == "position") {
                    object->transform.localPosition = detail::JsonVec3(value);
                } else if (key == "scale") {
                    object->transform.localScale = detail::JsonVec3(value);
                } else if (key == "rotation") {
                    object->transform.localEulerAngles = detail::JsonVec3(value);
                } else {
                    throw FieldError("unknown key \"" + key + "\"");
                }
            }
        } catch (const FieldError& e) {
            // The object's own keys are recorded with an empty component type, hence the "" here.
            if (overridden_.contains(FieldKey(path, "", at))) {
                FailOverride(path, "\"" + at + "\": " + e.what());
            }
            Fail(path, e.what());
        }
        if (node.contains("components")) {
            const auto& list = node["components"];
            if (!list.is_array()) {
                Fail(path, "\"components\" must be a list");
            }
            for (const auto& c : list) {
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    Fail(path, "a component needs a \"type\"");
                }
                std::string type = c["type"].get<std::string>();
                const ComponentType* info = engine_.registry.Find(type);
                if (!info) {
                    Fail(path, "unknown component type \"" + type + "\"");
                }
                // Attached under the file's type name, which FindMethod later compares with a
                // "component" given in a reference.
                Component* component = object->Attach(info->create(), type);
                pending_.push_back({component, object.get(), &c, type});
            }
        }
        if (node.contains("children")) {
            const auto& list = node["children"];
            if (!list.is_array()) {
                Fail(path, "\"children\" must be a list");
            }
            for (const auto& child : list) {
                // The child's whole subtree is built before it is adopted, so parent links are
                // complete only after the first pass. This is one reason "../" references wait for
                // the second.
                object->AdoptChild(BuildObject(child, path, depth + 1));
            }
        }
        return object;
    }

    // Second pass: every field of every component built.
    void AssignFields() {
        for (const PendingComponent& p : pending_) {
            // The starting point for "./" and "../" references in this component's fields.
            current_ = p.object;
            // Used without a null check because BuildObject has already refused types the registry
            // does not know.
            const ComponentType* info = engine_.registry.Find(p.typeName);
            // nlohmann::json keeps object keys sorted, so fields are assigned in key order and not
            // in the order written in the file.
            for (const auto& [key, value] : p.node->items()) {
                if (key == "type") {
                    continue;
                }
                const FieldInfo* field = info->FindField(key);
                if (!field) {
                    Fail(p.object->Path(),
                         "component " + p.typeName + ": unknown field \"" + key + "\"");
                }
                assigning_ = &p;
                // The key's address is good only for this turn of the loop, so Location() can name
                // the field only while assign runs.
                assigningField_ = &key;
                try {
                    field->assign(*p.component, value, *this);
                } catch (const SceneDataError&) {
                    // Passed on unchanged, so that a message which already names a file is not
                    // wrapped in a second location.
                    throw;
                } catch (const std::exception& e) {
                    const std::string path = p.object->Path();
                    const std::string what =
                        "component " + p.typeName + ": field \"" + key + "\": " + e.what();
                    if (overridden_.contains(FieldKey(path, p.typeName, key))) {
                        FailOverride(path, what);
                    }
                    Fail(path, what);
                }
            }
        }
        assigning_ = nullptr;
    }

    // Must be called between BuildObject and AssignFields; until then "@" references find none of
    // the new objects.
    void SetRoots(const std::vector<GameObject*>& roots) { roots_ = roots; }

    // "@Path" is sought among the objects being built and then in scene_, so a template's own
    // object wins over one of the same path in the scene. Relative forms start at the component's
    // own object. A failed lookup throws FieldError, which AssignFields completes with the object
    // and field.
    GameObject& ResolveObject(const std::string& ref) override {
        GameObject* found = nullptr;
        if (ref.rfind("@", 0) == 0) {
            std::string path = ref.substr(1);
            found = FindRootPath(path);
            if (!found && scene_) {
                found = scene_->FindPath(path);
            }
        } else if (ref == "." || ref.rfind("./", 0) == 0 || ref.rfind("../", 0) == 0 ||
                   ref == "..") {
            found = Walk(current_, ref);
        } else {
            throw FieldError("a reference starts with \"@\" or \"./\", got \"" + ref + "\"");
        }
        if (!found) {
            throw FieldError("no object \"" + ref + "\"");
        }
        return *found;
    }

    Template ResolveTemplate(const std::string& ref) override {
        if (ref.rfind("templates/", 0) == 0) {
            // Drops the 10 characters of "templates/", so "templates/GameTile" asks for
            // "GameTile".
            return engine_.loader.LoadTemplateFile(ref.substr(10));
        }
        if (ref.rfind("@", 0) != 0) {
            throw FieldError("a template is \"@Path\" or \"templates/NAME\", got \"" + ref + "\"");
        }
        const std::string path = ref.substr(1);
        auto it = nodes_.find(path);
        if (it == nodes_.end()) {
            throw FieldError("no object \"" + ref + "\" in this file to copy");
        }
        // Copied with its placed templates expanded here, in the file that
        // gives their "@Path"s their meaning.
        const auto slash = path.rfind('/');
        // The path above the copied object: "Board" for "Board/Tile", and empty for a root.
        const std::string parent = slash == std::string::npos ? "" : path.substr(0, slash);
        // The template owns its copy through the shared_ptr, so it can outlive this Builder and
        // the document. Its origin, such as "scenes-data/Main.json:Board/Tile", serves as the file
        // name in messages when BuildTemplate builds it.
        return Template{
            std::make_shared<const nlohmann::json>(Placer().Expanded(*it->second, parent, 1)),
            file_ + ":" + path};
    }

    // Finds the one component of `target` with that method and returns it through `owner`. An
    // empty `component` admits every type; a type missing from the registry counts as having no
    // methods.
    const MethodInfo& FindMethod(GameObject& target, const std::string& method,
                                 const std::string& component, Component*& owner) override {
        const MethodInfo* found = nullptr;
        std::string answering;
        for (const auto& c : target.Components()) {
            if (!component.empty() && c->TypeName() != component) {
                continue;
            }
            const ComponentType* type = engine_.registry.Find(c->TypeName());
            const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
            if (!m) {
                continue;
            }
            // The scan goes on after a match so that a second one is reported, not silently passed
            // over in favour of whichever was added first.
            if (found) {
                throw FieldError("\"" + method + "\" is a method of both " + answering + " and " +
                                 c->TypeName() + " on \"" + target.Path() +
                                 "\": say which with \"component\"");
            }
            found = m;
            owner = c.get();
            answering = c->TypeName();
        }
        if (!found) {
            throw FieldError("no " + (component.empty() ? "component" : component) + " of \"" +
                             target.Path() + "\" has a method \"" + method + "\"");
        }
        return *found;
    }

    // Names the component and field only during AssignFields; at other times the file alone.
    std::string Location() const override {
        if (!assigning_) {
            return file_;
        }
        return file_ + ": " + assigning_->object->Path() + ": component " + assigning_->typeName +
               ": field \"" + *assigningField_ + "\"";
    }

    // Falls back to type_info::name(), whose text depends on the compiler.
    std::string TypeNameOf(const std::type_info& type) override {
        std::string name = engine_.registry.NameOf(type);
        return name.empty() ? type.name() : name;
    }

    // Fails the build; a fault inside a placed template says which template.
    [[noreturn]] void Fail(const std::string& objectPath, const std::string& message) const {
        std::string note;
        std::size_t longest = 0;
        for (const auto& [path, origin] : placedAt_) {
            // The added "/" keeps "Board/Tile2" from counting as inside "Board/Tile".
            const bool inside = objectPath == path || (objectPath.size() > path.size() &&
                                                       objectPath.rfind(path + "/", 0) == 0);
            // The innermost placement wins. With templates placed at "Board" and "Board/Tile", a
            // fault at "Board/Tile/Icon" matches lengths 5 and 10, and the note names the second.
            if (inside && path.size() >= longest) {
                longest = path.size();
                note = " (placed from " + origin + ")";
            }
        }
        throw SceneDataError(file_ + ": " + (objectPath.empty() ? "(top)" : objectPath) + ": " +
                             message + note);
    }

private:
    // A value an override put in: the fault is the override's, in this file.
    [[noreturn]] void FailOverride(const std::string& objectPath,
                                   const std::string& message) const {
        throw SceneDataError(file_ + ": " + objectPath + ": override: " + message);
    }

    // The newlines keep the parts apart; joined directly, "ab" with "c" and "a" with "bc" would
    // make the same key.
    static std::string FieldKey(const std::string& path, const std::string& type,
                                const std::string& field) {
        return path + '\n' + type + '\n' + field;
    }

    // Gives "" for a missing or non-string name and leaves the complaint to BuildObject, which
    // sees the same node next.
    static std::string NameOf(const nlohmann::json& node) {
        auto it = node.find("name");
        return it != node.end() && it->is_string() ? it->get<std::string>() : "";
    }

    // Made on first use and then kept for the whole build.
    TemplatePlacer& Placer() {
        if (!placer_) {
            placer_.emplace(engine_.loader, engine_.registry, file_, fileRoots_);
        }
        return *placer_;
    }

    // The first part chooses a root and Walk follows the rest: "Board/Grid/Cell" becomes
    // "./Grid/Cell" from "Board". The first root with a matching name decides.
    GameObject* FindRootPath(const std::string& path) {
        auto slash = path.find('/');
        std::string first = path.substr(0, slash);
        for (GameObject* r : roots_) {
            if (r->Name() == first) {
                return slash == std::string::npos ? r : Walk(r, "./" + path.substr(slash + 1));
            }
        }
        return nullptr;
    }

    // Follows `ref` one part at a time: from "Board/Tile", "../Score" goes up to "Board" and down
    // to its child "Score". Empty parts are skipped. A missing child or a step above the top
    // object gives null, which ends the walk.
    static GameObject* Walk(GameObject* from, const std::string& ref) {
        GameObject* at = from;
        std::stringstream parts(ref);
        std::string part;
        while (at && std::getline(parts, part, '/')) {
            if (part == "." || part.empty()) {
                continue;
            }
            at = part == ".." ? at->Parent() : at->Child(part);
        }
        return at;
    }

    Engine& engine_;
    std::string file_;
    // Null when a scene file is being built; for a template, the place where "@" references are
    // sought after its own objects.
    const Scene* scene_;
    std::vector<const nlohmann::json*> fileRoots_;
    std::optional<TemplatePlacer> placer_;
    // Expansions of the placed templates, which pending_ and nodes_ point into.
    std::deque<nlohmann::json> placedNodes_;
    // Each placed object's path and its template's origin.
    std::vector<std::pair<std::string, std::string>> placedAt_;
    // The fields overrides set: FieldKey(object path, component type, field).
    std::set<std::string> overridden_;
    std::vector<GameObject*> roots_;
    // Descriptions by object path, including those that came from expanded templates.
    std::map<std::string, const nlohmann::json*> nodes_;
    // In build order, so a parent's components get their fields before its children's do.
    // AssignFields keeps pointers to the elements, so nothing may be added during that pass.
    std::vector<PendingComponent> pending_;
    GameObject* current_ = nullptr;
    // The component and the field being assigned, which Location() names.
    const PendingComponent* assigning_ = nullptr;
    const std::string* assigningField_ = nullptr;
};

} // namespace

// Gathers the names found in the data directory's scene and template files, along with those that
// component types say they will make. Files and placements that fail with SceneDataError are
// skipped, so the result may be partial. It reads from the disk even when SceneFiles are in use.
std::set<std::string> SceneLoader::KnownObjectNames() const {
    std::set<std::string> names;
    // An explicit stack in place of recursion; each call of `collect` empties it before returning.
    std::vector<const nlohmann::json*> stack;
    auto collect = [&](const nlohmann::json& root, const std::string& file) {
        // A template file is itself the one root, while a scene file's roots are the entries of
        // its "objects".
        std::vector<const nlohmann::json*> fileRoots{&root};
        if (auto it = root.find("objects"); it != root.end() && it->is_array()) {
            fileRoots.clear();
            for (const auto& node : *it) {
                fileRoots.push_back(&node);
            }
        }
        TemplatePlacer placer(*this, engine_.registry, file, fileRoots);
        // A deque because the stack holds pointers to earlier expansions while new ones are added.
        std::deque<nlohmann::json> expansions;
        stack.push_back(&root);
        while (!stack.empty()) {
            const nlohmann::json& node = *stack.back();
            stack.pop_back();
            if (TemplatePlacer::IsPlacement(node)) {
                // A placed template gives the names of its expansion.
                try {
                    // The expansion goes back on the stack and is then visited like a written
                    // object, children included.
                    stack.push_back(&expansions.emplace_back(placer.Place(node, "", 1).node));
                } catch (const SceneDataError&) {
                }
                continue;
            }
            if (!node.is_object()) {
                continue;
            }
            if (auto it = node.find("name"); it != node.end() && it->is_string()) {
                names.insert(it->get<std::string>());
            }
            if (auto it = node.find("components"); it != node.end() && it->is_array()) {
                for (const auto& c : *it) {
                    // Using c.end() for a component that is no object lets one comparison cover
                    // both that case and a missing "type".
                    const auto type = c.is_object() ? c.find("type") : c.end();
                    if (type == c.end() || !type->is_string()) {
                        continue;
                    }
                    const ComponentType* t = engine_.registry.Find(type->get<std::string>());
                    if (t && t->namesMade) {
                        for (auto& n : t->namesMade(c)) {
                            names.insert(std::move(n));
                        }
                    }
                }
            }
            // "objects" occurs at the top of a scene file and "children" in objects; trying both
            // lets one loop serve either kind of file.
            for (const char* list : {"objects", "children"}) {
                if (auto it = node.find(list); it != node.end() && it->is_array()) {
                    for (const auto& child : *it) {
                        stack.push_back(&child);
                    }
                }
            }
        }
    };
    namespace fs = std::filesystem;
    std::error_code error;
    // directory_iterator does not descend, so the templates folder is listed separately. With the
    // error_code form, a folder that cannot be opened is treated as empty.
    for (const fs::path& dir : {fs::path(dataDir_), fs::path(dataDir_) / "templates"}) {
        for (const auto& entry : fs::directory_iterator(dir, error)) {
            if (!entry.is_regular_file(error) || entry.path().extension() != ".json") {
                continue;
            }
            try {
                collect(ReadJsonFile(entry.path().string()), entry.path().string());
            } catch (const SceneDataError&) {
            }
        }
    }
    return names;
}

// Only stores the engine reference: Engine constructs its loader before its services and scenes,
// so those must not be touched here.
SceneLoader::SceneLoader(Engine& engine, std::string dataDir)
    : engine_(engine), dataDir_(std::move(dataDir)) {}

std::unique_ptr<Scene> SceneLoader::LoadScene(const std::string& name) {
    if (!IsPlainName(name)) {
        throw SceneDataError("scene name \"" + name + "\" is not a plain name");
    }
    const std::string file = dataDir_ + "/" + name + ".json";
    // The temporary shared_ptr from ReadFile lives until this statement ends, which keeps the
    // document alive while the Builder points into it.
    return BuildScene(name, *ReadFile(file), file);
}

// Held files are used only when their directory matches this loader's, since they are keyed by
// full path. A file held with a fault throws from Find, and the disk is not tried.
std::shared_ptr<const nlohmann::json> SceneLoader::ReadFile(const std::string& path) const {
    if (files_ && files_->DataDir() == dataDir_) {
        if (std::shared_ptr<const nlohmann::json> held = files_->Find(path)) {
            return held;
        }
    }
    return std::make_shared<const nlohmann::json>(ReadJsonFile(path));
}

std::unique_ptr<Scene> SceneLoader::BuildScene(const std::string& name, const nlohmann::json& doc,
                                               const std::string& file) {
    auto scene = std::make_unique<Scene>(name);
    // Collected before the document is checked because the Builder needs them at construction, and
    // the checks report through Builder::Fail.
    std::vector<const nlohmann::json*> fileRoots;
    if (doc.is_object() && doc.contains("objects") && doc["objects"].is_array()) {
        for (const auto& node : doc["objects"]) {
            fileRoots.push_back(&node);
        }
    }
    Builder builder(engine_, file, nullptr, fileRoots);
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        builder.Fail("", "a scene file is {\"objects\": [...]}");
    }
    for (const auto& [key, _] : doc.items()) {
        if (key != "objects") {
            builder.Fail("", "unknown key \"" + key + "\"");
        }
    }
    std::vector<std::unique_ptr<GameObject>> roots;
    // These stay valid when the unique_ptrs are moved into the scene, as only ownership changes
    // hands.
    std::vector<GameObject*> raw;
    for (const auto& node : doc["objects"]) {
        roots.push_back(builder.BuildObject(node, ""));
        raw.push_back(roots.back().get());
    }
    builder.SetRoots(raw);
    builder.AssignFields();
    // Roots join the scene only after all fields are assigned, so a fault throws before any object
    // has been added to it.
    for (auto& r : roots) {
        scene->AddRoot(std::move(r));
    }
    return scene;
}

// Builds a fresh tree on each call and leaves the template unchanged, so one template can be built
// many times. The caller owns the result, which has no parent or scene yet; "../" from its top
// object therefore finds nothing.
std::unique_ptr<GameObject> SceneLoader::BuildTemplate(const Template& tmpl, const Scene* scene) {
    if (!tmpl.IsSet()) {
        throw SceneDataError("a template was used before it was set");
    }
    Builder builder(engine_, tmpl.origin, scene, {tmpl.node.get()});
    auto object = builder.BuildObject(*tmpl.node, "");
    builder.SetRoots({object.get()});
    builder.AssignFields();
    return object;
}

// Only reads the description; objects come from BuildTemplate. Faults become FieldError so that,
// when a field asked for the template, AssignFields can add which component and field it was.
Template SceneLoader::LoadTemplateFile(const std::string& name) const {
    if (!IsPlainName(name)) {
        throw FieldError("template name \"" + name + "\" is not a plain name");
    }
    const std::string file = dataDir_ + "/templates/" + name + ".json";
    try {
        return Template{ReadFile(file), file};
    } catch (const SceneDataError& e) {
        throw FieldError(e.what());
    }
}

} // namespace platform
