// SPDX-License-Identifier: MIT
#include "platform/core/Services.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace platform {
namespace {

// A service of its own type for each `N`, which notes its name in `log` when it ends.
template <char N> struct Noted {
    // Get() and Share() pass no arguments when they fill an empty slot, so a service needs a
    // default constructor; one made this way has no log and ends silently.
    Noted() = default;
    Noted(std::string* notes, int number) : log(notes), value(number) {}
    // A copy would note its name a second time when it ended and spoil the order the tests read
    // from the log.
    Noted(const Noted&) = delete;
    Noted& operator=(const Noted&) = delete;
    ~Noted() {
        if (log) {
            *log += N;
        }
    }
    std::string* log = nullptr;
    int value = 0;
};

// The slot is keyed by type, so Noted<'a'> and Noted<'b'> do not meet. Set() always makes a new
// object and has ended the old one by the time it returns, so references to the old one are then
// dangling.
TEST(Services, EachTypeHasOneSlotThatGetFillsOnceAndSetReplaces) {
    Services services;
    EXPECT_EQ(services.Find<Noted<'a'>>(), nullptr);
    Noted<'a'>& made = services.Get<Noted<'a'>>();
    EXPECT_EQ(&services.Get<Noted<'a'>>(), &made) << "the one made first is kept";
    EXPECT_EQ(services.Find<Noted<'a'>>(), &made);
    EXPECT_EQ(services.Find<Noted<'b'>>(), nullptr) << "another type, another slot";

    std::string log;
    services.Set<Noted<'b'>>(&log, 1);
    Noted<'b'>& second = services.Set<Noted<'b'>>(&log, 2);
    EXPECT_EQ(log, "b") << "the replaced one has ended";
    EXPECT_EQ(services.Find<Noted<'b'>>(), &second);
    EXPECT_EQ(services.Get<Noted<'b'>>().value, 2);
}

TEST(Services, TheyEndNewestFirstAndAReplacementCountsAsNewest) {
    std::string log;
    {
        Services services;
        services.Set<Noted<'a'>>(&log, 0);
        services.Set<Noted<'b'>>(&log, 0);
        services.Set<Noted<'c'>>(&log, 0);
        // Replacing 'a' ends the old one at once and moves the type to the newest place: the order
        // is now b, c, a, which ends as "acb".
        services.Set<Noted<'a'>>(&log, 1);
        EXPECT_EQ(log, "a");
        // Drops the note left by the replaced 'a', so that only the endings at the block's close
        // are compared.
        log.clear();
    }
    EXPECT_EQ(log, "acb");
}

TEST(Services, ASharedServiceOutlivesItsServicesUntilItsHoldersLetGo) {
    std::string log;
    std::shared_ptr<Noted<'a'>> held;
    std::weak_ptr<Noted<'b'>> watched;
    {
        Services services;
        services.Set<Noted<'a'>>(&log, 4);
        // A strong holder keeps 'a' alive past its Services, so its name reaches the log only at
        // held.reset().
        held = services.Share<Noted<'a'>>();
        // The shared pointer returned here is gone after this statement, which leaves the Services
        // as the only owner of 'b'.
        watched = services.Share<Noted<'b'>>();
        EXPECT_EQ(watched.lock().get(), services.Find<Noted<'b'>>())
            << "Share() fills a slot as Get() does";
    }
    EXPECT_TRUE(watched.expired()) << "a weak holder sees the end";
    ASSERT_TRUE(held);
    EXPECT_EQ(held->value, 4);
    EXPECT_EQ(log, "");
    held.reset();
    EXPECT_EQ(log, "a");
}

TEST(Services, TwoSetsShareNothing) {
    Services one;
    Services two;
    one.Set<Noted<'a'>>(nullptr, 1);
    EXPECT_EQ(two.Find<Noted<'a'>>(), nullptr);
    // Get() makes a separate object for the second set, so writing 2 to it leaves the first set's
    // 1 as it was.
    two.Get<Noted<'a'>>().value = 2;
    EXPECT_EQ(one.Get<Noted<'a'>>().value, 1);
    EXPECT_EQ(two.Get<Noted<'a'>>().value, 2);
}

} // namespace
} // namespace platform
