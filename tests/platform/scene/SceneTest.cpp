// SPDX-License-Identifier: MIT
#include "platform/scene/Engine.h"

#include "support/EngineFrames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform {
namespace {

// Runs a real Engine on small JSON scenes written to a temporary folder and checks loading,
// lifecycle order, error messages, templates, bindings and transforms. Components report their
// lifecycle calls through this pointer into the fixture's log_, which tests clear between steps
// and compare entry by entry. LoadSceneNow switches scenes at once, while LoadScene and Destroy
// only leave a request that the end of the next Frame() carries out. The pointer is set only while
// a fixture exists.
std::vector<std::string>* gLog = nullptr;

// Records its lifecycle calls as "name:Call".
class Probe : public Component {
public:
    void Awake() override { Note("Awake"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const std::string& what) {
        // Without a fixture there is nowhere to write, and the call is dropped.
        if (gLog) {
            gLog->push_back(Object().Name() + ":" + what);
        }
    }

    // From here to onPoke there is one field for each kind of value a scene file can set. The
    // fixture registers them under the same names, and those names are the keys used in the JSON.
    int count = 0;
    float speed = 0.0f;
    bool flag = false;
    std::string label;
    Vec3 offset;
    Color tint;
    // Written in a scene as "@B", the path of an object. In a template, "." and "./Dot" are paths
    // from the root of the copy.
    GameObject* other = nullptr;
    // Also written as an object path, but resolves to the Probe on that object; loading fails if
    // the object has none.
    Probe* peer = nullptr;
    std::vector<GameObject*> parts;
    // Names either a template file, as "templates/Spark", or an object of the scene, as "@Hidden".
    Template prefab;
    // The JSON may hold one binding object or an array of them; a single one becomes a list of
    // one.
    std::vector<Binding> onPoke;
    // Not registered, so a scene cannot set it: only Poke and PokeWith write it, which makes it
    // proof that a binding ran.
    std::string lastArg;

    void Poke() { lastArg = "poked"; }
    void PokeWith(const std::string& arg) { lastArg = arg; }
    void SetSpeed(float v) { speed = v; }
    // Calls its own bindings, as a button's Click does.
    void PokeAll() {
        // Counted before the bindings run, so an entry that is later cut short still shows in the
        // count. The cycle test relies on this.
        ++pokes;
        for (const Binding& b : onPoke) {
            b.Invoke();
        }
    }
    int pokes = 0;
};

// Has neither Start() nor Update(), so it stands for the components that the update phase passes
// over.
class Marker : public Component {};

// Start() and Update() from the class between it and Component.
class Inherits : public Probe {};

// Start() alone.
class StartsOnly : public Component {
public:
    // Writes through gLog without a null check, so it may run only while a fixture is alive.
    void Start() override { gLog->push_back(Object().Name() + ":Start"); }
};

// An Update() the engine cannot name from outside the class.
class Hidden : public Component {
    void Update() override { gLog->push_back(Object().Name() + ":Update"); }
};

// Which classes the update phase visits: any with a Start() or an Update()
// of its own or inherited, and any it cannot tell about.
static_assert(!Component::HasFrameHooks<Marker>());
static_assert(Component::HasFrameHooks<Probe>());
static_assert(Component::HasFrameHooks<Inherits>());
static_assert(Component::HasFrameHooks<StartsOnly>());
// The override is private and cannot be examined from outside, so the answer leans to true. A
// false here would leave the component out of the update walk, and its Update() would never be
// called.
static_assert(Component::HasFrameHooks<Hidden>());

// A fresh engine reading scene files from a temporary folder.
class SceneFixture : public ::testing::Test {
protected:
    // The folder is named after the process and the test, so programs that
    // share a process id (as wasm builds may) never share a folder.
    SceneFixture()
        : dir_(std::filesystem::temp_directory_path() /
               ("tileback-scene-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        // Creates the scene folder along with the subfolder, so Write can put files in either.
        std::filesystem::create_directories(dir_ / "templates");
        engine_ = std::make_unique<Engine>(7, dir_.string());
        // Types must be registered before a scene that uses them is loaded: an unknown type, field
        // or method makes the load fail.
        engine_->registry.Register<Probe>("Probe")
            .Field("count", &Probe::count)
            .Field("speed", &Probe::speed)
            .Field("flag", &Probe::flag)
            .Field("label", &Probe::label)
            .Field("offset", &Probe::offset)
            .Field("tint", &Probe::tint)
            .Field("other", &Probe::other)
            .Field("peer", &Probe::peer)
            .Field("parts", &Probe::parts)
            .Field("prefab", &Probe::prefab)
            .Field("onPoke", &Probe::onPoke)
            .Method("Poke", &Probe::Poke)
            .Method("PokeWith", &Probe::PokeWith)
            .Method("PokeOdd", &Probe::PokeWith,
                    [](const std::string& arg) -> std::string {
                        // The check runs on the bound argument at load time. Its text becomes the
                        // end of the load error, so "2" is refused with "must be 1 or 3" before
                        // the method is ever called.
                        return arg == "1" || arg == "3" ? "" : "must be 1 or 3";
                    })
            .Method("SetSpeed", &Probe::SetSpeed)
            .Method("PokeAll", &Probe::PokeAll);
        engine_->registry.Register<Marker>("Marker");
        // Registered without fields of its own; the tests use it only for the hooks it inherits.
        engine_->registry.Register<Inherits>("Inherits");
        engine_->registry.Register<StartsOnly>("StartsOnly");
        engine_->registry.Register<Hidden>("Hidden");
        gLog = &log_;
    }
    ~SceneFixture() override {
        // The engine has to go first. Left to the implicit order, log_ would be destroyed before
        // engine_, and a component logging during the teardown would write to a dead vector. The
        // folder is removed last, when no engine can read from it.
        engine_.reset();
        gLog = nullptr;
        std::filesystem::remove_all(dir_);
    }

    void Write(const std::string& relative, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed when the statement ends and
        // a load on the next line reads all of it. An existing file is replaced.
        std::ofstream(dir_ / relative) << text;
    }
    void Frame() { platform::testing::RunFrame(*engine_); }
    Engine& E() { return *engine_; }

    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
    std::vector<std::string> log_;
};

// A refers to B, which comes later in the file, so references can be resolved only once all the
// objects exist. Child carries just a Marker and therefore never shows up in the log.
const char* kTwoObjects = R"({"objects": [
  {"name": "A", "components": [{"type": "Probe", "count": 3, "other": "@B", "peer": "@B"}],
   "children": [{"name": "Child", "components": [{"type": "Marker"}]}]},
  {"name": "B", "position": [1, 2, 3], "components": [{"type": "Probe", "label": "b"}]}
]})";

TEST_F(SceneFixture, LifecycleRunsAwakeThenStartThenUpdateThenOnDestroy) {
    Write("One.json", kTwoObjects);
    E().scenes.LoadSceneNow("One");
    // Loading wakes the components at once, but Start waits for the first frame.
    EXPECT_EQ(log_, (std::vector<std::string>{"A:Awake", "B:Awake"}));
    log_.clear();
    Frame();
    // All the starts come before the first update, so an Update can count on its peers having
    // started.
    EXPECT_EQ(log_, (std::vector<std::string>{"A:Start", "B:Start", "A:Update", "B:Update"}));
    log_.clear();
    E().scenes.Destroy(*E().scenes.Find("A"));
    EXPECT_NE(E().scenes.Current()->FindPath("A"), nullptr)
        << "destroy waits for the end of the frame";
    Frame();
    // A doomed object no longer updates; it is torn down at the end of the frame.
    EXPECT_EQ(log_, (std::vector<std::string>{"B:Update", "A:OnDestroy"}));
    EXPECT_EQ(E().scenes.Current()->FindPath("A"), nullptr);
}

TEST_F(SceneFixture, FieldsAndReferencesAreAssignedBeforeAwake) {
    Write("One.json", kTwoObjects);
    E().scenes.LoadSceneNow("One");
    auto* a = E().scenes.Find("A")->GetComponent<Probe>();
    auto* b = E().scenes.Find("B")->GetComponent<Probe>();
    EXPECT_EQ(a->count, 3);
    // The forward reference "@B" has become the object itself.
    EXPECT_EQ(a->other, &b->Object());
    EXPECT_EQ(a->peer, b);
    EXPECT_EQ(b->label, "b");
    EXPECT_EQ(b->GetTransform().localPosition, (Vec3{1, 2, 3}));
    // The only Marker sits on a child of A, so the search has to go below the root objects.
    EXPECT_NE(E().scenes.FindObjectOfType<Marker>(), nullptr);
}

TEST_F(SceneFixture, LoadHappensAtTheEndOfTheFrameAndLastingObjectsSurvive) {
    Write("One.json", kTwoObjects);
    Write("Two.json", R"({"objects": [{"name": "C"}]})");
    E().scenes.LoadSceneNow("One");
    // Marks B to outlive the change of scene; A has no such mark and must be gone afterwards.
    E().scenes.Find("B")->DontDestroyOnLoad();
    E().scenes.LoadScene("Two");
    // LoadScene has only noted the request, so the old scene stays current until the frame ends.
    EXPECT_EQ(E().scenes.Current()->Name(), "One");
    Frame();
    EXPECT_EQ(E().scenes.Current()->Name(), "Two");
    EXPECT_EQ(E().scenes.Find("A"), nullptr);
    EXPECT_NE(E().scenes.Find("B"), nullptr);
    EXPECT_NE(E().scenes.Find("C"), nullptr);
}

TEST_F(SceneFixture, BadSceneDataFailsWithFileObjectAndFieldAndKeepsTheCurrentScene) {
    struct Case {
        const char* doc;
        // A part of the message, not the whole. The loop checks separately that the file is named
        // as well.
        const char* expected;
    };
    const Case cases[] = {
        {R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})",
         "X: unknown component type \"Nope\""},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "cnt": 1}]}]})",
         "X: component Probe: unknown field \"cnt\""},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "count": "3"}]}]})",
         "X: component Probe: field \"count\": expected a whole number"},
        {R"({"objects": [{"name": "X", "children": [{"name": "Y", "components": [{"type": "Probe", "other": "@Z"}]}]}]})",
         "X/Y: component Probe: field \"other\": no object \"@Z\""},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "peer": "@X/Y"}], "children": [{"name": "Y"}]}]})",
         "X: component Probe: field \"peer\": object \"X/Y\" has no Probe component"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "onPoke": {"target": "@X", "method": "Kick"}}]}]})",
         "X: component Probe: field \"onPoke\": no component of \"X\" has a method \"Kick\""},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "tint": [1, 0]}]}]})",
         "X: component Probe: field \"tint\": expected [r, g, b, a]"},
        {R"({"objects": [{"name": "X", "colour": 1}]})", "X: unknown key \"colour\""},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "speed": 1e39}]}]})",
         "X: component Probe: field \"speed\": expected a number from -1000000 to 1000000, got "
         "1e+39"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "count": 2.5}]}]})",
         "field \"count\": expected a whole number, got 2.5"},
        {R"({"objects": [{"name": "X", "position": [0, 1e7, 0]}]})",
         "X: expected [x, y, z]: expected a number from -1000000 to 1000000, got 10000000"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "onPoke": {"target": "@X", "method": "Poke", "arg": "1"}}]}]})",
         "field \"onPoke\": \"arg\": Poke takes no argument, got \"1\""},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "onPoke": {"target": "@X", "method": "SetSpeed", "arg": "abc"}}]}]})",
         "field \"onPoke\": \"arg\": SetSpeed takes a number from -1000000 to 1000000, got "
         "\"abc\""},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "onPoke": {"target": "@X", "method": "SetSpeed", "arg": "inf"}}]}]})",
         "SetSpeed takes a number from -1000000 to 1000000, got \"inf\""},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "onPoke": {"target": "@X", "method": "PokeOdd", "arg": "2"}}]}]})",
         "field \"onPoke\": \"arg\" \"2\" of PokeOdd: must be 1 or 3"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "label": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}]}]})",
         // A value is shown cut short.
         "field \"label\": expected a string, got "
         "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]..."},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "label": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}]}]})",
         "Bad.json:1: nested deeper than 64 levels of arrays and objects"},
        {"{\"objects\": [\n{\"name\": \"X\", \"position\": [1e400, 0, 0]}]}",
         "Bad.json:2: not valid JSON: number overflow parsing '1e400'"},
        {R"({"objects": [{"name": "X",)", "not valid JSON"},
    };
    Write("Good.json", kTwoObjects);
    // Gives the engine a scene to lose: after each failed load this one must still be current.
    E().scenes.LoadSceneNow("Good");
    for (const Case& c : cases) {
        Write("Bad.json", c.doc);
        // Read from the disk, then from the same bytes parsed ahead: the
        // same fault in the same words.
        std::string fromDisk;
        // The order matters: the pass from the disk records its message, and the pass with held
        // files compares against it.
        for (const bool held : {false, true}) {
            auto files = std::make_shared<SceneFiles>(dir_.string());
            files->Add("Bad.json", c.doc);
            // A null pointer sends the loader back to the disk, undoing what the previous case's
            // second pass set.
            E().loader.UseFiles(held ? files : nullptr);
            // Cleared for each attempt, so the emptiness check below speaks of this load alone.
            log_.clear();
            try {
                E().scenes.LoadSceneNow("Bad");
                // Reached only when nothing was thrown, which is itself the failure.
                ADD_FAILURE() << "loaded: " << c.doc;
            } catch (const SceneDataError& e) {
                std::string message = e.what();
                EXPECT_NE(message.find("Bad.json"), std::string::npos) << message;
                EXPECT_NE(message.find(c.expected), std::string::npos) << message;
                if (held) {
                    EXPECT_EQ(message, fromDisk);
                } else {
                    fromDisk = message;
                }
            }
            EXPECT_TRUE(log_.empty()) << "a bad scene must not wake anything";
            EXPECT_EQ(E().scenes.Current()->Name(), "Good");
            EXPECT_NE(E().scenes.Find("A"), nullptr);
        }
        E().loader.UseFiles(nullptr);
    }
}

// Files parsed ahead are built from as they were given, whatever the disk
// holds since; a file they do not hold is read from the disk, and files of
// another directory are not used at all.
TEST_F(SceneFixture, HeldFilesAreBuiltFromAndOthersReadFromTheDisk) {
    const char* scene = R"({"objects": [
      {"name": "A", "components": [{"type": "Probe", "label": "held", "prefab": "templates/T"}]}]})";
    const char* tmpl = R"({"name": "Copy", "components": [{"type": "Probe", "label": "held copy"}]})";
    // Built with the same directory as the engine's own. The loader uses held files only when the
    // two agree, as the last step of this test shows.
    auto files = std::make_shared<SceneFiles>(dir_.string());
    // Held files are keyed by path relative to the directory, with the extension, although
    // LoadSceneNow and the prefab field leave it out.
    files->Add("Held.json", scene);
    files->Add("templates/T.json", tmpl);
    // The disk says otherwise, or nothing.
    Write("Held.json", R"({"objects": [{"name": "Disk"}]})");
    // Not among the held files, so loading it must fall through to the disk.
    Write("Other.json", R"({"objects": [{"name": "FromDisk"}]})");
    E().loader.UseFiles(files);

    E().scenes.LoadSceneNow("Held");
    GameObject* a = E().scenes.Find("A");
    ASSERT_NE(a, nullptr);
    auto* probe = a->GetComponent<Probe>();
    EXPECT_EQ(probe->label, "held");
    // No templates/T.json was ever written to the disk, so this copy can only come from the held
    // text.
    GameObject& copy = E().scenes.Instantiate(probe->prefab);
    EXPECT_EQ(copy.GetComponent<Probe>()->label, "held copy") << "the template held is copied";
    E().scenes.LoadSceneNow("Other");
    EXPECT_NE(E().scenes.Find("FromDisk"), nullptr);

    E().loader.UseFiles(std::make_shared<SceneFiles>((dir_ / "templates").string()));
    E().scenes.LoadSceneNow("Held");
    // The object is called "Disk" only in the file on the disk; the held scene has "A" instead, so
    // the name tells which source was used.
    EXPECT_NE(E().scenes.Find("Disk"), nullptr) << "files of another directory are passed over";
}

TEST_F(SceneFixture, ARequestedLoadOfABadSceneReportsAndKeepsPlaying) {
    Write("Good.json", kTwoObjects);
    E().scenes.LoadSceneNow("Good");
    std::string reported;
    // A requested load runs inside the frame, where no caller is waiting to catch an exception, so
    // its failure arrives here as text.
    E().scenes.onLoadError = [&](const std::string& m) { reported = m; };
    E().scenes.LoadScene("Missing");
    Frame();
    EXPECT_NE(reported.find("Missing.json: cannot be read"), std::string::npos) << reported;
    EXPECT_EQ(E().scenes.Current()->Name(), "Good");
    // The immediate load throws to its caller instead. A name that climbs out of the scene folder
    // is refused with the same exception type as bad data.
    EXPECT_THROW(E().scenes.LoadSceneNow("../etc/passwd"), SceneDataError);

    // A load refused before it is carried out reads nothing and reports nothing.
    reported.clear();
    std::vector<std::string> asked;
    // Asked with the scene's name when the request is about to be carried out. False drops the
    // load before its file is read, so even the missing file goes unreported.
    E().scenes.admitLoad = [&](const std::string& name) {
        asked.push_back(name);
        return name == "Good";
    };
    E().scenes.LoadScene("Missing");
    Frame();
    EXPECT_EQ(reported, "");
    EXPECT_EQ(E().scenes.Current()->Name(), "Good");
    // The refused request is forgotten, not kept for the next frame.
    EXPECT_EQ(E().scenes.PendingLoad(), std::nullopt);
    // The current scene is already called "Good", so its name could not show that a load took
    // place. New contents under the same name do.
    Write("Good.json", R"({"objects": [{"name": "Again"}]})");
    E().scenes.LoadScene("Good");
    Frame();
    EXPECT_NE(E().scenes.Find("Again"), nullptr) << "an admitted load goes ahead";
    // One question for each request, in the order they were made.
    EXPECT_EQ(asked, (std::vector<std::string>{"Missing", "Good"}));
}

TEST_F(SceneFixture, TemplatesAreCopiedWithTheirOwnReferences) {
    // Paths that start with "." are taken from the root of the template, so each copy can be wired
    // to its own children. A path with "@" names an object of the scene.
    Write(
        "templates/Spark.json",
        R"({"name": "Spark", "components": [{"type": "Probe", "parts": ["./Dot", "./Dot/Tip"], "other": "."}],
        "children": [{"name": "Dot", "children": [{"name": "Tip"}]}]})");
    // Covers both sources of a copy: Spawner's prefab is a file, while User's is the inactive
    // scene object Hidden, which itself refers to an object outside its own tree.
    Write("One.json", R"({"objects": [
      {"name": "Spawner", "components": [{"type": "Probe", "prefab": "templates/Spark"}]},
      {"name": "Hidden", "active": false, "components": [{"type": "Probe", "other": "@Spawner"}]},
      {"name": "User", "components": [{"type": "Probe", "prefab": "@Hidden"}]}
    ]})");
    E().scenes.LoadSceneNow("One");
    auto* spawner = E().scenes.Find("Spawner");
    // The second argument becomes the parent of the copy.
    auto& copy = E().scenes.Instantiate(spawner->GetComponent<Probe>()->prefab, spawner);
    auto& copy2 = E().scenes.Instantiate(spawner->GetComponent<Probe>()->prefab, spawner);
    auto* probe = copy.GetComponent<Probe>();
    ASSERT_EQ(probe->parts.size(), 2u);
    // The references lead into this copy's own children, at both depths.
    EXPECT_EQ(probe->parts[0], copy.Child("Dot"));
    EXPECT_EQ(probe->parts[1], copy.Child("Dot")->Child("Tip"));
    EXPECT_EQ(probe->other, &copy);
    // Two copies of one template share no children; a common pointer would mean the references
    // were resolved once and reused.
    EXPECT_NE(copy2.GetComponent<Probe>()->parts[0], probe->parts[0]);
    EXPECT_EQ(copy.Parent(), spawner);

    auto& fromScene =
        E().scenes.Instantiate(E().scenes.Find("User")->GetComponent<Probe>()->prefab);
    // A reference that leaves the copied tree keeps its target: the copy still points at the one
    // Spawner.
    EXPECT_EQ(fromScene.GetComponent<Probe>()->other, spawner);
}

TEST_F(SceneFixture, InactiveObjectsWakeWhenFirstShown) {
    Write("One.json",
          R"({"objects": [{"name": "H", "active": false, "components": [{"type": "Probe"}]}]})");
    E().scenes.LoadSceneNow("One");
    Frame();
    // An object that loads inactive gets no Awake, not even after a full frame.
    EXPECT_TRUE(log_.empty());
    // FindPath reaches inactive objects, which makes it the way to get hold of one in order to
    // show it.
    GameObject* h = E().scenes.Current()->FindPath("H");
    EXPECT_EQ(E().scenes.Find("H"), nullptr) << "Find sees active objects only";
    h->SetActive(true);
    Frame();
    // By the end of the first frame after being shown, the object has caught up on its whole
    // lifecycle in the usual order.
    EXPECT_EQ(log_, (std::vector<std::string>{"H:Awake", "H:Start", "H:Update"}));
}

TEST_F(SceneFixture, BindingsCallTheTargetMethodWithTheBoundArgument) {
    // UI carries a Marker ahead of its Probe. The binding names only the object, so the component
    // that has the method must be found past the first one.
    Write("One.json", R"({"objects": [
      {"name": "UI", "components": [{"type": "Marker"}, {"type": "Probe"}]},
      {"name": "Button", "components": [{"type": "Probe",
         "onPoke": [{"target": "@UI", "method": "PokeWith", "arg": "3"}, {"target": "@UI", "method": "Poke"}]}]}
    ]})");
    E().scenes.LoadSceneNow("One");
    auto* button = E().scenes.Find("Button")->GetComponent<Probe>();
    auto* ui = E().scenes.Find("UI")->GetComponent<Probe>();
    // The stored argument is passed on without the caller supplying anything.
    button->onPoke[0].Invoke();
    EXPECT_EQ(ui->lastArg, "3");
    button->onPoke[1].Invoke();
    EXPECT_EQ(ui->lastArg, "poked");
}

TEST_F(SceneFixture, AFloatMethodGetsItsBoundArgumentReadAtLoad) {
    // The argument is written as text and converted to a float while loading; text that is no
    // number would already have failed the load.
    Write("One.json", R"({"objects": [{"name": "X", "components": [{"type": "Probe",
      "onPoke": {"target": "@X", "method": "SetSpeed", "arg": "2.5"}}]}]})");
    E().scenes.LoadSceneNow("One");
    auto* x = E().scenes.Find("X")->GetComponent<Probe>();
    x->onPoke[0].Invoke();
    EXPECT_FLOAT_EQ(x->speed, 2.5f);
    // The caller offers 7, as a control that reports its value might, and the method still gets
    // 2.5.
    x->onPoke[0].Invoke(7.0f);
    EXPECT_FLOAT_EQ(x->speed, 2.5f) << "a bound argument wins over the caller's value";
}

// A binding that calls back into itself (a button that clicks itself, or two
// that click each other) is cut at its second entry with one report, so the
// stack never grows with the scene's cycle.
TEST_F(SceneFixture, ABindingCycleIsCutAndReportedOnce) {
    Write("One.json", R"({"objects": [
      {"name": "A", "components": [{"type": "Probe", "onPoke": {"target": "@B", "method": "PokeAll"}}]},
      {"name": "B", "components": [{"type": "Probe", "onPoke": {"target": "@A", "method": "PokeAll"}}]},
      {"name": "Self", "components": [{"type": "Probe", "onPoke": {"target": "@Self", "method": "PokeAll"}}]}
    ]})");
    E().scenes.LoadSceneNow("One");
    std::vector<std::string> reports;
    // Faults met while the scene is running arrive through the same callback as load errors.
    E().scenes.onLoadError = [&](const std::string& m) { reports.push_back(m); };
    auto* self = E().scenes.Find("Self")->GetComponent<Probe>();
    self->PokeAll();
    // The outer call makes pokes 1 and invokes the binding. That enters PokeAll again and makes it
    // 2, and the inner loop meets the same binding still running and is cut there.
    EXPECT_EQ(self->pokes, 2);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("One.json: Self: component Probe: field \"onPoke\": PokeAll of "
                              "\"Self\" calls back into this binding before it returns"),
              std::string::npos)
        << reports[0];

    auto* a = E().scenes.Find("A")->GetComponent<Probe>();
    auto* b = E().scenes.Find("B")->GetComponent<Probe>();
    a->PokeAll();
    // A counts 1 and its binding calls B, B counts 1 and its binding calls A, and A counts 2. A's
    // binding is then met a second time and cut, so B is not reached again and the report names A.
    EXPECT_EQ(a->pokes, 2);
    EXPECT_EQ(b->pokes, 1);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[1].find("One.json: A: component Probe"), std::string::npos) << reports[1];
    // Once cut, the bindings work again.
    self->PokeAll();
    // The cut leaves no lasting mark on the binding: the second round adds the same two calls, 2 +
    // 2.
    EXPECT_EQ(self->pokes, 4);
    // The engine also keeps the text of the latest report, here the third, from the call just
    // made.
    EXPECT_EQ(E().scenes.LastError(), reports.back());
}

TEST_F(SceneFixture, ATreeBuiltInMemoryIsHeldToTheFilesNestingToo) {
    nlohmann::json doc = {{"name", "leaf"}};
    // Wraps the leaf in 40 parents, well past the limit of 32. In a file each level of children
    // costs an object and an array, so 32 levels come to about the 64 that the text parser allows.
    for (int i = 0; i < 40; ++i) {
        doc = {{"name", "n"}, {"children", nlohmann::json::array({doc})}};
    }
    try {
        // Hands over a finished tree, so no text is parsed and the parser's own depth check never
        // runs. The builder has to count the levels itself.
        E().loader.BuildScene("Deep", {{"objects", nlohmann::json::array({doc})}}, "deep.json");
        ADD_FAILURE() << "built";
    } catch (const SceneDataError& e) {
        EXPECT_NE(std::string(e.what()).find("objects nest deeper than 32 levels of children"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(SceneFixture, WeakReferencesReadNullAndBoundWorkEndsWithTheObject) {
    Write("One.json", kTwoObjects);
    E().scenes.LoadSceneNow("One");
    auto* b = E().scenes.Find("B")->GetComponent<Probe>();
    // Unlike the raw pointer b, this reference can still be asked after the object is gone.
    Ref<Probe> ref = GameObject::MakeRef(b);
    int fired = 0;
    // With zero for both times the timer fires once a frame. AddTo ties it to B's object, so
    // nothing here has to stop it.
    E().scheduler.StartHeld(0.0, 0.0, [&] { ++fired; }).AddTo(b->Object());
    Frame();
    EXPECT_EQ(fired, 1);
    E().scenes.Destroy(b->Object());
    // The first frame fires the timer again and tears B down at its end. The second would raise
    // the count to 3 if the timer had survived.
    Frame();
    Frame();
    EXPECT_EQ(fired, 2)
        << "the timer fired in the frame of the destroy request, then ended with the object";
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(SceneFixture, TransformsComposeDownTheHierarchy) {
    auto& parent = E().scenes.CreateObject("P");
    parent.transform.localPosition = {10, 0, 0};
    parent.transform.localScale = {2, 2, 2};
    parent.transform.localEulerAngles = {0, 0, 90};
    auto& child = E().scenes.CreateObject("C", &parent);
    child.transform.localPosition = {1, 0, 0};
    // Scale, then turn, then move: (1, 0, 0) becomes (2, 0, 0), a quarter turn about z makes it
    // (0, 2, 0), and the parent's position gives (10, 2, 0).
    Vec3 world = child.transform.Position();
    // Compared with a tolerance because the sine and cosine of 90 degrees are not exact in
    // floating point.
    EXPECT_NEAR(world.x, 10.0f, 1e-5f);
    EXPECT_NEAR(world.y, 2.0f, 1e-5f);
    // The same steps undone in reverse: less the parent's position (0, -4, 0), turned back (-4, 0,
    // 0), halved (-2, 0, 0).
    child.transform.SetPosition({10, -4, 0});
    EXPECT_NEAR(child.transform.localPosition.x, -2.0f, 1e-5f);
    EXPECT_NEAR(child.transform.localPosition.y, 0.0f, 1e-5f);
}

TEST_F(SceneFixture, ManyPointsMapAsEachOneMapsAlone) {
    // Drawing maps a shape's corners together: every bit must be what one
    // point at a time gives, down a chain that scales, turns and moves.
    auto& root = E().scenes.CreateObject("R");
    root.transform.localPosition = {0.3f, -7.1f, 2.0f};
    root.transform.localScale = {1.7f, 0.9f, 1.0f};
    auto& middle = E().scenes.CreateObject("M", &root);
    // An angle whose sine and cosine must be rounded, so a different order of operations would be
    // likely to show in the last bits.
    middle.transform.localEulerAngles = {0, 0, 33.3f};
    middle.transform.localPosition = {-1.25f, 0.5f, -0.5f};
    auto& leaf = E().scenes.CreateObject("L", &middle);
    // The negative factor mirrors y, so the chain includes a flip besides scaling, turning and
    // moving.
    leaf.transform.localScale = {1.3f, -1.3f, 2.0f};
    leaf.transform.localPosition = {0.1f, 0.2f, 0.3f};
    Vec3 points[5] = {{0, 0, 0}, {-0.5f, 0.5f, 0}, {0.5f, -0.5f, 1}, {1e-3f, 7.0f, -2}, {3, 3, 3}};
    Vec3 want[5];
    // The single results have to be taken first, because TransformPoints overwrites the array it
    // is given.
    for (int i = 0; i < 5; ++i) {
        want[i] = leaf.transform.TransformPoint(points[i]);
    }
    leaf.transform.TransformPoints(points, 5);
    for (int i = 0; i < 5; ++i) {
        // Plain equality on purpose: a tolerance would hide the small rounding differences this
        // test is there to find.
        EXPECT_EQ(points[i].x, want[i].x) << "point " << i;
        EXPECT_EQ(points[i].y, want[i].y) << "point " << i;
        EXPECT_EQ(points[i].z, want[i].z) << "point " << i;
    }
}

} // namespace
} // namespace platform

namespace platform {
namespace {

// The update phase walks only components with a Start() or an Update(); the
// others between them must not change who is called, in what order, or what
// a destroy leaves behind.
TEST_F(SceneFixture, StartAndUpdateReachEveryClassThatHasThemInWakingOrder) {
    // Markers stand before, between and after the components with hooks, so a walk that lost its
    // place when skipping them would call the wrong ones or change the order.
    Write("One.json", R"({"objects": [
      {"name": "A", "components": [{"type": "Marker"}, {"type": "Inherits"}]},
      {"name": "M", "components": [{"type": "Marker"}]},
      {"name": "H", "components": [{"type": "Hidden"}, {"type": "Marker"}]},
      {"name": "S", "components": [{"type": "StartsOnly"}]}
    ]})");
    E().scenes.LoadSceneNow("One");
    log_.clear();
    Frame();
    // Each class logs only what it overrides: H has no Start entry, S has no Update entry, and M
    // is absent altogether.
    EXPECT_EQ(log_, (std::vector<std::string>{"A:Start", "S:Start", "A:Update", "H:Update"}));

    GameObject& late = E().scenes.CreateObject("Late");
    late.AddComponent<Marker>();
    late.AddComponent<Inherits>();
    // Requested before the frame, so H must already miss this frame's update although it is torn
    // down only at the end.
    E().scenes.Destroy(*E().scenes.Find("H"));
    log_.clear();
    Frame();
    EXPECT_EQ(log_, (std::vector<std::string>{"Late:Start", "A:Update", "Late:Update"}))
        << "woken in code like one loaded; a doomed object no longer updates";

    E().scenes.Destroy(*E().scenes.Find("A"));
    Frame();
    // Drops what the frame of A's destruction wrote, so the comparison covers only a frame in
    // which A no longer exists.
    log_.clear();
    Frame();
    EXPECT_EQ(log_, (std::vector<std::string>{"Late:Update"}));
    // The scene brought three Markers, on A, M and H, and Late added a fourth. A and H took theirs
    // along, which leaves those of M and Late.
    EXPECT_EQ(E().scenes.ComponentsOfExactType<Marker>().size(), 2u)
        << "the components without either still count among their type";
}

TEST_F(SceneFixture, ComponentsOfATypeFollowWakingAndDestruction) {
    Write("One.json", kTwoObjects);
    E().scenes.LoadSceneNow("One");
    EXPECT_EQ(E().scenes.ComponentsOfExactType<Probe>().size(), 2u);
    EXPECT_EQ(E().scenes.ComponentsOfExactType<Marker>().size(), 1u);
    E().scenes.CreateObject("Late").AddComponent<Marker>();
    // A component added from code is counted at once, with no frame in between.
    EXPECT_EQ(E().scenes.ComponentsOfExactType<Marker>().size(), 2u);
    E().scenes.Destroy(*E().scenes.Find("A"));
    Frame();
    // Destroying A takes its child along: the Probes go from 2 to 1, and the Markers from 2 to 1
    // because Child's is gone and Late's stays.
    EXPECT_EQ(E().scenes.ComponentsOfExactType<Probe>().size(), 1u);
    EXPECT_EQ(E().scenes.ComponentsOfExactType<Marker>().size(), 1u);
}

} // namespace
} // namespace platform

namespace platform {
namespace {

TEST_F(SceneFixture, ALoadRightAfterADestroyRequestEndsTheDoomedObjectFirst) {
    Write("One.json", kTwoObjects);
    E().scenes.LoadSceneNow("One");
    E().scenes.Destroy(*E().scenes.Find("B"));
    log_.clear();
    // Loads the same scene again before any frame has ended, so B is doomed and part of the
    // outgoing scene at the same time.
    E().scenes.LoadSceneNow("One");
    // Runs the end of a frame, where a destroy request left over from the old scene would be
    // carried out.
    Frame();
    // Two reasons to destroy B, its own request and the change of scene, must still give one
    // OnDestroy. A has only the second reason.
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "B:OnDestroy"), 1);
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "A:OnDestroy"), 1);
    // This is the new scene's B: the request aimed at the old object must not carry over to the
    // one that now has its name.
    EXPECT_NE(E().scenes.Find("B"), nullptr);
}

} // namespace
} // namespace platform
