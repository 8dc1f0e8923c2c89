// SPDX-License-Identifier: MIT
#include "Marbles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::rx {
namespace {

using testing::Marbles;

// A chain is a recipe: each subscriber runs its own copy of every step.
TEST(Observable, EachSubscriberRunsItsOwnSideEffects) {
    Subject<int> subject;
    int count = 0;
    Observable<int> chain =
        subject.AsObservable().Where([](int v) { return v > 0; }).Do([&count](int) { ++count; });
    Disposable a = chain.Subscribe([](int) {});
    Disposable b = chain.Subscribe([](int) {});
    subject.OnNext(1);
    subject.OnNext(-1);
    subject.OnNext(2);
    // Where drops -1 before Do sees it, so two items pass for each of two subscribers: 2 * 2 = 4.
    // A Do shared by both would count 2.
    EXPECT_EQ(count, 4);
}

TEST(Observable, EachSubscriberKeepsItsOwnOperatorState) {
    Subject<std::string> subject;
    Observable<std::string> distinct = subject.AsObservable().DistinctUntilChanged();
    Observable<std::vector<std::string>> pairs = subject.AsObservable().Buffer(2);
    std::string first;
    std::string second;
    std::string buffered;
    Disposable a = distinct.Subscribe([&](const std::string& v) { first += v; });
    Disposable p =
        pairs.Subscribe([&](const std::vector<std::string>& v) { buffered += testing::Show(v); });
    subject.OnNext("x");
    Disposable b = distinct.Subscribe([&](const std::string& v) { second += v; });
    Disposable q =
        pairs.Subscribe([&](const std::vector<std::string>& v) { buffered += testing::Show(v); });
    subject.OnNext("x");
    subject.OnNext("y");
    EXPECT_EQ(first, "xy");
    EXPECT_EQ(second, "xy"); // its first item passes though the other subscriber had seen it
    // The first buffer subscriber closes on the two x items and then holds y alone; the second
    // joined after the first x, so its buffer closes at y.
    EXPECT_EQ(buffered, "[x,x][x,y]");
}

// A run of Select, Where, DistinctUntilChanged and Do runs as one step; a lone
// item function is then called from that step itself. Both ways of
// subscribing hear the same items, and each subscription has its own state.
TEST(Observable, FusedRunHearsWhatAnObserverHears) {
    Subject<int> subject;
    // Where stands before DistinctUntilChanged, so the text "0" never becomes the last item
    // passed, and a 1 after it still counts as a repeat.
    auto run = subject.AsObservable()
                   .Select([](int v) { return std::to_string(v); })
                   .Where([](const std::string& v) { return v != "0"; })
                   .DistinctUntilChanged()
                   .Do([](const std::string&) {});
    std::string byFunction;
    std::string byObserver;
    Disposable a = run.Subscribe([&](const std::string& v) { byFunction += v; });
    Disposable b = run.Subscribe(Observer<std::string>(
        [&](const std::string& v) { byObserver += v; }, {}, [&] { byObserver += "|"; }));
    std::string late;
    for (int v : {1, 1, 0, 2, 2, 1}) {
        subject.OnNext(v);
        // OnNext(0) has returned by now, so the extra push of 1 is not nested in another one.
        if (v == 0 && late.empty()) {
            // Joins after a 1 passed for the others: its own first 1 still passes.
            Disposable c = run.Subscribe([&](const std::string& w) { late += w; });
            subject.OnNext(1);
            c.Dispose();
        }
    }
    subject.OnCompleted();
    EXPECT_EQ(byFunction, "121"); // the 1 pushed after 0 repeats the last one passed: dropped
    EXPECT_EQ(byObserver, "121|");
    EXPECT_EQ(late, "1");
}

// A subscription ended by a step's own side effect hears nothing more of the
// item in flight, and a lone function that throws ends its own subscription
// only: the others hear on and the pusher sees no exception.
TEST(Observable, FusedRunStopsWhereItsSubscriptionEnds) {
    Subject<int> subject;
    // Declared ahead of the chain because Do captures it by reference. It is assigned when
    // Subscribe returns, before the first push, so the Dispose on item 2 acts on the live
    // subscription.
    Disposable self;
    std::vector<int> heard;
    self = subject.AsObservable()
               .Do([&](int v) {
                   if (v == 2) {
                       self.Dispose();
                   }
               })
               .Where([](int) { return true; })
               .Subscribe([&](int v) { heard.push_back(v); });
    int thrower = 0;
    // No error handler is given, so the exception from item 1 ends this subscription and is
    // dropped; items 2 and 3 no longer reach the handler and `thrower` stays 1.
    Disposable failing = subject.AsObservable().Where([](int) { return true; }).Subscribe([&](int) {
        ++thrower;
        throw std::runtime_error("handler");
    });
    int other = 0;
    Disposable steady = subject.AsObservable().Where([](int) { return true; }).Subscribe([&](int) {
        ++other;
    });
    EXPECT_NO_THROW(subject.OnNext(1));
    EXPECT_NO_THROW(subject.OnNext(2));
    EXPECT_NO_THROW(subject.OnNext(3));
    EXPECT_EQ(heard, std::vector<int>{1});
    EXPECT_EQ(thrower, 1);
    EXPECT_EQ(other, 3);
}

TEST(Observable, DisposalIsSilentAndRepeatable) {
    Marbles m;
    std::string log;
    // Left alone, b of frame 3 would replace a and go out when the source completes in frame 5.
    // The quiet period of 5 s keeps a's timer pending when the test disposes in frame 1.
    Observable<std::string> stream = m.Hot("a-b-|").Throttle(m.scheduler, 5.0);
    Disposable subscription = m.Record(stream, log);
    m.Step();
    subscription.Dispose();
    subscription.Dispose();
    // Eight more frames take the clock to frame 9, past the source's end and past frame 6, when
    // a's timer was due, so a leftover timer or subscription would show in the log.
    for (int i = 0; i < 8; ++i) {
        m.Step();
    }
    EXPECT_EQ(log, "");
    EXPECT_EQ(m.Subscriptions(0), "0-1");
    EXPECT_EQ(m.scheduler.ActiveCount(), 0u);
}

TEST(Observable, EndingReleasesTheRecipesResources) {
    int released = 0;
    // The recipe ends the stream before it has returned its Disposable, so at OnCompleted there is
    // nothing to release yet. The Disposable has to run once it is handed back, hence `released`
    // is already 1 when Subscribe returns, and a later Dispose must not run it again.
    auto stream = Observable<int>::Create([&released](Observer<int> observer) {
        observer.OnNext(1);
        observer.OnCompleted();
        return Disposable([&released] { ++released; });
    });
    std::string log;
    Disposable subscription =
        stream.Subscribe([&](int v) { log += std::to_string(v); }, {}, [&] { log += "|"; });
    EXPECT_EQ(log, "1|");
    EXPECT_EQ(released, 1);
    subscription.Dispose();
    EXPECT_EQ(released, 1);
}

TEST(Observable, NotificationsAfterTheEndAreIgnored) {
    // The recipe goes on calling after OnCompleted; of its five calls only the first two may reach
    // the subscriber.
    auto stream = Observable<int>::Create([](Observer<int> observer) {
        observer.OnNext(1);
        observer.OnCompleted();
        observer.OnNext(2);
        observer.OnError(std::make_exception_ptr(std::runtime_error("late")));
        observer.OnCompleted();
        return Disposable();
    });
    std::string log;
    Disposable subscription =
        stream.Subscribe([&](int v) { log += std::to_string(v); },
                         [&](std::exception_ptr) { log += "#"; }, [&] { log += "|"; });
    EXPECT_EQ(log, "1|");
}

TEST(Observable, ErrorsTravelToOnErrorAndAreDroppedWithoutOne) {
    auto throwingRecipe = Observable<int>::Create(
        [](Observer<int>) -> Disposable { throw std::runtime_error("recipe"); });
    auto throwingSelector = FromVector({1, 2}).Select([](int v) -> int {
        if (v == 2) {
            throw std::runtime_error("selector");
        }
        return v;
    });
    // Failures from three places take the same path to the handler: the recipe itself, a selector
    // on its second item, and a stream made from an error.
    for (const auto& [name, stream, expected] :
         std::vector<std::tuple<std::string, Observable<int>, std::string>>{
             {"recipe", throwingRecipe, "recipe"},
             {"selector", throwingSelector, "selector"},
             {"Throw", Throw<int>(std::make_exception_ptr(std::runtime_error("thrown"))), "thrown"},
         }) {
        std::string message;
        Disposable handled = stream.Subscribe([](int) {},
                                              [&message](std::exception_ptr error) {
                                                  // An exception_ptr cannot be read directly, so it is
                                                  // rethrown to get at the message.
                                                  try {
                                                      std::rethrow_exception(error);
                                                  } catch (const std::runtime_error& e) {
                                                      message = e.what();
                                                  }
                                              });
        EXPECT_EQ(message, expected) << name;
        // All three streams fail while Subscribe is still running, yet without an error handler
        // the failure must not be thrown out of that call.
        EXPECT_NO_THROW({ Disposable dropped = stream.Subscribe([](int) {}); }) << name;
    }
}

TEST(Observable, DefaultConstructedNeverEmits) {
    std::string log;
    Disposable subscription =
        Observable<int>().Subscribe([&](int) { log += "v"; }, {}, [&] { log += "|"; });
    EXPECT_EQ(log, "");
}

// Subscriptions that end by themselves (a Take(1) that got its item, a timer
// that fired, a list played at once, a failure) leave the owner they were
// added to, and free their callbacks then, not when the owner ends.
TEST(Observable, SubscriptionsThatEndLeaveTheirOwner) {
    struct EndCase {
        const char* name;
        std::function<Observable<int>(Subject<int>&, Marbles&)> stream;
    };
    for (const EndCase& c : std::vector<EndCase>{
             {"Take(1) of a subject",
              [](Subject<int>&s, Marbles&) { return s.AsObservable().Take(1); }},
             {"one-shot timer",
              [](Subject<int>&, Marbles&m) {
                  return Timer(m.scheduler, 0.0).Select([](std::int64_t v) { return int(v); });
              }},
             {"list played at once",
              [](Subject<int>&, Marbles&) {
                  return FromVector({1, 2});
              }},
             {"failure",
              [](Subject<int>&s, Marbles&) {
                  return s.AsObservable().Where([](int) -> bool { throw std::runtime_error("x"); });
              }},
         }) {
        // `owner` is declared after `m` and `subject`, so it is destroyed before them, and a
        // subscription left in it would end while its scheduler still exists.
        Marbles m;
        Subject<int> subject;
        CompositeDisposable owner;
        // Each of the three callbacks holds a copy of this pointer, so its use count tells whether
        // callbacks are still alive: 1 means only this local is left.
        auto state = std::make_shared<int>(0);
        std::size_t largest = 0;
        Observable<int> stream = c.stream(subject, m);
        for (int i = 0; i < 10000; ++i) {
            // A list played at once has already ended when Add receives its subscription, so the
            // owner must not keep one that comes to it ended.
            owner.Add(stream.Subscribe([state](int) { ++*state; }, [state](std::exception_ptr) {},
                                       [state] { ++*state; }));
            // Measured between Add and the events that end the round: the push ends Take(1) and
            // the failing Where, the step fires the timer. A size over 1 would mean that an
            // earlier round stayed behind.
            largest = std::max(largest, owner.Size());
            subject.OnNext(i);
            m.Step();
        }
        EXPECT_LE(largest, 1u) << c.name;
        EXPECT_EQ(owner.Size(), 0u) << c.name;
        EXPECT_EQ(state.use_count(), 1) << c.name << ": callbacks still held";
        EXPECT_EQ(subject.ObserverCount(), 0u) << c.name;
        EXPECT_EQ(m.scheduler.ActiveCount(), 0u) << c.name;
    }
}

} // namespace
} // namespace platform::rx
