// SPDX-License-Identifier: MIT
#include "platform/render/RenderWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace platform {
namespace {

TEST(RenderWorkersTest, EveryJobRunsOnceWhateverTheThreadsAndJobs) {
    for (int threads : {1, 2, 5}) {
        RenderWorkers workers(threads);
        EXPECT_EQ(workers.Threads(), threads);
        for (int count : {0, 1, 3, 64, 1000}) {
            // Atomics can be neither copied nor moved, so the vector gets its full size here, with
            // every counter at zero.
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
            // The same workers serve all five counts in turn, including a run with no jobs.
            workers.Run(count, [&](int i) { ++runs[static_cast<std::size_t>(i)]; });
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(runs[static_cast<std::size_t>(i)], 1)
                    << threads << " threads, job " << i << " of " << count;
            }
        }
    }
}

TEST(RenderWorkersTest, JobsShareTheThreadsAndRunReturnsWhenAllAreDone) {
    RenderWorkers workers(4);
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::atomic<int> done{0};
    std::mutex mutex;
    std::set<std::thread::id> ids;
    workers.Run(16, [&](int) {
        const int now = ++running;
        // Raises `most` to `now` unless it is already as high. A failed exchange reloads `seen`:
        // if `now` is 3 and another job has just stored 4, the loop ends.
        for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        {
            const std::lock_guard lock(mutex);
            ids.insert(std::this_thread::get_id());
        }
        // Holds each job open long enough for others to start beside it.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --running;
        ++done;
    });
    EXPECT_EQ(done, 16);
    EXPECT_GT(most, 1) << "jobs ran side by side";
    // The caller counts as one of the four threads.
    EXPECT_LE(ids.size(), 4u);
    EXPECT_TRUE(ids.count(std::this_thread::get_id())) << "the caller takes jobs too";
}

} // namespace
} // namespace platform
