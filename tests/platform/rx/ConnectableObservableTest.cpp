// SPDX-License-Identifier: MIT
#include "Marbles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::rx {
namespace {

using testing::Marbles;

// A cold source that counts how often it is subscribed.
Observable<std::string> Counted(int& subscriptions, std::vector<std::string> values) {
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
    Disposable b =
        published.Select([](const std::string& v) { return v + v; })
            .Subscribe([&](const std::string& v) { second += v; }, {}, [&] { second += "|"; });
    EXPECT_EQ(first + second, ""); // nothing before Connect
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
    stale.Dispose();
    m.Step();
    EXPECT_EQ(log, "1:a 3:c");
    EXPECT_EQ(m.Subscriptions(0), "0-1, 2-3");
    current.Dispose();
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
    EXPECT_EQ(m.Subscriptions(0), "0-");
    b.Dispose();
    m.Step();
    EXPECT_EQ(m.Subscriptions(0), "0-3");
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
    EXPECT_EQ(m.scheduler.ActiveCount(), 0u);
}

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
    for (const SyncCase& c : std::vector<SyncCase>{
             {"Share", share, false, 2, "1 2 |", "1 2 |", 4},
             {"Publish().RefCount()", refCount, false, 2, "1 2 |", "1 2 |", 4},
             {"Share of an endless Repeat", share, true, 7, "1 2 3 4 5 1 2 |", "1 2 3 4 5 1 2 |",
              14},
             {"Publish().RefCount() of an endless Repeat", refCount, true, 3, "1 2 3 |", "1 2 3 |",
              6},
             {"Share of a list taken whole", share, false, 7, "1 2 3 4 5 |", "|", 5},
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
