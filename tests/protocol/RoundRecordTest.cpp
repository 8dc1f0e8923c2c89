// SPDX-License-Identifier: MIT
#include "protocol/RoundRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace tileback::protocol {
namespace {

using Event = RoundRecord::Event;
using Kind = Event::Kind;

// Gives the tests one filled-in header with no events, so a test adds the events it needs. The
// values already agree with each other, which lets a test spoil one field and expect a complaint
// about that field alone.
RoundRecord Header() {
    RoundRecord r;
    r.buildId = "tileback 0.1.0";
    r.sceneHash = 0x0123456789abcdefull;
    r.seed = 0xfedcba9876543210ull;
    r.chain = 5;
    r.backNum = 3;
    r.timeLimit = 60.0f;
    r.claimedScore = 2016;
    r.steps = 3890;
    r.stepSeconds = 1.0 / 60.0;
    // About startFrame * stepSeconds, since 368 / 60 = 6.1333, but the last digits differ from the
    // plain quotient. Comparing whole records after a round trip therefore checks that the full
    // double survives, not a rounded one.
    r.startTime = 6.133333333333317;
    r.startFrame = 368;
    r.screenWidth = 1170;
    r.screenHeight = 2532;
    return r;
}

// A finger drawing strokes as a quick human does: pressed, slid a little
// every step, lifted, pressed again a few steps later.
RoundRecord Strokes(int strokes, int movesEach, int stepsBetween) {
    RoundRecord r = Header();
    // The first press is at step 1, and step only grows from here, so the events stay in step
    // order.
    std::uint32_t step = 1;
    for (int s = 0; s < strokes; ++s) {
        // Start points are spread by a fixed rule, so the encoded size is the same on each run. x0
        // stays in -100..99 and y0 in -130..129; stroke 6 gives 222 % 200 - 100 = -78.
        const std::int32_t x0 = (s * 37) % 200 - 100;
        const std::int32_t y0 = (s * 53) % 260 - 130;
        r.events.push_back({step, Kind::Press, 0, x0, y0, 0});
        for (int m = 1; m <= movesEach; ++m) {
            // Offsets are computed from the stroke's start rather than from the last point, so
            // rounding does not add up. A move goes about 9.8 units to the right and swings at
            // most 9 up or down, near enough to the last one for the short form.
            const double t = m * 0.7;
            r.events.push_back({++step, Kind::Move, 0,
                                x0 + static_cast<std::int32_t>(std::lround(14 * t)),
                                y0 + static_cast<std::int32_t>(std::lround(9 * std::sin(t))), 0});
        }
        // The arguments are evaluated before the push, so back() is still the last move, or the
        // press when movesEach is 0. The finger lifts where it last was.
        r.events.push_back({++step, Kind::Release, 0, r.events.back().x, r.events.back().y, 0});
        // A stroke thus takes movesEach + 1 + stepsBetween steps: 28 + 1 + 10 = 39 for the busy
        // round.
        step += static_cast<std::uint32_t>(stepsBetween);
    }
    // Ends the round stepsBetween steps after the last release, so no event lies past the last
    // step. The busy round gets 1 + 90 * 39 = 3511 steps, about 58.5 s at 60 steps a second and so
    // inside the 60 s limit.
    r.steps = step;
    return r;
}

TEST(RoundRecord, WhatIsWrittenReadsBackTheSame) {
    RoundRecord r = Header();
    // The list mixes both sizes of move with the other kinds, and several events share a step. The
    // last release is at step 3890, equal to the header's steps, so the final step itself must be
    // accepted. Pointer 1 is released after a press the UI took, and the mouse moves without a
    // press, which a finger may not do.
    r.events = {
        {1, Kind::Press, 0, -120, 300, 0},
        {1, Kind::PressTakenByUi, 1, 4096, -4096, 0},
        {2, Kind::Move, 0, -100, 290, 0},       // short: the last pointer is 1, so long
        {3, Kind::Move, 0, -90, 280, 0},        // short
        {10, Kind::Move, 0, -89, 281, 0},       // seven steps on: long
        {10, Kind::Move, 0, -20, 281, 0},       // far: long
        {11, Kind::Release, 1, 4096, -4096, 0},
        {12, Kind::Move, RoundRecord::kMouse, 7, 7, 0},  // the mouse hovers
        {12, Kind::KeyDown, 0, 0, 0, RoundRecord::kEscape},
        {13, Kind::KeyUp, 0, 0, 0, RoundRecord::kEscape},
        {3890, Kind::Release, 0, -20, 281, 0},
    };
    const std::string bytes = r.Encode();
    const RoundRecordRead read = RoundRecord::Decode(bytes);
    // Stops the test here on a refusal, because the next line dereferences the record; the
    // decoder's reason goes into the output.
    ASSERT_TRUE(read.record) << read.error;
    EXPECT_EQ(*read.record, r);
}

TEST(RoundRecord, ABusyRoundFitsInEightKilobytesAndACalmOneInOne) {
    // About 2,700 events in 60 s, as a fast player makes them.
    const RoundRecord busy = Strokes(90, 28, 10);
    // 90 strokes of one press, 28 moves and one release: 90 * 30 = 2700. It guards the size limit
    // below against a generator that quietly makes fewer events.
    ASSERT_EQ(busy.events.size(), 2700u);
    // 8000 bytes for 2700 events leaves less than three bytes an event, header included, which
    // holds only while most moves take the two-byte form.
    EXPECT_LE(busy.Encode().size(), 8000u);
    // 30 strokes of 9 events make 270, so the header and the longer presses and releases weigh
    // more here than in the busy round.
    const RoundRecord calm = Strokes(30, 7, 100);
    EXPECT_LT(calm.Encode().size(), 1000u);
    EXPECT_EQ(*RoundRecord::Decode(busy.Encode()).record, busy);
}

TEST(RoundRecord, ABadRecordIsRefusedWithOneLineSayingWhy) {
    RoundRecord good = Header();
    good.events = {{1, Kind::Press, 0, 0, 0, 0}, {2, Kind::Move, 0, 5, 5, 0},
                   {3, Kind::Release, 0, 5, 5, 0}};
    const std::string bytes = good.Encode();
    ASSERT_TRUE(RoundRecord::Decode(bytes).record);
    // Copies the good record, applies one change and encodes the result. This relies on Encode
    // writing a record that breaks the rules, so that it is Decode that has to refuse it.
    const auto changed = [&](const std::function<void(RoundRecord&)>& change) {
        RoundRecord r = good;
        change(r);
        return r.Encode();
    };
    // The header's size: the press and the release take 4 bytes, the short move 2.
    const std::size_t header = bytes.size() - 4 - 2 - 4;
    struct Case {
        std::string name;
        std::string bytes;
        std::string says;
    };
    std::string version = bytes;
    // Byte 4 holds the version, as the versions test below also reads it. 3 is one more than the
    // highest version written there.
    version[4] = 3;
    std::string pointer = bytes;
    pointer[header] = static_cast<char>(0x80 | 12);  // a press of pointer 12
    // Each case breaks one thing and names a part of the message it must cause. Events are counted
    // from one: cutting the last byte damages the release, which is event 3. Setting steps to 2
    // leaves that same release, at step 3, outside the round.
    const std::vector<Case> cases = {
        {"empty", "", "not a round record"},
        {"another file", "\x89PNG\r\n\x1a\n", "not a round record"},
        {"truncated header", bytes.substr(0, 20), "truncated in its header"},
        {"truncated events", bytes.substr(0, bytes.size() - 1), "truncated at event 3"},
        {"bytes after", bytes + "x", "bytes after its last event"},
        {"version", version, "version 3"},
        {"too large", std::string(RoundRecord::kMaxBytes + 1, 'T'), "larger than 65536 bytes"},
        {"pointer", pointer, "pointer 12 is out of range"},
        {"far away", changed([](RoundRecord& r) { r.events[0].x = RoundRecord::kMaxCoordinate + 1; }),
         "far outside the board"},
        {"after the last step", changed([](RoundRecord& r) { r.steps = 2; }),
         "outside the round's 2 steps"},
        {"not down", changed([](RoundRecord& r) { r.events.erase(r.events.begin()); }),
         "moves while not down"},
        {"pressed twice", changed([](RoundRecord& r) { r.events[1].kind = Kind::Press; }),
         "pressed while down"},
        {"too many in a step",
         changed([](RoundRecord& r) {
             // Inserted before the release, so the steps still run 1, 2, ..., 2, 3 and the order
             // is not what gets refused. With the move already there, step 2 holds 41 events.
             r.events.insert(r.events.begin() + 2, 40, Event{2, Kind::Move, 0, 5, 5, 0});
         }),
         "more than 32 events in step 2"},
        {"time limit", changed([](RoundRecord& r) { r.timeLimit = 0.0f; }), "a time limit of"},
        {"step", changed([](RoundRecord& r) { r.stepSeconds = 0.0; }), "a step of"},
        {"a move past any board",
         bytes.substr(0, header) + std::string("\x80\x01\x00\x00", 4) +
             std::string("\xA0\x00\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01\x00", 13) +
             bytes.substr(header + 4 + 2 + 4),
         "far outside the board"},
        {"event count", bytes.substr(0, header - 4) + std::string("\xff\xff\xff\x0f", 4) +
                            bytes.substr(header),
         "more than its bytes hold"},
    };
    for (const Case& c : cases) {
        const RoundRecordRead read = RoundRecord::Decode(c.bytes);
        EXPECT_FALSE(read.record) << c.name;
        // Only part of the message is compared, so its wording can change around the part that
        // names the cause.
        EXPECT_NE(read.error.find(c.says), std::string::npos) << c.name << ": " << read.error;
        EXPECT_EQ(read.error.find('\n'), std::string::npos) << c.name;
    }
}

// Focus changes (a paused round) need version 2; a record without them is
// written as version 1, byte for byte, so readers of version 1 read it.
TEST(RoundRecordVersions, FocusChangesAreVersionTwoAndOnlyThere) {
    RoundRecord r;
    r.buildId = "tileback test";
    r.timeLimit = 60.0f;
    r.steps = 10;
    r.events = {Event{2, Kind::KeyDown, 0, 0, 0, RoundRecord::kEscape}};
    const std::string plain = r.Encode();
    // A key event on its own does not raise the version; Escape is known to version 1.
    EXPECT_EQ(plain[4], 1);
    // A focus change is stored as a KeyDown with a key value of its own, not as a separate kind of
    // event.
    r.events.push_back(Event{3, Kind::KeyDown, 0, 0, 0, RoundRecord::kFocusOut});
    r.events.push_back(Event{9, Kind::KeyDown, 0, 0, 0, RoundRecord::kFocusIn});
    const std::string paused = r.Encode();
    EXPECT_EQ(paused[4], 2);
    const RoundRecordRead read = RoundRecord::Decode(paused);
    ASSERT_TRUE(read.record) << read.error;
    EXPECT_EQ(*read.record, r);

    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    // The same bytes with only the version changed: a key that version 2 accepts must be unknown
    // when the record claims to be version 1.
    std::string asFirst = paused;
    asFirst[4] = 1;
    RoundRecord letGo = r;
    // Event 1 is the kFocusOut. Focus changes come as KeyDown alone, so the same key with KeyUp is
    // refused even in version 2.
    letGo.events[1].kind = Kind::KeyUp;
    const std::vector<Case> cases = {
        {"a focus change in version 1", asFirst, "unknown key 1"},
        {"a focus change let go", letGo.Encode(), "a focus change let go"},
    };
    for (const Case& c : cases) {
        const RoundRecordRead bad = RoundRecord::Decode(c.bytes);
        EXPECT_FALSE(bad.record) << c.name;
        EXPECT_NE(bad.error.find(c.says), std::string::npos) << c.name << ": " << bad.error;
    }
}

} // namespace
} // namespace tileback::protocol
