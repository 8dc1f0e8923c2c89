// SPDX-License-Identifier: MIT
#include "Marbles.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::rx {
namespace {

// Five subscribers, each with a two-step chain: every chain runs to its end
// before the next subscriber hears the item, so each sees what the earlier
// ones did.
TEST(Subject, DeliversInSubscriptionOrderEachChainToItsEnd) {
    Subject<int> subject;
    std::vector<std::string> log;
    // The handles are kept in a vector that outlives the push below, so the five subscriptions are
    // all still in place when the item comes.
    std::vector<Disposable> subscriptions;
    for (int i = 0; i < 5; ++i) {
        // log.size() is read before the entry is added, so "saw" counts what was there without it.
        // Subscriber i finds its own "do" and two entries from each one before it, 2*i + 1 in all:
        // subscriber 3 writes "3:saw7/7". Had all the Do steps run first, subscriber 0 would have
        // seen 5.
        subscriptions.push_back(
            subject.AsObservable()
                .Do([&log, i](int) { log.push_back(std::to_string(i) + ":do"); })
                .Subscribe([&log, i](int v) {
                    // What the earlier subscribers wrote is already there.
                    log.push_back(std::to_string(i) + ":saw" + std::to_string(log.size()) + "/" +
                                  std::to_string(v));
                }));
    }
    subject.OnNext(7);
    EXPECT_EQ(log, (std::vector<std::string>{"0:do", "0:saw1/7", "1:do", "1:saw3/7", "2:do",
                                             "2:saw5/7", "3:do", "3:saw7/7", "4:do", "4:saw9/7"}));
}

TEST(Subject, ObserverAddedDuringADeliveryFirstHearsTheNextItem) {
    Subject<int> subject;
    std::vector<std::string> log;
    // Declared outside the callback, so the handle of the inner subscription outlives the call
    // that makes it.
    Disposable late;
    Disposable first = subject.Subscribe([&](int v) {
        log.push_back("first" + std::to_string(v));
        if (v == 1) {
            // Subscribes from inside the delivery of item 1. The v == 1 test keeps item 2 from
            // adding another subscriber and replacing the first handle.
            late = subject.Subscribe([&](int w) { log.push_back("late" + std::to_string(w)); });
        }
    });
    subject.OnNext(1);
    subject.OnNext(2);
    // There is no "late1": the newcomer does not join the round in which it was added. Item 2 then
    // reaches both in subscription order.
    EXPECT_EQ(log, (std::vector<std::string>{"first1", "first2", "late2"}));
}

TEST(Subject, ObserverDisposedDuringADeliveryHearsNothingMore) {
    Subject<int> subject;
    std::vector<std::string> log;
    // Must exist before the first callback, which captures it by reference, yet is filled in only
    // after first has subscribed. That order puts first ahead of second in the round, so the
    // dispose comes while second is still waiting for the same item.
    Disposable second;
    Disposable first = subject.Subscribe([&](int v) {
        log.push_back("first" + std::to_string(v));
        // Runs for item 2 as well, on a handle already disposed; the repeat changes nothing.
        second.Dispose();
    });
    second = subject.Subscribe([&](int v) { log.push_back("second" + std::to_string(v)); },
                               [&](std::exception_ptr) { log.push_back("second#"); },
                               [&] { log.push_back("second|"); });
    Disposable third =
        subject.Subscribe([&](int v) { log.push_back("third" + std::to_string(v)); });
    subject.OnNext(1);
    subject.OnNext(2);
    // Disposing must also silence the end: a "second|" in the log would mean the completion still
    // got through. Neither first nor third has a completion callback, so they add no entry here.
    subject.OnCompleted();
    EXPECT_EQ(log, (std::vector<std::string>{"first1", "third1", "first2", "third2"}));
    // The end releases the observers that were still subscribed, first and third.
    EXPECT_EQ(subject.ObserverCount(), 0u);
}

TEST(Subject, LateSubscribersGetTheEndAtOnce) {
    struct EndCase {
        const char* name;
        // Takes the subject as an argument because each case ends a fresh one made inside the
        // loop.
        std::function<void(Subject<int>&)> end;
        std::string expected;
    };
    for (const EndCase& c : std::vector<EndCase>{
             {"completed", [](Subject<int>& s) { s.OnCompleted(); }, "|"},
             {"failed",
              [](Subject<int>& s) { s.OnError(std::make_exception_ptr(std::runtime_error("x"))); },
              "#"},
         }) {
        Subject<int> subject;
        std::string early;
        std::string late;
        // Two observers with the same callbacks sit on either side of the end: this one hears it
        // live, the one called after gets it while subscribing. The error case also shows that a
        // late subscriber gets the failure and not a plain completion.
        Disposable before =
            subject.Subscribe([&](int) { early += "v"; }, [&](std::exception_ptr) { early += "#"; },
                              [&] { early += "|"; });
        c.end(subject);
        subject.OnNext(1); // ignored after the end
        Disposable after =
            subject.Subscribe([&](int) { late += "v"; }, [&](std::exception_ptr) { late += "#"; },
                              [&] { late += "|"; });
        // The whole string is compared, so it also rules out a "v" from the ignored item and a
        // second end mark.
        EXPECT_EQ(early, c.expected) << c.name;
        EXPECT_EQ(late, c.expected) << c.name;
        EXPECT_TRUE(subject.IsStopped()) << c.name;
    }
}

TEST(Subject, SurvivesItsOwnDestructionWhileObserversHoldDisposables) {
    auto subject = std::make_unique<Subject<int>>();
    // Taken while the subject lives and subscribed to only after it is gone: the stream must not
    // reach back into the destroyed object.
    Observable<int> stream = subject->AsObservable();
    std::string log;
    Disposable held = subject->Subscribe([&](int) { log += "v"; }, {}, [&] { log += "|"; });
    subject.reset();
    // Disposing after the subject is gone must be harmless, and so must disposing the same handle
    // twice.
    held.Dispose();
    held.Dispose();
    // A stream of a destroyed subject is silent: no item, no end.
    Disposable late = stream.Subscribe([&](int) { log += "v"; }, {}, [&] { log += "|"; });
    EXPECT_EQ(log, "");
}

TEST(Subject, DestroyedDuringItsDeliveryFinishesThatItem) {
    auto subject = std::make_unique<Subject<int>>();
    std::string log;
    Disposable first = subject->Subscribe([&](int) {
        log += "first ";
        // Destroys the subject while its own OnNext is still on the stack, with second not yet
        // served. The round must therefore run on state that outlives the Subject object.
        subject.reset();
    });
    Disposable second = subject->Subscribe([&](int) { log += "second"; });
    subject->OnNext(1);
    // The pointer is already null when OnNext returns, so the subject was not kept alive through
    // it.
    EXPECT_EQ(subject, nullptr);
    EXPECT_EQ(log, "first second");
}

// A throwing callback ends only its own subscription, through its error callback.
TEST(Subject, ThrowingObserverFailsAloneAndOthersStillHear) {
    Subject<int> subject;
    std::string log;
    // Item 1 throws, the error callback writes "#" and the subscription is over. Item 2 no longer
    // reaches the handler, so there is just one "#".
    Disposable thrower = subject.Subscribe([](int) { throw std::runtime_error("handler"); },
                                           [&](std::exception_ptr) { log += "#"; });
    // Has no error callback, and its exception still must not come out of OnNext; the
    // EXPECT_NO_THROW checks below depend on that.
    Disposable silent = subject.Subscribe([](int) { throw std::runtime_error("handler"); });
    Disposable other = subject.Subscribe([&](int v) { log += std::to_string(v); });
    EXPECT_NO_THROW(subject.OnNext(1));
    EXPECT_NO_THROW(subject.OnNext(2));
    // "#" and "1" come from item 1, in subscription order, and "2" from item 2, which only the
    // last observer still hears.
    EXPECT_EQ(log, "#12");
}

// An end handler that throws does not rob the observers after it: each one
// hears the end, the subject keeps none of them, and the first failure is
// reported to the caller once all have heard. The same holds for an error
// handler that throws while an item is delivered.
TEST(Subject, ThrowingEndHandlerLetsEveryObserverHearThenReportsTheFirstFailure) {
    struct ThrowCase {
        const char* name;
        std::function<void(Subject<int>&)> push;
        std::string expected;
        // Whether the push ends the subject. A failing item handler ends subscriptions but leaves
        // the subject open for more items.
        bool stopped;
    };
    for (const ThrowCase& c : std::vector<ThrowCase>{
             {"completion", [](Subject<int>& s) { s.OnCompleted(); }, "a| b| c|", true},
             {"error",
              [](Subject<int>& s) { s.OnError(std::make_exception_ptr(std::runtime_error("x"))); },
              "a# b# c#", true},
             {"item whose error handler throws", [](Subject<int>& s) { s.OnNext(1); },
              "a1 a# b1 b# c1", false},
         }) {
        Subject<int> subject;
        std::string log;
        std::vector<Disposable> observers;
        for (const std::string name : {"a", "b", "c"}) {
            // Only c behaves, and it comes last: its entry in the log proves that the round went
            // on after two failures.
            const bool throws = name != "c";
            // Notes the call before throwing, so the log shows who was reached even when the
            // handler fails. The name is captured by value because the handlers run after this
            // pass of the loop is over.
            auto end = [&log, name, throws](const std::string& what) {
                testing::Note(log, name + what);
                if (throws) {
                    throw std::runtime_error(name);
                }
            };
            // In the item case a handler fails twice: "item" is thrown first and goes to the
            // observer's own error callback, which throws the observer's name. The caller
            // therefore gets "a", not "item".
            observers.push_back(subject.Subscribe(
                [&log, name, throws](int v) {
                    testing::Note(log, name + std::to_string(v));
                    if (throws) {
                        throw std::runtime_error("item");
                    }
                },
                [end](std::exception_ptr) { end("#"); }, [end] { end("|"); }));
        }
        std::string reported;
        try {
            c.push(subject);
        } catch (const std::runtime_error& e) {
            reported = e.what();
        }
        EXPECT_EQ(log, c.expected) << c.name;
        EXPECT_EQ(reported, "a") << c.name;
        EXPECT_EQ(subject.IsStopped(), c.stopped) << c.name;
        // After an end nobody is left. After the item, a and b have been dropped for failing and c
        // remains, hence 1.
        EXPECT_EQ(subject.ObserverCount(), c.stopped ? 0u : 1u) << c.name;
    }
}

} // namespace
} // namespace platform::rx
