/*
 * Checks the text form of the play history in both directions. The first test covers conversion
 * between seconds and UTC text, which the history lines use for their times. The others write day
 * summaries and rounds as one JSON object per line, read them back, and check that a bad line is
 * reported by number and leaves no rounds behind.
 */
#include "records/HistoryLines.h"

#include "records/UtcTime.h"

#include <gtest/gtest.h>

namespace tileback {
namespace {

TEST(UtcTime, WritesAndReadsTimesAndDays) {
    const std::vector<std::pair<std::int64_t, const char*>> cases = {
        {UtcTime::kEarliest, "2000-01-01T00:00:00Z"},
        {1714521600 + 45296, "2024-05-01T12:34:56Z"},
        {951782400 + 86399, "2000-02-29T23:59:59Z"},
        {UtcTime::kLatest, "9999-12-31T23:59:59Z"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(UtcTime::Format(seconds), text);
        EXPECT_EQ(UtcTime::Parse(text), seconds);
        EXPECT_EQ(UtcTime::ParseDay(std::string(text).substr(0, 10)), UtcTime::Day(seconds));
    }
    // These fail on form or on value: 24 is no hour, 2023 has no 29 February, and the 1999 time
    // lies one second before the earliest one allowed.
    for (const char* bad : {"2024-05-01 12:34:56Z", "2024-05-01T24:00:00Z", "2023-02-29T00:00:00Z",
                            "1999-12-31T23:59:59Z", "2024-5-01T12:34:56Z", "2024-05-01T12:34:56",
                            "+024-05-01T12:34:56Z", ""}) {
        EXPECT_FALSE(UtcTime::Parse(bad)) << bad;
    }
}

TEST(HistoryLines, ReadsWhatItWritesAndAnEarlierRoundWithoutCleanPaths) {
    HistoryRound r{.when = 1714521600, .chain = 6, .backNum = 4, .score = 939, .accepted = 80,
                   .wrong = 3, .hints = 2, .paths = 12, .clean = 10, .registered = true};
    HistoryDay d{.day = 19000, .chain = 4, .backNum = 2, .rounds = 3, .best = 50, .scoreSum = 120,
                 .accepted = 60, .wrong = 5, .hints = 4, .paths = 9, .clean = 7};
    // The last line stands for other writers' data: it lacks two keys and carries an unknown one
    // holding an array, and neither may stop the read.
    const HistoryRead read = HistoryLines::Parse(
        HistoryLines::Line(d) + HistoryLines::Line(r) +
        "{\"when\":\"2024-05-02T00:00:00Z\",\"chain\":4,\"backNum\":2,\"score\":5,\"accepted\":9,"
        "\"wrong\":2,\"hints\":0,\"paths\":3,\"newerField\":[1]}\n");
    ASSERT_EQ(read.fault, "");
    ASSERT_EQ(read.content.rounds.size(), 2u);
    const HistoryRound& back = read.content.rounds[0];
    EXPECT_TRUE(back.SameRound(r));
    EXPECT_EQ(back.accepted, 80);
    EXPECT_EQ(back.clean, 10);
    EXPECT_TRUE(back.registered);
    EXPECT_EQ(read.content.rounds[1].clean, 1); // 3 paths, 2 spoilt at most
    ASSERT_EQ(read.content.days.size(), 1u);
    EXPECT_EQ(read.content.days[0].scoreSum, 120);
    // Day summaries come before rounds in the full text, and a summary that was read must be
    // written back byte for byte.
    EXPECT_EQ(HistoryLines::Text(read.content).substr(0, HistoryLines::Line(d).size()),
              HistoryLines::Line(d));
}

TEST(HistoryLines, NamesTheLineOfTheFirstFault) {
    const std::string good = HistoryLines::Line(HistoryRound{.when = 1714521600});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {good + "[1]\n", "line 2: it is not a JSON object"},
        {good + good + "{\"when\":1}\n", "line 3: \"when\" is not a UTC time"},
        {"{\"when\":\"2024-05-01T00:00:00Z\",\"chain\":4,\"backNum\":2,\"score\":-1}\n",
         "line 1: \"score\" is out of range"},
        {"{\"when\":\"2024-05-01T00:00:00Z\",\"chain\":4,\"backNum\":2,\"score\":1,\"accepted\":1,"
         "\"wrong\":0,\"hints\":0,\"paths\":1,\"clean\":2}\n",
         "line 1: \"clean\" is more than \"paths\""},
    };
    for (const auto& [text, fault] : cases) {
        const HistoryRead read = HistoryLines::Parse(text);
        // Only the start of the message is compared, so more detail may follow it.
        EXPECT_TRUE(read.fault.starts_with(fault)) << read.fault;
        // Good lines ahead of the fault are dropped too, so a caller never gets half a history.
        EXPECT_TRUE(read.content.rounds.empty());
    }
}

} // namespace
} // namespace tileback
