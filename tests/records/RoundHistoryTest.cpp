/*
 * Exercises RoundHistory through files in temporary directories: rounds go in through Add,
 * MarkRegistered or Merge, and a second object opened on the same path shows what reached the
 * disk. RoundAt builds rounds that differ mainly in time and score, while ReadAll and WriteAll
 * look at or plant raw bytes. Tests that expect a notice capture stderr around both the opening
 * and the first Add, because the number of notices is part of what they check. HistoryLines::Line
 * supplies the expected text of a stored round.
 */
#include "records/RoundHistory.h"

#include "records/UtcTime.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tileback {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kMay1 = 1714521600; // 2024-05-01T00:00:00Z

// The counts are the same for all rounds, so a daily sum can be worked out by hand: two rounds
// give 14 paths.
HistoryRound RoundAt(std::int64_t when, int score, int chain = 5, int backNum = 3) {
    HistoryRound r;
    r.when = when;
    r.chain = chain;
    r.backNum = backNum;
    r.score = score;
    r.accepted = 40;
    r.wrong = 2;
    r.hints = 1;
    r.paths = 7;
    r.clean = 6;
    return r;
}

// Binary mode keeps line ends and invalid UTF-8 as they are, so comparisons are byte for byte.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, so it is flushed and closed by the end of the statement, before a
// history opens the file.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(RoundHistory, KeepsEachRoundAsALineAndReadsThemBackInAnotherRun) {
    platform::testing::TempDirectory dir;
    const std::string path = dir / "history.jsonl";
    {
        RoundHistory history(path);
        EXPECT_TRUE(history.Content().rounds.empty());
        history.Add(RoundAt(kMay1, 120));
        history.Add(RoundAt(kMay1 + 90, 300, 4, 2));
        // The round to mark is found by its content: an equal round built anew is enough, with no
        // index or id.
        history.MarkRegistered(RoundAt(kMay1, 120));
        // The ranking replayed the second round's record.
        history.MarkRegistered(RoundAt(kMay1 + 90, 300, 4, 2), true);
        EXPECT_TRUE(history.Content().rounds[1].verified);
        // A later plain mark neither undoes that nor writes another line.
        history.MarkRegistered(RoundAt(kMay1 + 90, 300, 4, 2));
    }
    const std::string text = ReadAll(path);
    // Two added rounds and two marks that changed something make four lines; the third mark
    // changed nothing and wrote none.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
    // The first line still says registered is false although that round was marked later: a mark
    // is appended as a line of its own and the round's line is not rewritten. The text also pins
    // the order of the keys.
    EXPECT_TRUE(text.starts_with("{\"when\":\"2024-05-01T00:00:00Z\",\"chain\":5,\"backNum\":3,"
                                 "\"score\":120,\"accepted\":40,\"wrong\":2,\"hints\":1,"
                                 "\"paths\":7,\"clean\":6,\"registered\":false,"
                                 "\"verified\":false}\n"));
    RoundHistory again(path);
    const auto& rounds = again.Content().rounds;
    // Reading back applies the marks to their rounds, so four lines give two rounds.
    ASSERT_EQ(rounds.size(), 2u);
    EXPECT_EQ(rounds[0].score, 120);
    EXPECT_TRUE(rounds[0].registered);
    EXPECT_EQ(rounds[1].score, 300);
    EXPECT_EQ(rounds[1].chain, 4);
    EXPECT_TRUE(rounds[1].registered);
    EXPECT_FALSE(rounds[0].verified);
    EXPECT_TRUE(rounds[1].verified);
}

// A data directory's first round: the folder it is kept in is made for it.
TEST(RoundHistory, TheFirstRoundOfANewDataDirectoryMakesItsFolder) {
    platform::testing::TempDirectory dir;
    const std::string path = dir / "not/yet/history.jsonl";
    // Each statement uses a fresh temporary object, so the checks below read the file and not
    // memory left from this Add.
    RoundHistory(path).Add(RoundAt(kMay1, 120));
    ASSERT_EQ(RoundHistory(path).Content().rounds.size(), 1u);
    EXPECT_EQ(RoundHistory(path).Content().rounds[0].score, 120);
}

TEST(RoundHistory, DropsATornLastLineOnceAndAppendsAfterTheWholeOnes) {
    platform::testing::TempDirectory dir;
    const std::string path = dir / "history.jsonl";
    const std::string whole = HistoryLines::Line(RoundAt(kMay1, 120));
    // The second line breaks off inside a key and has no line end, as a write cut short would
    // leave it.
    WriteAll(path, whole + "{\"when\":\"2024-05-01T00:01:00Z\",\"cha");
    {
        ::testing::internal::CaptureStderr();
        RoundHistory history(path);
        EXPECT_EQ(history.Content().rounds.size(), 1u);
        history.Add(RoundAt(kMay1 + 120, 140));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("torn line"), std::string::npos) << said;
        // Opening and adding together give one notice, so the torn line is not reported again by
        // the Add.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    // The torn bytes are gone from the file. Had the new line been appended behind them, the two
    // would have run together into one unreadable line.
    EXPECT_EQ(ReadAll(path), whole + HistoryLines::Line(RoundAt(kMay1 + 120, 140)));
    ::testing::internal::CaptureStderr();
    RoundHistory again(path);
    EXPECT_EQ(again.Content().rounds.size(), 2u);
    // The file was repaired on disk, so the next opening has nothing to report.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(RoundHistory, ALastLineWithoutItsLineEndThatReadsIsKept) {
    platform::testing::TempDirectory dir;
    const std::string path = dir / "history.jsonl";
    std::string whole = HistoryLines::Line(RoundAt(kMay1, 120));
    // Takes off only the line end; the JSON before it stays complete.
    whole.pop_back();
    WriteAll(path, whole);
    RoundHistory history(path);
    history.Add(RoundAt(kMay1 + 60, 130));
    RoundHistory again(path);
    // Two rounds come back only if the missing line end was supplied before the append; otherwise
    // both objects would share one line.
    ASSERT_EQ(again.Content().rounds.size(), 2u);
    EXPECT_EQ(again.Content().rounds[1].score, 130);
}

TEST(RoundHistory, SetsAsideAFileThatIsNoHistoryAndStartsEmpty) {
    // The first two cases also hold a good line, before or after the bad one. One bad line that is
    // complete condemns the whole file, unlike a torn last line, which is merely dropped.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not UTF-8", HistoryLines::Line(RoundAt(kMay1, 1)) + "{\"when\":\"\xff\"}\n"},
        {"not JSON", "hello\n" + HistoryLines::Line(RoundAt(kMay1, 1))},
        {"a number out of range", "{\"when\":\"2024-05-01T00:00:00Z\",\"chain\":99,\"backNum\":3,"
                                  "\"score\":1,\"accepted\":0,\"wrong\":0,\"hints\":0,\"paths\":0}\n"},
        {"an unknown line", "{\"what\":1}\n"},
        {"a date that is none", "{\"day\":\"2024-02-30\",\"chain\":4,\"backNum\":2,\"rounds\":1,"
                                "\"best\":0,\"scoreSum\":0,\"accepted\":0,\"wrong\":0,\"hints\":0,"
                                "\"paths\":0,\"clean\":0}\n"},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        platform::testing::TempDirectory dir;
        const std::string path = dir / "history.jsonl";
        WriteAll(path, bytes);
        ::testing::internal::CaptureStderr();
        RoundHistory history(path);
        EXPECT_TRUE(history.Content().rounds.empty());
        history.Add(RoundAt(kMay1, 5));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("history.jsonl.unreadable"), std::string::npos) << said;
        // The rejected bytes are moved aside unchanged, so they can still be recovered by hand.
        EXPECT_EQ(ReadAll(path + ".unreadable"), bytes);
        // The new file holds just the new round; the good lines of the rejected file are not
        // carried over.
        EXPECT_EQ(ReadAll(path), HistoryLines::Line(RoundAt(kMay1, 5)));
    }
}

TEST(RoundHistory, FoldsTheOldestRoundsIntoDailySummariesPastItsBound) {
    platform::testing::TempDirectory dir;
    const std::string path = dir / "history.jsonl";
    // At most 10 rounds, 4 folded at once: the 11th round folds the 4 oldest.
    RoundHistory history(path, 10, 4);
    for (int i = 0; i < 11; ++i) {
        // Two rounds a day, alternating settings by day.
        const int day = i / 2;
        // Adding i keeps the times distinct within a day. Rounds 0 and 1 fall on the first day
        // with chain 4, rounds 2 and 3 on the second with chain 5, so the four folded rounds make
        // two summaries.
        history.Add(RoundAt(kMay1 + day * UtcTime::kSecondsADay + i, 100 + i, 4 + day % 2, 2));
    }
    const HistoryContent& content = history.Content();
    EXPECT_EQ(content.rounds.size(), 7u);
    // Scores 100 to 103 were folded, which leaves 104 as the oldest single round and 11 - 4 = 7
    // rounds.
    EXPECT_EQ(content.rounds.front().score, 104);
    ASSERT_EQ(content.days.size(), 2u);
    EXPECT_EQ(content.days[0].day, UtcTime::Day(kMay1));
    EXPECT_EQ(content.days[0].chain, 4);
    EXPECT_EQ(content.days[0].rounds, 2);
    EXPECT_EQ(content.days[0].best, 101);
    // 100 + 101 from the first day's two rounds.
    EXPECT_EQ(content.days[0].scoreSum, 201);
    EXPECT_EQ(content.days[1].chain, 5);
    EXPECT_EQ(content.days[1].paths, 14);
    // Opened with the same bounds, so the reload itself gives no reason to fold again.
    RoundHistory again(path, 10, 4);
    EXPECT_EQ(again.Content().rounds.size(), 7u);
    EXPECT_EQ(again.Content().days.size(), 2u);
    EXPECT_EQ(again.Content().days[1].best, 103);
}

TEST(RoundHistory, MergesWithoutDuplicatesInTimeOrder) {
    platform::testing::TempDirectory dir;
    const std::string path = dir / "history.jsonl";
    RoundHistory history(path);
    history.Add(RoundAt(kMay1 + 100, 120));
    HistoryContent incoming;
    // One round equal to the stored one, one older, and one at the same time with another score.
    // Only the first is a duplicate: an equal time alone does not make two rounds the same.
    incoming.rounds = {RoundAt(kMay1 + 100, 120), RoundAt(kMay1, 50), RoundAt(kMay1 + 100, 121)};
    const RoundHistory::Merged first = history.Merge(incoming);
    EXPECT_EQ(first.added, 2u);
    EXPECT_EQ(first.present, 1u);
    const RoundHistory::Merged second = history.Merge(incoming);
    EXPECT_EQ(second.added, 0u);
    // All three are present now, so repeating a merge changes nothing.
    EXPECT_EQ(second.present, 3u);
    RoundHistory again(path);
    const auto& rounds = again.Content().rounds;
    ASSERT_EQ(rounds.size(), 3u);
    // The round at kMay1 was merged last but sorts first by its time.
    EXPECT_EQ(rounds[0].score, 50);
    EXPECT_EQ(rounds[1].score, 120);
    EXPECT_EQ(rounds[2].score, 121);
}

TEST(RoundHistory, WithoutAFileKeepsTheRunsRoundsInMemory) {
    RoundHistory history("");
    history.Add(RoundAt(kMay1, 7));
    ASSERT_EQ(history.Content().rounds.size(), 1u);
    // LastAdded returns a pointer, so it is checked before the next line reads through it.
    ASSERT_NE(history.LastAdded(), nullptr);
    EXPECT_EQ(history.LastAdded()->score, 7);
}

} // namespace
} // namespace tileback
