// SPDX-License-Identifier: MIT
#include "platform/render/LeakCheckPause.h"

#include "platform/render/RenderPass.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <sys/wait.h>

namespace platform {
namespace {

#if defined(TILEBACK_LEAK_CHECKS)
// Loses a little memory each frame it records, as a slip in a drawable would.
struct LeakingPass : RenderPass {
    void Record(Engine&, DrawBatch&) override { static_cast<void>(new int[4]{1, 2, 3, 4}); }
};

// The sanitizer build looks away from the libraries' start-up only: a leak
// in the game's own recording of a frame ends the run with a report of it.
TEST(LeakCheckPauseDeathTest, ALeakInTheRecordingOfAFrameIsReported) {
    auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };
    EXPECT_EXIT(
        {
            Engine engine;
            Renderer renderer({.headless = true, .threads = 1});
            renderer.AddPass(std::make_unique<LeakingPass>());
            renderer.Draw(engine);
            std::exit(0);
        },
        failed, "LeakSanitizer: detected memory leaks.* in Record .*Renderer::Draw");
}
#endif

} // namespace
} // namespace platform
