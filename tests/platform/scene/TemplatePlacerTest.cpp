// SPDX-License-Identifier: MIT
#include "platform/scene/Engine.h"
#include "platform/scene/SceneLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace platform {
namespace {

// Writes small scene and template files into a temporary folder, loads them through the engine's
// loader and checks what placed templates turn into. One test loads each placement beside the same
// objects written out in full and compares the two trees as text. Another feeds in faulty
// placements and looks for the expected words in the error. The last two check a copy made at run
// time and the names gathered from the files. The component types here supply fields of several
// kinds, a bindable method and a type that can occur twice on one object.
class Card : public Component {
public:
    std::string label;
    int count = 0;
    Vec3 offset;
    Template prefab;
    std::vector<Binding> onPoke;

    // The body is empty because the tests look only at how a binding is resolved and described;
    // the method has to exist so that "PokeWith" can be found and given a string.
    void PokeWith(const std::string&) {}
};

// Two of these on Face make an override by type ambiguous, and none on Pip makes the same override
// miss.
class Marker : public Component {};

// A card template with a face, a pip on the face and two markers on the
// face, beside a scene folder of the test's own.
class PlacerFixture : public ::testing::Test {
protected:
    // The process id and the test's name go into the folder's name, so tests run at the same time
    // in separate processes do not write over each other's files.
    PlacerFixture()
        : dir_(std::filesystem::temp_directory_path() /
               ("tileback-placer-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        // This makes the fixture's folder and its templates folder in one call; it has to come
        // before any Write, since an output stream does not create folders.
        std::filesystem::create_directories(dir_ / "templates");
        engine_ = std::make_unique<Engine>(7, dir_.string());
        // The strings registered here are the keys and type names the JSON below uses, so a rename
        // must be made in both places.
        engine_->registry.Register<Card>("Card")
            .Field("label", &Card::label)
            .Field("count", &Card::count)
            .Field("offset", &Card::offset)
            .Field("prefab", &Card::prefab)
            .Field("onPoke", &Card::onPoke)
            .Method("PokeWith", &Card::PokeWith)
            .MakesNames([](const nlohmann::json& node) {
                // A node may lack a label or hold one that is not a string; both give "made " with
                // nothing after it, while a label of "pip" gives "made pip".
                auto it = node.find("label");
                return std::vector<std::string>{
                    "made " + (it != node.end() && it->is_string() ? it->get<std::string>() : "")};
            });
        engine_->registry.Register<Marker>("Marker");
        // The Card is the first component on each object, which the edits of components[0] below
        // rely on. The binding's target "@Host" is not part of the template, so it can be found
        // only in a scene that has a Host, as those from WriteScene do.
        Write("templates/Card.json", R"({"name": "Card", "position": [1, 1, 0],
          "components": [{"type": "Card", "label": "card", "count": 1,
                          "onPoke": {"target": "@Host", "method": "PokeWith", "arg": "a"}}],
          "children": [{"name": "Face", "components": [{"type": "Card", "label": "face"},
                                                       {"type": "Marker"}, {"type": "Marker"}],
                        "children": [{"name": "Pip", "components": [{"type": "Card", "label": "pip"}]}]}]})");
    }
    // The engine was given this folder as its scene folder, so it is ended before the folder is
    // removed.
    ~PlacerFixture() override {
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }

    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be loaded straight after. An existing file of that name is replaced, which lets the loops
    // below reuse one scene name for all their cases.
    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(dir_ / relative) << text;
    }
    // The full path is needed because the expected errors quote the template file with its folder.
    std::string TemplateFile(const std::string& name) const {
        return (dir_ / "templates" / (name + ".json")).string();
    }
    // A scene of a "Host" object holding `inside` as its children.
    void WriteScene(const std::string& name, const std::string& inside) {
        // The text is pasted in as it stands, so several children must come with commas between
        // them. Host carries a Card so that a binding to "@Host" has a component with PokeWith to
        // call.
        Write(name + ".json", R"({"objects": [{"name": "Host",
            "components": [{"type": "Card", "label": "host"}], "children": [)" +
                                  inside + "]}]}");
    }

    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
};

// Default stream formatting prints whole numbers without a fraction, so {4, 5, 6} becomes "4,5,6";
// other values are cut to six significant digits.
std::string Show(Vec3 v) {
    std::ostringstream out;
    out << v.x << "," << v.y << "," << v.z;
    return out.str();
}

// What a built tree is, one line an object: path, active flag, transform,
// then each component with the values its fields were given.
void Describe(const GameObject& object, std::vector<std::string>& out) {
    // The path puts an object's place in the tree into its line, so an object with the right
    // values under the wrong parent still shows as a difference.
    std::string line = object.Path() + (object.ActiveSelf() ? " on" : " off") + " at " +
                       Show(object.transform.localPosition) + " scale " +
                       Show(object.transform.localScale) + " turn " +
                       Show(object.transform.localEulerAngles);
    // Components are listed in their stored order, so a change of order counts as a difference
    // too.
    for (const auto& c : object.Components()) {
        line += " | " + c->TypeName();
        // Other types, such as Marker, add only their type name to the line.
        if (const auto* card = dynamic_cast<const Card*>(c.get())) {
            line += " \"" + card->label + "\" " + std::to_string(card->count) + " " +
                    Show(card->offset) + (card->prefab.IsSet() ? " prefab" : "");
            // Target and method are followed without a null check, so this is for scenes whose
            // bindings the loader has resolved.
            for (const Binding& b : card->onPoke) {
                // A binding without an argument prints the same as one with an empty argument.
                line += " -> " + b.target->Object().Path() + "." + b.method->name + "(" +
                        b.arg.value_or("") + ")";
            }
        }
    }
    // The parent's line goes in before its children's, so two equal lists mean the same objects in
    // the same order.
    out.push_back(line);
    for (const auto& child : object.Children()) {
        Describe(*child, out);
    }
}

std::vector<std::string> Describe(const Scene& scene) {
    std::vector<std::string> out;
    for (const auto& root : scene.Roots()) {
        Describe(*root, out);
    }
    return out;
}

// Comparing with a written-out scene means the expected result is built by the same loader, so
// only the expansion of the template can make the two differ.
TEST_F(PlacerFixture, APlacedTemplateBuildsAsTheSameObjectsWrittenOutInFull) {
    using Json = nlohmann::json;
    struct Case {
        const char* what;
        std::string placed;
        // Host's children written out in full, made from the card template.
        std::function<Json(Json card)> inFull;
    };
    // Each function gets its own copy of the parsed card template and returns the array that
    // replaces Host's children. Json::array is spelled out because nlohmann may read a bare braced
    // list of pairs that start with a string as an object.
    const Case cases[] = {
        {"no overrides: the template under its own name", R"({"template": "templates/Card"})",
         [](Json card) { return Json::array({card}); }},
        {"a name and fields of the placed object",
         R"({"name": "Ace", "template": "templates/Card",
             "overrides": [{"type": "Card", "count": 5, "label": "ace"}]})",
         [](Json card) {
             card["name"] = "Ace";
             card["components"][0]["count"] = 5;
             card["components"][0]["label"] = "ace";
             return Json::array({card});
         }},
        {"a nested child's fields, one the template leaves out",
         R"({"name": "Ace", "template": "templates/Card",
             "overrides": [{"path": "Face/Pip", "type": "Card", "label": "x", "offset": [0, 2]}]})",
         [](Json card) {
             card["name"] = "Ace";
             // The path Face/Pip becomes the first child of the first child, and the Card is that
             // object's first component.
             Json& pip = card["children"][0]["children"][0]["components"][0];
             pip["label"] = "x";
             // The template's pip has no offset, so this adds a key rather than replacing one.
             // Both scenes give the same two numbers, so the case does not fix what z becomes.
             pip["offset"] = {0, 2};
             return Json::array({card});
         }},
        {"a binding's argument alone, its target and method kept",
         R"({"name": "Ace", "template": "templates/Card",
             "overrides": [{"type": "Card", "onPoke": {"arg": "b"}}]})",
         [](Json card) {
             card["name"] = "Ace";
             // Only "arg" changes here, while "target" and "method" stay from the template: the
             // override is merged into the binding key by key, not put in its place.
             card["components"][0]["onPoke"]["arg"] = "b";
             return Json::array({card});
         }},
        {"the object's own keys, on the placed object and on a child",
         R"({"name": "Ace", "template": "templates/Card",
             "overrides": [{"position": [4, 5, 6], "scale": [2, 2, 2]},
                           {"path": "Face", "active": false, "rotation": [0, 0, 90]}]})",
         [](Json card) {
             card["name"] = "Ace";
             card["position"] = {4, 5, 6};
             card["scale"] = {2, 2, 2};
             // The active flag and the rotation belong to Face itself and so sit beside its
             // "components", not inside one of them.
             card["children"][0]["active"] = false;
             card["children"][0]["rotation"] = {0, 0, 90};
             return Json::array({card});
         }},
        {"the later of two overrides of a field",
         R"({"name": "Ace", "template": "templates/Card",
             "overrides": [{"path": "Face", "type": "Card", "label": "one"},
                           {"path": "Face", "type": "Card", "label": "two"}]})",
         [](Json card) {
             card["name"] = "Ace";
             // The label "one" must leave no trace, as both overrides set the same field and the
             // second wins.
             card["children"][0]["components"][0]["label"] = "two";
             return Json::array({card});
         }},
        {"a template that is itself a placed template with overrides",
         R"({"name": "Ace", "template": "templates/Variant",
             "overrides": [{"path": "Face/Pip", "type": "Card", "count": 3}]})",
         [](Json card) {
             card["name"] = "Ace";
             // The variant's own override of Face has to survive, and the outer override of Pip is
             // laid over it; the outer name also replaces "Variant".
             card["children"][0]["components"][0]["label"] = "variant";
             card["children"][0]["children"][0]["components"][0]["count"] = 3;
             return Json::array({card});
         }},
        {"an object of the same file, itself placed",
         R"({"name": "Shelf", "active": false, "children": [
               {"name": "Proto", "template": "templates/Card",
                "overrides": [{"type": "Card", "label": "proto"}]}]},
            {"name": "Ace", "template": "@Host/Shelf/Proto",
             "overrides": [{"path": "Face", "type": "Card", "count": 9}]})",
         [](Json card) {
             card["name"] = "Proto";
             card["components"][0]["label"] = "proto";
             // The copy is taken after Proto's label is set and before Ace's count is, so Ace
             // inherits "proto" while Proto does not gain the 9. Shelf's inactive flag is not
             // inherited, as it lies outside the object that was placed.
             Json ace = card;
             ace["name"] = "Ace";
             ace["children"][0]["components"][0]["count"] = 9;
             return Json::array(
                 {Json{{"name", "Shelf"}, {"active", false}, {"children", {card}}}, ace});
         }},
    };
    Write("templates/Variant.json", R"({"template": "templates/Card", "name": "Variant",
        "overrides": [{"path": "Face", "type": "Card", "label": "variant"}]})");
    // Parsed once and handed to each case by value, so no case sees another's edits.
    const Json card = ReadJsonFile(TemplateFile("Card"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteScene("Placed", c.placed);
        // Starting from the placed scene keeps Host itself identical in both files; only its
        // children are swapped.
        Json inFull = ReadJsonFile((dir_ / "Placed.json").string());
        inFull["objects"][0]["children"] = c.inFull(card);
        Write("InFull.json", inFull.dump());
        std::unique_ptr<Scene> placed;
        std::unique_ptr<Scene> written;
        // The catch sits inside the loop, so a case that does not load is reported under its own
        // trace and the rest still run.
        try {
            placed = engine_->loader.LoadScene("Placed");
            written = engine_->loader.LoadScene("InFull");
        } catch (const SceneDataError& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(Describe(*placed), Describe(*written));
    }
}

// Each case gives a part of the message to look for. A fault in an override's content is reported
// at the child it addresses, such as Host/Ace/Face, and a fault in the path itself at the placed
// object, Host/Ace.
TEST_F(PlacerFixture, AnOverrideThatDoesNotFitIsRefusedNamingTheFileTheObjectAndTheField) {
    struct Case {
        const char* what;
        std::string placed;
        std::string expected;
    };
    const std::string card = TemplateFile("Card");
    auto overriding = [](const std::string& overrides) {
        return R"({"name": "Ace", "template": "templates/Card", "overrides": [)" + overrides + "]}";
    };
    // A chain of objects, each holding two placed copies of the one before.
    std::string doubling = R"({"name": "X0", "components": [{"type": "Card", "label": ")" +
                           std::string(200, 'x') + "\"}]}";
    // Each step doubles the copies, so X20 would hold 2^20, over a million, of the 200-character
    // label: some 200 MB against the 4 MiB limit. Twenty levels stay under the depth limit of 32,
    // so the size limit is the one that is met.
    for (int i = 1; i <= 20; ++i) {
        doubling += R"(, {"name": "X)" + std::to_string(i) + R"(", "children": [
            {"name": "A", "template": "@Host/X)" +
                    std::to_string(i - 1) + R"("}, {"name": "B", "template": "@Host/X)" +
                    std::to_string(i - 1) + "\"}]}";
    }
    // Each object a placed copy of the one before, 40 of them.
    std::string chain = R"({"name": "Z0"})";
    // Forty levels pass the limit of 32, while each copy is one nearly empty object, so the size
    // limit does not come first.
    for (int i = 1; i <= 40; ++i) {
        chain += R"(, {"name": "Z)" + std::to_string(i) + R"(", "template": "@Host/Z)" +
                 std::to_string(i - 1) + "\"}";
    }
    const Case cases[] = {
        {"an unknown field", overriding(R"({"path": "Face", "type": "Card", "labl": "x"})"),
         "Bad.json: Host/Ace/Face: override: component Card: unknown field \"labl\""},
        {"an unknown component type",
         overriding(R"({"path": "Face", "type": "Crad", "label": "x"})"),
         "Bad.json: Host/Ace/Face: override: unknown component type \"Crad\""},
        {"a component the object does not have",
         overriding(R"({"path": "Face/Pip", "type": "Marker", "label": "x"})"),
         "Bad.json: Host/Ace/Face/Pip: override: no component Marker on this object of " + card},
        {"a component the object has twice",
         overriding(R"({"path": "Face", "type": "Marker", "label": "x"})"),
         "Bad.json: Host/Ace/Face: override: 2 components Marker on this object, which an "
         "override cannot tell apart"},
        {"an unknown child", overriding(R"({"path": "Face/Pop", "type": "Card", "label": "x"})"),
         "Bad.json: Host/Ace: override: no child \"Face/Pop\" in " + card},
        {"a path that climbs out", overriding(R"({"path": "Face/..", "active": false})"),
         "Bad.json: Host/Ace: override: \"path\" \"Face/..\" is not a child's path"},
        {"an object key that is not overridden so",
         overriding(R"({"path": "Face", "colour": [1, 0, 0]})"),
         "Bad.json: Host/Ace/Face: override: unknown key \"colour\""},
        {"an override that changes nothing", overriding(R"({"path": "Face", "type": "Card"})"),
         "Bad.json: Host/Ace/Face: override: changes no field"},
        {"a text field given a number",
         overriding(R"({"path": "Face", "type": "Card", "label": 3})"),
         "Bad.json: Host/Ace/Face: override: component Card: field \"label\": expected a string, "
         "got 3"},
        {"a whole number given a fraction", overriding(R"({"type": "Card", "count": 1.5})"),
         "Bad.json: Host/Ace: override: component Card: field \"count\": expected a whole number, "
         "got 1.5"},
        {"a bound argument given a number", overriding(R"({"type": "Card", "onPoke": {"arg": 4}})"),
         "Bad.json: Host/Ace: override: component Card: field \"onPoke\": expected a string, got "
         "4"},
        {"a position given a word", overriding(R"({"path": "Face/Pip", "position": "up"})"),
         "Bad.json: Host/Ace/Face/Pip: override: \"position\": expected [x, y, z], got \"up\""},
        {"overrides that are not a list",
         R"({"name": "Ace", "template": "templates/Card", "overrides": {"type": "Card"}})",
         "Bad.json: Host/Ace: \"overrides\" must be a list"},
        {"a placement with children of its own",
         R"({"name": "Ace", "template": "templates/Card", "children": []})",
         "Bad.json: Host/Ace: unknown key \"children\" (a placed template has \"name\", "
         "\"template\" and \"overrides\")"},
        {"a template file that is not there", R"({"name": "Ace", "template": "templates/Nope"})",
         "Bad.json: Host/Ace: template \"templates/Nope\": " + TemplateFile("Nope") +
             ": cannot be read"},
        {"an object of the file that is not there", R"({"name": "Ace", "template": "@Host/Nope"})",
         "Bad.json: Host/Ace: template \"@Host/Nope\": no object \"@Host/Nope\" in this file"},
        {"a template named neither way", R"({"name": "Ace", "template": "Card"})",
         "Bad.json: Host/Ace: a template is \"@Path\" or \"templates/NAME\", got \"Card\""},
        {"an object that places itself inside itself",
         R"({"name": "Loop", "children": [{"name": "In", "template": "@Host/Loop"}]})",
         "Bad.json: Host/Loop/In: template \"@Host/Loop\" places itself"},
        {"a template file that places itself", R"({"name": "Ace", "template": "templates/Self"})",
         TemplateFile("Self") + ": Self/In: template \"templates/Self\" places itself"},
        {"a fault of the template's own, not of an override",
         R"({"name": "Ace", "template": "templates/Broken",
             "overrides": [{"type": "Card", "label": "fine"}]})",
         "Bad.json: Host/Ace: component Card: field \"count\": expected a whole number, got "
         "\"x\" (placed from " +
             TemplateFile("Broken") + ")"},
        {"placements that multiply a small file", doubling,
         "placed templates would copy more than 4 MiB of scene data"},
        {"placements inside placements without end", chain,
         "templates are placed inside templates more than 32 deep"},
    };
    Write("templates/Self.json",
          R"({"name": "Self", "children": [{"name": "In", "template": "templates/Self"}]})");
    // The count is wrong in the template itself and the override touches only the label, so the
    // error has to point back to this file.
    Write("templates/Broken.json",
          R"({"name": "Broken", "components": [{"type": "Card", "count": "x"}]})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteScene("Bad", c.placed);
        try {
            engine_->loader.LoadScene("Bad");
            // Reaching this line means the faulty scene was accepted, which is itself the failure.
            ADD_FAILURE() << "loaded";
        } catch (const SceneDataError& e) {
            const std::string message = e.what();
            // The text is searched for rather than compared whole, so what stands before or after
            // it in the message is not checked.
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        }
    }
}

TEST_F(PlacerFixture, AnObjectCopiedAtRunTimeBringsItsPlacedTemplatesExpanded) {
    // The copied Shelf is not itself a placement but holds one, so the copy must bring Ace with
    // its override already applied.
    WriteScene("One", R"({"name": "Shelf", "active": false, "children": [
          {"name": "Ace", "template": "templates/Card",
           "overrides": [{"path": "Face", "type": "Card", "label": "ace face"}]}]},
        {"name": "Spawner", "components": [{"type": "Card", "prefab": "@Host/Shelf"}]})");
    // The scene has to be the current one before Current() is asked for the spawner below.
    engine_->scenes.LoadSceneNow("One");
    GameObject* spawner = engine_->scenes.Current()->FindPath("Host/Spawner");
    ASSERT_NE(spawner, nullptr);
    GameObject& copy = engine_->scenes.Instantiate(spawner->GetComponent<Card>()->prefab, spawner);
    // Ace is checked before Face is looked up, so a missing Ace ends in the failed assertion below
    // and not in a null pointer being followed.
    GameObject* face = copy.Child("Ace") ? copy.Child("Ace")->Child("Face") : nullptr;
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->GetComponent<Card>()->label, "ace face");
    // Host lies outside the copied Shelf, so the binding must point to the object in the scene and
    // not to anything inside the copy.
    EXPECT_EQ(copy.Child("Ace")->GetComponent<Card>()->onPoke.at(0).target->Object().Path(), "Host")
        << "the template's own reference resolves in the scene";
}

TEST_F(PlacerFixture, TheNamesAScriptMayTapIncludeThoseOfPlacedTemplates) {
    WriteScene("One", R"({"name": "Ace", "template": "templates/Card",
        "overrides": [{"path": "Face/Pip", "type": "Card", "label": "ace pip"}]})");
    // No scene is loaded first, so the names have to come from the files. Face and Pip appear by
    // name only in the template, and "made ace pip" needs the overridden label to reach the naming
    // function; "made card" shows that a label left alone still counts.
    const std::set<std::string> names = engine_->loader.KnownObjectNames();
    for (const char* name : {"Host", "Ace", "Face", "Pip", "made ace pip", "made card"}) {
        EXPECT_TRUE(names.contains(name)) << name;
    }
}

} // namespace
} // namespace platform
