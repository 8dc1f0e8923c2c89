// SPDX-License-Identifier: MIT
#include "platform/core/Event.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
namespace {

// Checks how an Event raises its listeners: in the order they were added, each for as long as the
// Disposable returned by Add has not ended. The cases build up a log string, one letter per
// listener called, so a single comparison shows both who ran and in what order. Later cases change
// the list during a raise, throw from a listener, end the event before or during a raise, and
// raise a snapshot taken earlier.
TEST(Event, CallsItsListenersInOrderUntilTheirHandlesEnd) {
    Event event;
    std::string log;
    Disposable a = event.Add([&] { log += "a"; });
    Disposable b = event.Add([&] { log += "b"; });
    {
        // This handle ends with the block, so c hears the first raise but not the second, which
        // gives "abc" and then "a".
        Disposable c = event.Add([&] { log += "c"; });
        event.Raise();
    }
    b.Dispose();
    // Disposing twice must be harmless: the count below stays at 1, with a still listening.
    b.Dispose();
    event.Raise();
    EXPECT_EQ(log, "abca");
    EXPECT_EQ(event.Count(), 1u);
}

// Listeners a, b and c, where one of them changes the list while it is called
// during the first of two raises.
TEST(Event, ListenersMayChangeTheListDuringARaise) {
    // The handles are declared after the event and the log, so they are destroyed before either of
    // them.
    struct Fixture {
        Event event;
        std::string log;
        std::vector<Disposable> handles;
        Disposable added;
        int depth = 0;
    };
    struct Case {
        const char* name;
        char actor;
        std::function<void(Fixture&)> act;
        std::string expected; // both raises, split by "/"
    };
    for (const Case& c : std::vector<Case>{
             {"a removes itself", 'a', [](Fixture& f) { f.handles[0].Dispose(); }, "abc/bc"},
             {"a removes b before its turn", 'a', [](Fixture& f) { f.handles[1].Dispose(); },
              "ac/ac"},
             {"c removes a after its turn", 'c', [](Fixture& f) { f.handles[0].Dispose(); },
              "abc/bc"},
             {"b removes everyone", 'b',
              [](Fixture& f) {
                  for (Disposable& handle : f.handles) {
                      handle.Dispose();
                  }
              },
              "ab/"},
             {"a adds d", 'a',
              [](Fixture& f) {
                  // A default-constructed Disposable counts as disposed, so d is added here. It
                  // misses the raise in progress and is first heard in the second one: "abc/abcd".
                  if (f.added.IsDisposed()) {
                      f.added = f.event.Add([&f] { f.log += "d"; });
                  }
              },
              "abc/abcd"},
             {"b raises again", 'b',
              [](Fixture& f) {
                  // The depth check stops endless recursion. The outer raise logs a and b, the
                  // nested one logs a, b and c, then the outer one finishes with c: "ababcc".
                  if (f.depth++ == 0) {
                      f.event.Raise();
                  }
              },
              "ababcc/abc"},
         }) {
        Fixture f;
        bool first = true;
        for (char name : std::string("abc")) {
            f.handles.push_back(f.event.Add([&f, &c, &first, name] {
                f.log += name;
                // The letter is logged before the actor acts, and the actor acts only in the first
                // raise, so the second raise shows the list that the change left behind.
                if (first && name == c.actor) {
                    c.act(f);
                }
            }));
        }
        f.event.Raise();
        first = false;
        f.log += "/";
        f.event.Raise();
        EXPECT_EQ(f.log, c.expected) << c.name;
    }
}

TEST(Event, ThrowingListenerLetsTheOthersRunThenReportsTheFirstFailure) {
    Event event;
    std::string log;
    Disposable a = event.Add([&] {
        log += "a";
        throw std::runtime_error("a");
    });
    Disposable b = event.Add([&] {
        log += "b";
        throw std::runtime_error("b");
    });
    Disposable c = event.Add([&] { log += "c"; });
    std::string reported;
    try {
        event.Raise();
    } catch (const std::runtime_error& e) {
        reported = e.what();
    }
    EXPECT_EQ(log, "abc");
    EXPECT_EQ(reported, "a");
    // Throwing does not cost a listener its place.
    EXPECT_EQ(event.Count(), 3u);
}

// The listeners' owners and the event's owner end in any order.
TEST(Event, HandlesAndSnapshotsMayOutliveTheEvent) {
    std::string log;
    auto event = std::make_unique<Event>();
    Disposable a = event->Add([&] { log += "a"; });
    Event::Snapshot snapshot = event->TakeSnapshot();
    event.reset();
    // With the event gone before the raise, the snapshot calls nobody, and disposing the leftover
    // handle must still work.
    snapshot.Raise();
    a.Dispose();
    EXPECT_EQ(log, "");
}

TEST(Event, DestroyedDuringARaiseFinishesThatRaise) {
    std::string log;
    auto event = std::make_unique<Event>();
    Disposable a = event->Add([&] {
        log += "a";
        // The event dies while its own Raise is running, yet b must still be called, so the rest
        // of the raise cannot depend on the Event object.
        event.reset();
    });
    Disposable b = event->Add([&] { log += "b"; });
    event->Raise();
    EXPECT_EQ(log, "ab");
}

// A snapshot calls the listeners present when it was taken and still present
// when it is raised: not those added since, nor those removed meanwhile.
TEST(Event, SnapshotCallsItsListenersThatAreStillPresent) {
    Event event;
    std::string log;
    Disposable a = event.Add([&] { log += "a"; });
    Disposable b = event.Add([&] { log += "b"; });
    Disposable c = event.Add([&] { log += "c"; });
    Event::Snapshot snapshot = event.TakeSnapshot();
    Disposable late = event.Add([&] { log += "late"; });
    b.Dispose();
    snapshot.Raise();
    log += "/";
    event.Raise();
    EXPECT_EQ(log, "ac/aclate");
}

} // namespace
} // namespace platform
