// SPDX-License-Identifier: MIT
#include "Marbles.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::rx {
namespace {

using testing::Case;
using testing::ExpectCases;
using testing::Marbles;
using Strings = Observable<std::string>;

// Run disposes after the frame's events have played, so in the last case c of frame 3 is still
// heard and a of frame 5 is not.
TEST(Where, PassesMatchingItemsAndTheEnd) {
    ExpectCases(
        {
            {"a-b-c|", "1:a 5:c 6:|", "0-6"},
            {"bb|", "3:|", "0-3"},
            {"a-b#", "1:a 4:#", "0-4"},
            {"a-c-a|", "1:a 3:c", "0-3", 3},
        },
        [](const Strings& s, Marbles&) {
            return s.Where([](const std::string& v) { return v != "b"; });
        });
}

TEST(Where, ThrowingPredicateEndsTheStreamWithItsError) {
    ExpectCases({{"a-x-c|", "1:a 3:#", "0-3"}}, [](const Strings& s, Marbles&) {
        return s.Where([](const std::string& v) {
            if (v == "x") {
                throw std::runtime_error("bad item");
            }
            return true;
        });
    });
}

TEST(Select, MapsEachItemToAnotherType) {
    ExpectCases(
        {
            {"a-b-c|", "1:0 3:1 5:2 6:|", "0-6"},
            {"a#", "1:0 2:#", "0-2"},
            {"a-b-c|", "1:0", "0-2", 2},
        },
        [](const Strings& s, Marbles&) {
            return s.Select([](const std::string& v) { return int{v[0] - 'a'}; });
        });
}

// In the first case the items of frames 2 and 8 repeat the last one passed and are dropped, while
// a in frame 5 passes because b came between.
TEST(DistinctUntilChanged, ComparesWithTheLastItemThatPassed) {
    ExpectCases(
        {
            {"aab-a-bb|", "1:a 3:b 5:a 7:b 9:|", "0-9"},
            {"aa#", "1:a 3:#", "0-3"},
            {"abbba", "1:a 2:b", "0-3", 3},
        },
        [](const Strings& s, Marbles&) { return s.DistinctUntilChanged(); });
}

TEST(Do, RunsTheActionBeforePassingEachItemOn) {
    std::vector<std::string> seen;
    ExpectCases(
        {
            {"a-b|", "1:a 3:b 4:|", "0-4"},
            {"c#", "1:c 2:#", "0-2"},
            {"d-e|", "1:d", "0-2", 2},
        },
        [&seen](const Strings& s, Marbles& m) {
            return s.Do([&seen, &m](const std::string& v) {
                seen.push_back(std::to_string(m.clock.FrameCount()) + v);
            });
        });
    // `seen` is shared by all cases, and each case has a fresh Marbles, so the frames start over.
    // There is no 3e because the last case is disposed in frame 2.
    EXPECT_EQ(seen, (std::vector<std::string>{"1a", "3b", "1c", "1d"}));
}

TEST(Take, CompletesRightAfterTheLastItemTaken) {
    // Take(2) completes in frame 3 together with its second item, without waiting for the source's
    // end in frame 6. Take(0) completes during the subscription and never subscribes to the
    // source, hence the empty record.
    for (const auto& [taken, c] : std::vector<std::pair<std::int64_t, Case>>{
             {2, {"a-b-c|", "1:a 3:b 3:|", "0-3"}},
             {5, {"a-b|", "1:a 3:b 4:|", "0-4"}},
             {5, {"a-#", "1:a 3:#", "0-3"}},
             {2, {"a--b", "1:a", "0-2", 2}},
             {0, {"a-b|", "0:|", ""}},
         }) {
        ExpectCases({c}, [count = taken](const Strings& s, Marbles&) { return s.Take(count); });
    }
}

// A subscriber that pushes the next item into the subject it listens to. Take
// counts an item before passing it on, so the pushes that item causes find the
// count spent: the stream ends right after the n-th item, and a subscriber that
// pushes without end stops at once instead of running the stack out.
TEST(Take, CountsEachItemBeforeItsSubscriberCanPushTheNext) {
    struct PushCase {
        std::int64_t count;
        int pushUpTo; // the subscriber pushes v + 1 while v is below this
        std::string expected;
    };
    // Take(3) runs nested: the handler of 1 pushes 2, the handler of 2 pushes 3, and the push of 4
    // finds the count spent. With Take(8) and a limit of 4 the pushes stop first, so no completion
    // follows.
    for (const PushCase& c : std::vector<PushCase>{
             {1, 6, "1 |"},
             {3, 6, "1 2 3 |"},
             {6, 6, "1 2 3 4 5 6 |"},
             {8, 4, "1 2 3 4"},
             {1, std::numeric_limits<int>::max(), "1 |"},
             {4, std::numeric_limits<int>::max(), "1 2 3 4 |"},
         }) {
        Subject<int> subject;
        std::string log;
        auto note = [&log](const std::string& what) { testing::Note(log, what); };
        Disposable subscription = subject.AsObservable().Take(c.count).Subscribe(
            [&](const int& v) {
                note(testing::Show(v));
                // The comparison also keeps v + 1 in range when the limit is the largest int.
                if (v < c.pushUpTo) {
                    subject.OnNext(v + 1);
                }
            },
            {}, [&] { note("|"); });
        subject.OnNext(1);
        EXPECT_EQ(log, c.expected) << "Take(" << c.count << ") pushing up to " << c.pushUpTo;
    }
}

// TakeUntil on two hot sources: the main one and the other one that ends it.
TEST(TakeUntil, CompletesOnTheOtherStreamsFirstItem) {
    struct UntilCase {
        std::string source;
        std::string other;
        std::string expected;
        std::string sourceSubscriptions;
        std::string otherSubscriptions;
    };
    // Only an item of the other stream completes the result. Its bare completion in frame 3 ends
    // just its own subscription, and the source plays on to frame 8. An error from either stream
    // ends both subscriptions in the frame it comes.
    for (const UntilCase& c : std::vector<UntilCase>{
             {"a-b-c-d|", "---x-y", "1:a 3:b 4:|", "0-4", "0-4"},
             {"a-b-c-d|", "--|", "1:a 3:b 5:c 7:d 8:|", "0-8", "0-3"},
             {"a-b-c-d|", "-#", "1:a 2:#", "0-2", "0-2"},
             {"a-#", "-----x", "1:a 3:#", "0-3", "0-3"},
         }) {
        Marbles m;
        Strings source = m.Hot(c.source);
        Strings other = m.Hot(c.other);
        EXPECT_EQ(m.Run(source.TakeUntil(other)), c.expected) << c.source << " until " << c.other;
        EXPECT_EQ(m.Subscriptions(0), c.sourceSubscriptions) << c.source << " until " << c.other;
        EXPECT_EQ(m.Subscriptions(1), c.otherSubscriptions) << c.source << " until " << c.other;
    }
}

TEST(TakeUntil, OtherStreamThatEmitsAtOnceKeepsTheSourceUnsubscribed) {
    Marbles m;
    Strings source = m.Hot("a|");
    // Return emits inside its own subscription, so the other stream has to be subscribed before
    // the source: the result is then over in frame 0 and the source is never reached.
    EXPECT_EQ(m.Run(source.TakeUntil(Return(std::int64_t{1}))), "0:|");
    EXPECT_EQ(m.Subscriptions(0), "");
}

// The seed goes into the first result, ">" + "a", but is not sent by itself, so a source without
// items gives only its completion.
TEST(Scan, EmitsEachRunningValueButNeverTheSeedAlone) {
    ExpectCases(
        {
            {"abc|", "1:>a 2:>ab 3:>abc 4:|", "0-4"},
            {"--|", "3:|", "0-3"},
            {"a#", "1:>a 2:#", "0-2"},
            {"a-b", "1:>a", "0-2", 2},
        },
        [](const Strings& s, Marbles&) {
            return s.Scan(std::string(">"),
                          [](const std::string& acc, const std::string& v) { return acc + v; });
        });
}

TEST(Buffer, SendsFullBuffersThenEveryOpenOneAtCompletion) {
    struct BufferCase {
        std::size_t count;
        std::size_t skip;
        Case c;
    };
    // A buffer opens at every skip-th item and closes when it holds count items. With count 2 and
    // skip 3, a and d open buffers, c and f fall in the gaps, and nothing is open at the end.
    // Completion sends open buffers oldest first, an error drops them, and a count of 0 fails
    // without subscribing.
    for (const BufferCase& b : std::vector<BufferCase>{
             {2, 2, {"abcde|", "2:[a,b] 4:[c,d] 6:[e] 6:|", "0-6"}},
             {2, 1, {"abc|", "2:[a,b] 3:[b,c] 4:[c] 4:|", "0-4"}},
             {3, 1, {"ab|", "3:[a,b] 3:[b] 3:|", "0-3"}},
             // Three open at once, round and round the ring of open buffers.
             {3, 1, {"abcde|", "3:[a,b,c] 4:[b,c,d] 5:[c,d,e] 6:[d,e] 6:[e] 6:|", "0-6"}},
             {2, 3, {"abcdef|", "2:[a,b] 5:[d,e] 7:|", "0-7"}},
             {2, 2, {"--|", "3:|", "0-3"}},
             {3, 3, {"ab#", "3:#", "0-3"}},
             {3, 3, {"ab-c", "", "0-3", 3}},
             {0, 1, {"ab|", "0:#", ""}},
         }) {
        ExpectCases({b.c}, [&b](const Strings& s, Marbles&) { return s.Buffer(b.count, b.skip); });
    }
}

// A subscriber that pushes into the source from its handler gets the next
// window at once, and the window it is handling stays as it was.
TEST(Buffer, WindowInHandSurvivesAPushFromItsHandler) {
    Subject<int> subject;
    std::vector<std::vector<int>> heard;
    std::vector<int> inHandAfterPush;
    Disposable d = subject.AsObservable().Buffer(2, 1).Subscribe([&](const std::vector<int>& w) {
        heard.push_back(w);
        // Pushing from the first window only keeps the nesting to one level. 99 joins the open
        // window [2], so [2,99] is delivered before this handler goes on, and `w` is read after
        // that to see that it still holds 1 and 2.
        if (heard.size() == 1) {
            subject.OnNext(99);
            inHandAfterPush = w;
        }
    });
    for (int v : {1, 2, 3}) {
        subject.OnNext(v);
    }
    EXPECT_EQ(heard, (std::vector<std::vector<int>>{{1, 2}, {2, 99}, {99, 3}}));
    EXPECT_EQ(inHandAfterPush, (std::vector<int>{1, 2}));
}

TEST(Buffer, OneArgumentFormSkipsByItsCount) {
    ExpectCases({{"abc|", "2:[a,b] 4:[c] 4:|", "0-4"}},
                [](const Strings& s, Marbles&) { return s.Buffer(2); });
}

// A quiet period of 2 s, one second a frame: an item goes out two frames after
// it came, unless another came in between.
TEST(Throttle, SendsTheLatestItemAfterAQuietPeriod) {
    // Step fires the timers before it plays the sources. In "ab-c---|" b of frame 2 is due in
    // frame 4, so it goes out just before c arrives and c cannot replace it. Completion sends a
    // waiting item at once; an error or a disposal drops it.
    ExpectCases(
        {
            {"abc---|", "5:c 7:|", "0-7"},
            {"a---b---|", "3:a 7:b 9:|", "0-9"},
            {"ab-c---|", "4:b 6:c 8:|", "0-8"},
            {"ab|", "3:b 3:|", "0-3"},
            {"a#", "2:#", "0-2"},
            {"a----|", "", "0-1", 1},
        },
        [](const Strings& s, Marbles& m) { return s.Throttle(m.scheduler, 2.0); });
}

TEST(Repeat, ResubscribesInTheFrameTheSourceCompletes) {
    Marbles m;
    std::int64_t rounds = 0;
    // Defer runs this for each round, so `rounds` counts subscriptions. A round ends in the frame
    // its timer fires and the next starts there, which puts the values one frame apart; Take(3)
    // ends the stream before a fourth round can begin.
    Observable<std::int64_t> round = Defer([&] {
        ++rounds;
        return Timer(m.scheduler, 1.0);
    });
    EXPECT_EQ(m.Run(round.Repeat().Take(3), std::nullopt, 5), "1:0 2:0 3:0 3:|");
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(m.scheduler.ActiveCount(), 0u);
}

TEST(Repeat, SynchronousSourceRepeatsUntilTheSubscriberStops) {
    Marbles m;
    // Everything happens inside Subscribe in frame 0. Take has to stop the repeat in the middle of
    // the third round, or the subscription would never return.
    EXPECT_EQ(m.Run(FromVector<std::string>({"a", "b"}).Repeat().Take(5), std::nullopt, 1),
              "0:a 0:b 0:a 0:b 0:a 0:|");
}

TEST(Repeat, SourceThatCompletesAtOnceWithoutAnItemEndsTheRepeat) {
    Marbles empty;
    // Resubscribing to an empty stream without end would loop forever inside Subscribe.
    EXPECT_EQ(empty.Run(Empty<std::string>().Repeat(), std::nullopt, 1), "0:|");
    // A hot source resubscribed after its end completes at once, so the second round ends it.
    Marbles m;
    Strings hot = m.Hot("a-|");
    EXPECT_EQ(m.Run(hot.Repeat()), "1:a 3:|");
    EXPECT_EQ(m.Subscriptions(0), "0-3, 3-3");
}

TEST(Repeat, ErrorStopsResubscribing) {
    Marbles m;
    int rounds = 0;
    // The first round gives a and completes, the second fails; both run in frame 0, and a third
    // would raise `rounds` to 3.
    Strings failingSecondTime = Defer([&rounds]() -> Strings {
        return ++rounds == 1 ? Return(std::string("a"))
                             : Throw<std::string>(std::make_exception_ptr(std::runtime_error("x")));
    });
    EXPECT_EQ(m.Run(failingSecondTime.Repeat(), std::nullopt, 2), "0:a 0:#");
    EXPECT_EQ(rounds, 2);
}

TEST(Repeat, DisposalEndsTheCurrentRoundSilently) {
    // This marble never completes, so there is a single round and the disposal ends it.
    ExpectCases({{"a-b-", "1:a", "0-2", 2}}, [](const Strings& s, Marbles&) { return s.Repeat(); });
}

} // namespace
} // namespace platform::rx
