// SPDX-License-Identifier: MIT
#include "Marbles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::rx {
namespace {

using testing::Marbles;

// A cold source that counts how often it is subscribed.
Observable<std::string> Counted(int& subscriptions, std::vector<std::string> values) {
    // Defer runs this function at each subscription, so the counter rises then and not when
    // Counted is called. The counter is held by reference and must outlive the observable; the
    // values are copied in.
    return Defer([&subscriptions, values] {
        ++subscriptions;
        return FromVector(values);
    });
}

TEST(Publish, SharesOneSubscriptionOnceConnected) {
    int subscribed = 0;
    ConnectableObservable<std::string> published = Counted(subscribed, {"a", "b"}).Publish();
    std::string first;
    std::string second;
    Disposable a =
        published.Subscribe([&](const std::string& v) { first += v; }, {}, [&] { first += "|"; });
    // An operator on the published stream subscribes to it without connecting. It doubles each
    // item, so "a" and "b" arrive as "aabb".
    Disposable b =
        published.Select([](const std::string& v) { return v + v; })
            .Subscribe([&](const std::string& v) { second += v; }, {}, [&] { second += "|"; });
    EXPECT_EQ(first + second, ""); // nothing before Connect
    // The source is synchronous: it plays its whole list and ends inside this call, so both
    // subscribers must be there before it.
    Disposable connection = published.Connect();
    Disposable again = published.Connect();
    EXPECT_EQ(subscribed, 1);
    EXPECT_EQ(first, "ab|");
    EXPECT_EQ(second, "aabb|");
    // After the source's end, later subscribers get the end at once and connecting does nothing.
    std::string late;
    Disposable c =
        published.Subscribe([&](const std::string& v) { late += v; }, {}, [&] { late += "|"; });
    Disposable third = published.Connect();
    EXPECT_EQ(late, "|");
    EXPECT_EQ(subscribed, 1);
}

// The listener subscribes once and stays on while connections come and go. It hears a in frame 1,
// misses b in frame 2 while nothing is connected, and hears c in frame 3 after the reconnect.
TEST(Publish, DisposingTheConnectionDisconnectsAndAStaleHandleCannotEndANewOne) {
    Marbles m;
    ConnectableObservable<std::string> published = m.Hot("abcdef").Publish();
    std::string log;
    Disposable listener = m.Record(published, log);
    Disposable connection = published.Connect();
    m.Step();
    connection.Dispose();
    m.Step();
    Disposable stale = published.Connect(); // same connection for both handles below
    Disposable current = published.Connect();
    m.Step();
    // Both handles stand for one connection, so disposing either ends it: the source's record
    // closes at frame 3 and the d of frame 4 is not heard.
    stale.Dispose();
    m.Step();
    EXPECT_EQ(log, "1:a 3:c");
    EXPECT_EQ(m.Subscriptions(0), "0-1, 2-3");
    current.Dispose();
}

// A shared run of item-by-item operators: one subscription to the source and
// one copy of the operators' state for everyone (a DistinctUntilChanged
// shared is one filter, not one a subscriber), the source's error to all,
// and a subscriber's function that throws ends that subscriber only.
TEST(Share, AFusedStepIsRunOnceForAllItsSubscribers) {
    Subject<int> source;
    int predicateCalls = 0;
    Observable<int> shared = source.AsObservable()
                                 .Where([&predicateCalls](int v) {
                                     ++predicateCalls;
                                     return v >= 0;
                                 })
                                 .DistinctUntilChanged()
                                 .Share();
    std::string first;
    std::string second;
    auto note = [](std::string& log) {
        return Observer<int>([&log](const int& v) { testing::Note(log, testing::Show(v)); },
                             [&log](std::exception_ptr) { testing::Note(log, "#"); });
    };
    Disposable a = shared.Subscribe(note(first));
    source.OnNext(1);
    Disposable b = shared.Subscribe(note(second));
    source.OnNext(1); // the shared filter has seen 1 already: nobody hears it
    source.OnNext(-1);
    source.OnNext(2);
    EXPECT_EQ(source.ObserverCount(), 1u);
    EXPECT_EQ(predicateCalls, 4);
    int thrown = 0;
    Disposable thrower = shared.Subscribe([&thrown](int v) {
        if (v >= 3) {
            ++thrown;
            throw std::runtime_error("no 3");
        }
    });
    source.OnNext(3);
    source.OnNext(4);
    EXPECT_EQ(thrown, 1) << "a function that throws ends its own subscription only";
    source.OnError(std::make_exception_ptr(std::runtime_error("gone")));
    EXPECT_EQ(first, "1 2 3 4 #");
    EXPECT_EQ(second, "2 3 4 #");
    a.Dispose();
    b.Dispose();
    thrower.Dispose();
    EXPECT_EQ(source.ObserverCount(), 0u);
}

TEST(RefCount, ConnectsWithTheFirstSubscriberAndDisconnectsWithTheLast) {
    Marbles m;
    Observable<std::string> shared = m.Hot("abcdefgh").Publish().RefCount();
    std::string first;
    std::string second;
    std::string third;
    Disposable a = m.Record(shared, first);
    m.Step();
    Disposable b = m.Record(shared, second);
    m.Step();
    a.Dispose();
    m.Step();
    // The first subscriber has left but the second remains, so the source's subscription is still
    // open.
    EXPECT_EQ(m.Subscriptions(0), "0-");
    b.Dispose();
    m.Step();
    EXPECT_EQ(m.Subscriptions(0), "0-3");
    // The count went to zero at frame 3, so this subscriber connects anew at frame 4. The d of
    // that frame is lost and e is its first item.
    Disposable c = m.Record(shared, third);
    m.Step();
    EXPECT_EQ(first, "1:a 2:b");
    EXPECT_EQ(second, "2:b 3:c");
    EXPECT_EQ(third, "5:e");
    EXPECT_EQ(m.Subscriptions(0), "0-3, 4-");
}

TEST(Share, RunsTheSourceOnceForAllSubscribers) {
    Marbles m;
    int subscribed = 0;
    Observable<std::int64_t> ticks = Defer([&] {
                                         ++subscribed;
                                         // A period of 1 s is one frame, so the ticks 0 and 1 come
                                         // in frames 1 and 2. The second subscriber joins after
                                         // frame 1 and starts with 1; an interval of its own would
                                         // start with 0.
                                         return Interval(m.scheduler, 1.0);
                                     }).Share();
    std::string first;
    std::string second;
    Disposable a = m.Record(ticks, first);
    m.Step();
    Disposable b = m.Record(ticks, second);
    m.Step();
    EXPECT_EQ(subscribed, 1);
    EXPECT_EQ(first, "1:0 2:1");
    EXPECT_EQ(second, "2:1");
    a.Dispose();
    b.Dispose();
    // The last disposal must stop the shared interval too, or its timer would stay in the
    // scheduler.
    EXPECT_EQ(m.scheduler.ActiveCount(), 0u);
}

// The first subscription connects, and the source plays "a" and ends before Subscribe returns. The
// second finds a stream that has ended: it gets the end without the item, and the source is not
// started again.
TEST(Share, SourceEndingAtOnceEndsItsFirstSubscriberAndLaterOnesAtOnce) {
    int subscribed = 0;
    Observable<std::string> shared = Counted(subscribed, {"a"}).Share();
    std::string first;
    std::string second;
    Disposable a =
        shared.Subscribe([&](const std::string& v) { first += v; }, {}, [&] { first += "|"; });
    Disposable b =
        shared.Subscribe([&](const std::string& v) { second += v; }, {}, [&] { second += "|"; });
    EXPECT_EQ(first, "a|");
    EXPECT_EQ(second, "|");
    EXPECT_EQ(subscribed, 1);
}

// A synchronous source under a ref-counted share stops as soon as its last
// subscriber has what it wants, though the connect that started the source has
// not returned yet; an endless one under Repeat returns too. A source stopped
// so has not ended, so the next subscriber connects anew; one that ran to its
// end gives later subscribers the end at once.
TEST(Share, SynchronousSourceStopsWhenTheLastSubscriberEndsDuringTheConnect) {
    struct SyncCase {
        const char* name;
        std::function<Observable<int>(Observable<int>)> share;
        bool endless;
        std::int64_t take;
        std::string first;
        std::string second;
        int pulled; // items the source made for both subscribers together
    };
    const auto share = [](Observable<int> s) { return s.Share(); };
    const auto refCount = [](Observable<int> s) { return s.Publish().RefCount(); };
    // A run of item-by-item operators shared hands its items to the audience
    // itself: the same rules hold.
    const auto fused = [](Observable<int> s) { return s.Where([](int) { return true; }).Share(); };
    const auto fusedRefCount = [](Observable<int> s) {
        return s.Select([](int v) { return v; }).Publish().RefCount();
    };
    for (const SyncCase& c : std::vector<SyncCase>{
             {"Share", share, false, 2, "1 2 |", "1 2 |", 4},
             {"Publish().RefCount()", refCount, false, 2, "1 2 |", "1 2 |", 4},
             {"Share of an endless Repeat", share, true, 7, "1 2 3 4 5 1 2 |", "1 2 3 4 5 1 2 |",
              14},
             {"Publish().RefCount() of an endless Repeat", refCount, true, 3, "1 2 3 |", "1 2 3 |",
              6},
             {"Share of a list taken whole", share, false, 7, "1 2 3 4 5 |", "|", 5},
             {"Share of a fused step", fused, false, 2, "1 2 |", "1 2 |", 4},
             {"Publish().RefCount() of a fused step", fusedRefCount, false, 2, "1 2 |", "1 2 |",
              4},
             {"Share of a fused step over an endless Repeat", fused, true, 7, "1 2 3 4 5 1 2 |",
              "1 2 3 4 5 1 2 |", 14},
             {"Share of a fused step over a list taken whole", fused, false, 7, "1 2 3 4 5 |", "|",
              5},
         }) {
        int pulled = 0;
        Observable<int> source = FromVector({1, 2, 3, 4, 5}).Do([&pulled](int) { ++pulled; });
        Observable<int> shared = c.share(c.endless ? source.Repeat() : source).Take(c.take);
        std::vector<std::string> logs;
        for (int round = 0; round < 2; ++round) {
            std::string log;
            auto note = [&log](const std::string& what) { testing::Note(log, what); };
            Disposable subscription = shared.Subscribe(
                [&](const int& v) { note(testing::Show(v)); }, {}, [&] { note("|"); });
            logs.push_back(log);
        }
        EXPECT_EQ(logs, (std::vector<std::string>{c.first, c.second})) << c.name;
        EXPECT_EQ(pulled, c.pulled) << c.name;
    }
}

} // namespace
} // namespace platform::rx
