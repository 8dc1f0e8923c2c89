// SPDX-License-Identifier: MIT
#include "platform/core/SoundService.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

// Points at the test's own list because the service takes ownership of the recorder, and the names
// must stay readable from the test.
struct Recorder : SoundOutput {
    std::vector<std::string>* played;
    explicit Recorder(std::vector<std::string>* into) : played(into) {}
    void Play(std::string_view name, float) override { played->emplace_back(name); }
};

TEST(ButtonSound, AClickTapsUnlessTheButtonNamesAnotherSoundOrNone) {
    Engine engine;
    std::vector<std::string> played;
    engine.services.Set<SoundService>(engine.trace).SetOutput(std::make_unique<Recorder>(&played));
    struct Case {
        const char* sound; // null: the default
        bool interactable;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {nullptr, true, {"tap"}},
        {"new-best", true, {"new-best"}},
        {"", true, {}},
        {nullptr, false, {}}, // a button that takes no clicks makes no sound
    };
    for (const Case& c : cases) {
        // One recorder serves all cases, so the list is emptied for each.
        played.clear();
        auto* button = engine.scenes.CreateObject("Button").AddComponent<Button>();
        // A null leaves the new button's own default in place, whereas an empty text is assigned
        // like any other name.
        if (c.sound) {
            button->clickSound = c.sound;
        }
        button->interactable = c.interactable;
        // The handler is called directly, without the event system, so it is the button itself
        // that must refuse the click when not interactable.
        button->OnPointerClick(PointerEventData{});
        EXPECT_EQ(played, c.heard) << (c.sound ? c.sound : "default");
    }
}

} // namespace
} // namespace platform
