#include "platform/core/Disposable.h"
#include "platform/core/FrameClock.h"
#include "platform/core/Routine.h"
#include "platform/core/Scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

TEST(CompositeDisposable, DisposesNewestFirstAndLateMembersAtOnce) {
    std::string log;
    CompositeDisposable owner;
    for (const char* name : {"a", "b", "c"}) {
        owner.Add(Disposable([&log, name] { log += name; }));
    }
    owner.Add(Disposable([&log, &owner] {
        log += "d";
        owner.Add(Disposable([&log] { log += "+"; })); // added while the owner ends
    }));
    owner.Dispose();
    owner.Add(Disposable([&log] { log += "late"; }));
    owner.Dispose();
    EXPECT_EQ(log, "d+cbalate");
    EXPECT_EQ(owner.Size(), 0u);
}

// Work that ends by itself on the frame clock: what one producer starts for one owner.
struct Frames {
    FrameClock clock;
    Scheduler scheduler{clock};
    RoutineRunner routines{clock};

    void Step() {
        clock.Advance(0.1);
        scheduler.Tick();
        routines.Step();
    }
};

Routine FinishesAfterAFrame(std::shared_ptr<int> state) {
    co_await NextFrame();
    ++*state;
}

Routine FinishesAtOnce(std::shared_ptr<int> state) {
    ++*state;
    co_return;
}

// A game object that keeps starting short-lived work (a pattern shown, a delay
// waited) holds only the work still running: each member leaves the owner when
// it ends, and what it captured is freed then, not when the owner ends.
TEST(CompositeDisposable, MembersThatEndByThemselvesLeaveTheOwner) {
    struct Producer {
        const char* name;
        std::function<Disposable(Frames&, std::shared_ptr<int>)> start;
    };
    for (const Producer& p : std::vector<Producer>{
             {"one-shot timer",
              [](Frames&f, std::shared_ptr<int> state) {
                  return f.scheduler.StartHeld(0.0, std::nullopt, [state] { ++*state; });
              }},
             {"paced series of three",
              [](Frames&f, std::shared_ptr<int> state) {
                  return f.scheduler.StartPaced(0.0, [state](std::int64_t n) {
                      ++*state;
                      return n < 2;
                  });
              }},
             {"routine",
              [](Frames&f, std::shared_ptr<int> state) {
                  return f.routines.Start(FinishesAfterAFrame(std::move(state)));
              }},
             {"routine that ends at once",
              [](Frames&f, std::shared_ptr<int> state) {
                  return f.routines.Start(FinishesAtOnce(std::move(state)));
              }},
         }) {
        Frames frames;
        CompositeDisposable owner;
        auto state = std::make_shared<int>(0);
        std::size_t largest = 0;
        for (int i = 0; i < 10000; ++i) {
            owner.Add(p.start(frames, state));
            largest = std::max(largest, owner.Size());
            frames.Step();
        }
        for (int i = 0; i < 3; ++i) {
            frames.Step();
        }
        EXPECT_LE(largest, 3u) << p.name;
        EXPECT_EQ(owner.Size(), 0u) << p.name;
        EXPECT_EQ(state.use_count(), 1) << p.name << ": captured state still held";
        EXPECT_GE(*state, 10000) << p.name;
    }
}

} // namespace
} // namespace platform
