// SPDX-License-Identifier: MIT
#include "app/Options.h"
#include "app/Script.h"
#include "platform/core/Input.h"

#include <gtest/gtest.h>

namespace tileback {
namespace {

// Feeds argument lists and script texts to their parsers and checks the values or the exact error
// message that comes back. Good input is checked field by field, while bad input runs through
// tables of cases that must each throw the parser's own exception type. The messages are compared
// whole, so a change of wording or of the order of checks in a parser has to be made here as well.
TEST(OptionsTest, ReadsEveryOptionOfTheCommandLine) {
    // Mixes the "--name value" and "--name=value" spellings, which must mean the same. Each --at
    // belongs to the --screenshot before it, so b.png is taken at 3 and a.png at 1.5.
    const Options o = ParseOptions({"--scene", "Main", "--set", "Chain=5", "--set=BackNum=3", "--headless", "--dt",
                                    "0.02", "--seed", "7", "--frames", "10", "--autoplay=0.5", "--screenshot", "a.png",
                                    "--at", "1.5", "--screenshot", "b.png", "--at", "3", "--time-limit", "20"});
    EXPECT_EQ(o.scene, "Main");
    // A fatal check, because the next line indexes the second entry.
    ASSERT_EQ(o.sets.size(), 2u);
    EXPECT_EQ(o.sets[1], (std::pair<std::string, std::string>{"BackNum", "3"}));
    EXPECT_TRUE(o.headless);
    EXPECT_DOUBLE_EQ(*o.dt, 0.02);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(*o.frames, 10);
    EXPECT_FLOAT_EQ(*o.autoplay, 0.5f);
    ASSERT_EQ(o.screenshots.size(), 2u);
    EXPECT_EQ(o.screenshots[1].file, "b.png");
    EXPECT_DOUBLE_EQ(o.screenshots[1].at, 3.0);
    EXPECT_DOUBLE_EQ(*o.timeLimit, 20.0);
    // Without "=", autoplay takes the full skill of 1 and must not swallow the next argument as
    // its value.
    EXPECT_FLOAT_EQ(*ParseOptions({"--autoplay", "--headless"}).autoplay, 1.0f);
}

TEST(OptionsTest, SizeAndRenderThreadsSetTheFrameAndItsThreads) {
    const Options o = ParseOptions({"--size", "1080x1920", "--render-threads=3"});
    EXPECT_EQ(o.width, 1080);
    EXPECT_EQ(o.height, 1920);
    EXPECT_EQ(o.renderThreads, 3);
    // The smallest and largest side allowed, both inclusive; the table of bad options holds 0 and
    // 16385, just outside.
    const Options edges = ParseOptions({"--size=1x16384"});
    EXPECT_EQ(edges.width, 1);
    EXPECT_EQ(edges.height, 16384);
    const Options none = ParseOptions({});
    EXPECT_EQ(none.width, 540);
    EXPECT_EQ(none.height, 960);
    // The thread count stays unset instead of getting a number, so a caller can tell "not given"
    // from a choice.
    EXPECT_FALSE(none.renderThreads);
}

TEST(OptionsTest, ABadOptionNamesItselfAndWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Some options are checked in two steps, and the message tells which one failed. A size must
    // first have the form WIDTHxHEIGHT, so "1080" gets the format message while "0x1920" gets the
    // range message, as does a width too long for an integer. For render threads, 65 fails in the
    // number reader, which admits 0 to 64, and 0 is refused afterwards in other words.
    const Case cases[] = {
        {{"--speed", "2"}, "--speed: unknown option (see --help)"},
        {{"--dt", "fast"}, "--dt: expected a number, got \"fast\""},
        {{"--dt", "0"}, "--dt: must be more than 0 and at most 1"},
        {{"--frames", "-1"}, "--frames: expected a whole number from 0 to 1000000000, got \"-1\""},
        {{"--seconds"}, "--seconds: needs a value"},
        {{"--set", "Chain"}, "--set: expected KEY=VALUE, got \"Chain\""},
        {{"--autoplay=2"}, "--autoplay: skill must be between 0 and 1, got \"2\""},
        {{"--screenshot", "a.png"}, "--screenshot a.png: needs --at S after it"},
        {{"--at", "1"}, "--at: must follow --screenshot FILE"},
        {{"--size", "1080"}, "--size: expected WIDTHxHEIGHT in pixels, such as 1080x1920, got \"1080\""},
        {{"--size", "x1920"}, "--size: expected WIDTHxHEIGHT in pixels, such as 1080x1920, got \"x1920\""},
        {{"--size", "10x20x30"}, "--size: expected WIDTHxHEIGHT in pixels, such as 1080x1920, got \"10x20x30\""},
        {{"--size", "1080X1920"}, "--size: expected WIDTHxHEIGHT in pixels, such as 1080x1920, got \"1080X1920\""},
        {{"--size", " 10x20"}, "--size: expected WIDTHxHEIGHT in pixels, such as 1080x1920, got \" 10x20\""},
        {{"--size", "0x1920"}, "--size: width and height must be 1 to 16384 pixels, got \"0x1920\""},
        {{"--size", "-540x960"}, "--size: width and height must be 1 to 16384 pixels, got \"-540x960\""},
        {{"--size=540x16385"}, "--size: width and height must be 1 to 16384 pixels, got \"540x16385\""},
        {{"--size", "99999999999999999999x9"},
         "--size: width and height must be 1 to 16384 pixels, got \"99999999999999999999x9\""},
        {{"--render-threads", "0"}, "--render-threads: must be 1 to 64, got \"0\""},
        {{"--render-threads", "65"}, "--render-threads: expected a whole number from 0 to 64, got \"65\""},
        {{"--render-threads", "two"}, "--render-threads: expected a whole number from 0 to 64, got \"two\""},
        {{"--data-dir", ""}, "--data-dir: needs a directory, got an empty value"},
        {{"--data-dir="}, "--data-dir: needs a directory, got an empty value"},
        {{"--scenes-dir", ""}, "--scenes-dir: needs a directory, got an empty value"},
        {{"--trace="}, "--trace: needs a file, got an empty value"},
        {{"--lang", "fr"}, "--lang: expected en or ja, got \"fr\""},
        {{"--lang", "JA"}, "--lang: expected en or ja, got \"JA\""},
        {{"--lang="}, "--lang: expected en or ja, got \"\""},
        {{"--lang"}, "--lang: needs a value"},
        {{"--screenshot", "", "--at", "1"}, "--screenshot: needs a file, got an empty value"},
    };
    for (const Case& c : cases) {
        try {
            ParseOptions(c.args);
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // cases still run; it prints args[0], so a case needs at least one argument.
            ADD_FAILURE() << "accepted " << c.args[0];
        } catch (const OptionError& e) {
            // The expected side is a std::string, so this compares the text and not pointers.
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST(OptionsTest, LangChoosesTheLanguageForTheRun) {
    EXPECT_FALSE(ParseOptions({}).lang) << "none: the player's choice, else the locale";
    EXPECT_EQ(ParseOptions({"--lang", "ja"}).lang, "ja");
    EXPECT_EQ(ParseOptions({"--lang=en"}).lang, "en");
}

TEST(ScriptTest, ReadsPointersKeysAndText) {
    // The comment and the blank line yield no events, and "key" yields two, so the eight event
    // lines give nine. From "compose" on, an event's index is therefore one higher than its place
    // among those lines.
    const Script s = ParseScript("# a comment\n"
                                 "0.50 down 1 270 480\n"
                                 "0.55 move mouse 300 480.5\n"
                                 "\n"
                                 "0.60 up 1\n"
                                 "1.0 key Escape\n"
                                 "1.1 compose なま\n"
                                 "1.2 text 名前 です\n"
                                 "1.3 focus out\n"
                                 "1.4 focus in\n");
    ASSERT_EQ(s.events.size(), 9u);  // "key" is a press and a release
    using K = platform::InputEvent::Kind;
    EXPECT_EQ(s.events[0].event.kind, K::PointerDown);
    EXPECT_EQ(s.events[0].event.pointer, 1);
    EXPECT_EQ(s.events[1].event.pointer, platform::Input::kMouse);
    EXPECT_FLOAT_EQ(s.events[1].event.position.y, 480.5f);
    // The mouse moved to 300 in between, but finger 1 keeps its own last position, 270.
    EXPECT_FLOAT_EQ(s.events[2].event.position.x, 270.0f);  // lifted where it was pressed
    EXPECT_EQ(s.events[3].event.kind, K::KeyDown);
    EXPECT_EQ(s.events[4].event.kind, K::KeyUp);
    // Everything after the word "text" is taken, including the space inside it.
    EXPECT_EQ(s.events[6].event.text, "名前 です");
    EXPECT_DOUBLE_EQ(s.events[6].time, 1.2);
    EXPECT_EQ(s.events[7].event.kind, K::FocusLost);
    EXPECT_EQ(s.events[8].event.kind, K::FocusGained);
}

TEST(ScriptTest, AMalformedLineNamesItsNumberAndTheFault) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"soon down 1 2 3", "t.txt:1: expected a time in seconds first, got \"soon\""},
        {"0.1 down 1 2 3\n0.05 up 1", "t.txt:2: time 0.05 is before the line above"},
        {"0.1 tip 1 2 3", "t.txt:1: unknown event \"tip\" (down, move, up, tap, key, keydown, keyup, text, compose, wheel, focus)"},
        {"0.1 focus away", "t.txt:1: focus: expected \"out\" (the window loses the focus or is hidden) or \"in\""},
        {"0.1 tap", "t.txt:1: tap: expected the name of an object to tap"},
        {"0.1 down thumb 2 3", "t.txt:1: down: expected a finger number (0 or more) or \"mouse\", got \"thumb\""},
        {"# x\n0.1 move 1 2", "t.txt:2: move: expected pixel coordinates X Y, got \"2\""},
        {"0.1 down 1 2 3 4", "t.txt:1: down: unexpected \"4\" after the position"},
        {"0.1 up 2", "t.txt:1: up: expected pixel coordinates X Y"},
        {"0.1 key", "t.txt:1: key: expected a key name (Escape, Return, Backspace, F11, A, ...)"},
    };
    // As with the options, a script that is wrongly accepted is reported and the loop goes on to
    // the next case.
    for (const Case& c : cases) {
        try {
            ParseScript(c.text, "t.txt");
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

} // namespace
} // namespace tileback
