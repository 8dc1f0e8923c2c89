// SPDX-License-Identifier: MIT
#include "records/RoundArchive.h"

#include "protocol/RoundRecord.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tileback {
namespace {

namespace fs = std::filesystem;

// Everything but the score is fixed, so the claimedScore decoded later tells which Keep call a
// record came from.
std::string RecordScoring(int score) {
    protocol::RoundRecord r;
    r.chain = 4;
    r.backNum = 2;
    r.timeLimit = 60.0f;
    r.claimedScore = score;
    r.steps = 10;
    return r.Encode();
}

TEST(RoundArchive, KeepsTheLastHundredRoundsNewestLast) {
    platform::testing::TempDirectory dir;
    RoundArchive archive(dir.Path().string());
    // Three rounds more than the archive holds, so the oldest three must go.
    for (int i = 1; i <= 103; ++i) {
        ASSERT_TRUE(archive.Keep(RecordScoring(i)));
    }
    const auto files = archive.Files();
    ASSERT_EQ(files.size(), RoundArchive::kKept);
    // File numbers start at 1 and are not reused after trimming: with 1 to 3 dropped, the list
    // runs from 4 to 103, oldest first.
    EXPECT_EQ(fs::path(files.front()).filename(), "round-0000000004.tbr");
    EXPECT_EQ(fs::path(files.back()).filename(), "round-0000000103.tbr");
    const auto latest = archive.Latest();
    ASSERT_TRUE(latest);
    EXPECT_EQ(protocol::RoundRecord::Decode(*latest).record->claimedScore, 103);
}

TEST(RoundArchive, AnUnreadableRecordIsSetAsideAndTheOneBeforeItServes) {
    platform::testing::TempDirectory dir;
    RoundArchive archive(dir.Path().string());
    archive.Keep(RecordScoring(7));
    const auto torn = archive.Keep(RecordScoring(8));
    ASSERT_TRUE(torn);
    // Replaces the newest record with five bytes that do not decode, so Latest has to fall back to
    // the round scoring 7.
    std::ofstream(*torn, std::ios::binary | std::ios::trunc) << "TBRR\x01";
    ::testing::internal::CaptureStderr();
    const auto latest = archive.Latest();
    const std::string told = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(latest);
    EXPECT_EQ(protocol::RoundRecord::Decode(*latest).record->claimedScore, 7);
    EXPECT_NE(told.find("is no round record"), std::string::npos) << told;
    EXPECT_TRUE(fs::exists(*torn + ".unreadable")) << "nothing is lost";
    // The renamed file still lies in the directory but no longer counts as a kept round.
    EXPECT_EQ(archive.Files().size(), 1u);
    // Its number is free again; the file set aside keeps a name of its own.
    const auto next = archive.Keep(RecordScoring(9));
    // Only number 1 is still listed, so the next record takes 2.
    EXPECT_EQ(fs::path(*next).filename(), "round-0000000002.tbr");
}

} // namespace
} // namespace tileback
