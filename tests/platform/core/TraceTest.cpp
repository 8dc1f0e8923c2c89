// SPDX-License-Identifier: MIT
#include "platform/core/Trace.h"
#include "platform/core/FrameClock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace platform {
namespace {

// Checks how a trace reports trouble and what it puts in its file. A failed opening is returned by
// Open() as a message, while a failed write is kept in Failure(), turns the trace off and is
// returned again by Close(). Text that is not valid UTF-8 is repaired, not treated as a failure.
// The tests use real paths and compare the system's own error texts.
TEST(Trace, AWriteThatFailsStopsTheTraceAndIsKeptForTheFrameLoopToReport) {
    FrameClock clock;
    Trace trace(clock);
    // On Linux /dev/full opens normally but refuses every write for lack of space, so the failure
    // comes from Write() and not from Open().
    ASSERT_EQ(trace.Open("/dev/full"), std::nullopt);
    EXPECT_TRUE(trace.Enabled());
    trace.Write("scene", {{"name", "Main"}});
    ASSERT_TRUE(trace.Failure());
    EXPECT_EQ(*trace.Failure(), "/dev/full: cannot be written: No space left on device");
    EXPECT_FALSE(trace.Enabled());
    // The trace is already off, so this second write must leave the first failure as it was.
    trace.Write("scene", {{"name", "Title"}});
    EXPECT_EQ(trace.Close(), trace.Failure());
}

TEST(Trace, OpeningWhereNothingCanBeWrittenSaysWhy) {
    FrameClock clock;
    Trace trace(clock);
    EXPECT_EQ(trace.Open("/nonexistent-dir/t.jsonl"), "No such file or directory");
    EXPECT_EQ(trace.Open(std::filesystem::temp_directory_path().string()), "Is a directory");
    EXPECT_FALSE(trace.Enabled());
}

TEST(Trace, TextThatIsNotUtf8IsWrittenWithReplacementsAndTheRestIsWhole) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tileback-trace-" + std::to_string(::getpid()) + ".jsonl"))
                                 .string();
    {
        FrameClock clock;
        Trace trace(clock);
        ASSERT_EQ(trace.Open(path), std::nullopt);
        // The byte FF cannot occur in UTF-8, so it becomes U+FFFD, the bytes EF BF BD, while the
        // "a" before it is kept.
        trace.Write("store", {{"key", "Name"}, {"value", std::string("a\xFF")}});
        trace.Write("store", {{"key", "Chain"}, {"value", "5"}});
        EXPECT_EQ(trace.Close(), std::nullopt);
    }
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    // The clock never advances here, so both lines carry time 0.0 and frame 0; the fields follow
    // in the order they were given.
    EXPECT_EQ(
        text,
        "{\"t\":0.0,\"frame\":0,\"type\":\"store\",\"key\":\"Name\",\"value\":\"a\xEF\xBF\xBD\"}\n"
        "{\"t\":0.0,\"frame\":0,\"type\":\"store\",\"key\":\"Chain\",\"value\":\"5\"}\n");
}

} // namespace
} // namespace platform
