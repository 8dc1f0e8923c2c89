// SPDX-License-Identifier: MIT
#include "app/Script.h"

#include "platform/core/Input.h"
#include "platform/core/ParseDecimal.h"
#include "platform/core/Utf8Check.h"
#include "platform/files/WholeFile.h"

#include <cmath>
#include <iomanip>
#include <map>
#include <sstream>

namespace tileback {

namespace {

using Kind = platform::InputEvent::Kind;

// A decimal number, and nothing else (not yet checked for its range).
bool ParseDouble(const std::string& s, double& out) {
    const std::optional<double> v = platform::ParseDecimal(s);
    // On failure `out` keeps its old value, so callers have to look at the result first.
    if (v) {
        out = *v;
    }
    return v.has_value();
}

bool Within(double v, double min, double max) {
    // The range is inclusive at both ends; infinity and NaN fail before it is compared.
    return std::isfinite(v) && v >= min && v <= max;
}

std::string Number(double d) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(0) << d;
    return out.str();
}

} // namespace

// Turns each line into events, in file order, and throws a ScriptError at the first line that is
// wrong, so a caller gets the whole script or none of it.
Script ParseScript(const std::string& text, const std::string& origin) {
    Script script;
    script.origin = origin;
    std::istringstream in(text);
    std::string line;
    // Counts blank and comment lines too, so that the number in a message is the one an editor
    // shows.
    int number = 0;
    double last = 0.0;
    // The last position of each pointer, kept so that "up" may leave its coordinates out. After "0
    // down 1 100 200" and "0.5 move 1 150 200", the line "1 up 1" lifts finger 1 at 150, 200.
    std::map<std::int64_t, platform::Vec2> where;
    while (std::getline(in, line)) {
        ++number;
        // getline removes only the '\n', so a file with Windows line ends would otherwise keep a
        // '\r' at the end of texts and key names.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Always throws, so the code after a call to it can count on the condition just checked.
        auto fail = [&](const std::string& what) {
            throw ScriptError(origin + ":" + std::to_string(number) + ": " + what);
        };
        if (!platform::IsUtf8(line)) {
            fail("not UTF-8 text");
        }
        std::istringstream words(line);
        std::string timeText;
        // A blank line yields no word. If there is a word it has at least one character, so
        // looking at its first is valid. A '#' starts a comment only as the line's first word;
        // later on it is ordinary text.
        if (!(words >> timeText) || timeText[0] == '#') {
            continue;
        }
        double time = 0.0;
        if (!ParseDouble(timeText, time)) {
            fail("expected a time in seconds first, got \"" + timeText + "\"");
        }
        if (!Within(time, 0.0, kMaxScriptTime)) {
            fail("the time must be from 0 to " + Number(kMaxScriptTime) + " s, got \"" + timeText +
                 "\"");
        }
        // Equal times are allowed, and their events keep the order of the lines. This check is
        // what keeps `script.events` sorted by time.
        if (time < last) {
            fail("time " + timeText + " is before the line above");
        }
        last = time;
        std::string verb;
        if (!(words >> verb)) {
            fail("expected an event after the time (down, move, up, tap, key, keydown, keyup, "
                 "text, compose, wheel, focus)");
        }
        // The rest of the line after one space, for texts and key names.
        auto rest = [&]() {
            // Reads from where the verb ended, so the separating space is still there and just
            // that one is dropped: "1 text  hi" with two spaces types " hi". This uses up the
            // line, so each branch calls it once.
            std::string r;
            std::getline(words, r);
            if (!r.empty() && r.front() == ' ') {
                r.erase(0, 1);
            }
            return r;
        };
        ScriptEvent ev;
        ev.time = time;
        ev.line = number;
        if (verb == "down" || verb == "move" || verb == "up") {
            std::string who;
            if (!(words >> who)) {
                fail(verb + ": expected a finger number or \"mouse\"");
            }
            std::int64_t id = platform::Input::kMouse;
            if (who != "mouse") {
                double f = 0.0;
                // Numbers are read as doubles, so fractions such as 1.5 have to be refused by
                // comparing with floor.
                if (!ParseDouble(who, f) || !std::isfinite(f) || f < 0.0 || f != std::floor(f)) {
                    fail(verb + ": expected a finger number (0 or more) or \"mouse\", got \"" +
                         who + "\"");
                }
                // Checked while still a double, because converting one that doesn't fit the
                // integer type is undefined.
                if (f > static_cast<double>(kMaxScriptFinger)) {
                    fail(verb + ": a finger number must be at most " +
                         std::to_string(kMaxScriptFinger) + ", got \"" + who + "\"");
                }
                id = static_cast<std::int64_t>(f);
            }
            std::string xs;
            std::string ys;
            // Y is read only if X was, so `hasY` implies `hasX`.
            const bool hasX = static_cast<bool>(words >> xs);
            const bool hasY = hasX && static_cast<bool>(words >> ys);
            std::string extra;
            // Reached with fewer than two coordinates too, but then the stream has already failed
            // and nothing more is read.
            if (words >> extra) {
                fail(verb + ": unexpected \"" + extra + "\" after the position");
            }
            platform::Vec2 pos;
            if (hasX) {
                double x = 0.0;
                double y = 0.0;
                // With X alone, `hasY` is false and the line is refused rather than given a Y of
                // 0.
                if (!hasY || !ParseDouble(xs, x) || !ParseDouble(ys, y)) {
                    fail(verb + ": expected pixel coordinates X Y, got \"" + xs +
                         (hasY ? " " + ys : "") + "\"");
                }
                if (!Within(x, -kMaxScriptPixel, kMaxScriptPixel) ||
                    !Within(y, -kMaxScriptPixel, kMaxScriptPixel)) {
                    fail(verb + ": pixel coordinates must be from " + Number(-kMaxScriptPixel) +
                         " to " + Number(kMaxScriptPixel) + ", got \"" + xs + " " + ys + "\"");
                }
                pos = {static_cast<float>(x), static_cast<float>(y)};
            } else if (verb == "up" && where.count(id)) {
                // Only "up" gets this, and only for a pointer already placed by an earlier line;
                // "down" and "move" have to say where.
                pos = where[id];
            } else {
                fail(verb + ": expected pixel coordinates X Y");
            }
            where[id] = pos;
            ev.event.kind = verb == "down"   ? Kind::PointerDown
                            : verb == "move" ? Kind::PointerMove
                                             : Kind::PointerUp;
            ev.event.pointer = id;
            ev.event.position = pos;
            script.events.push_back(ev);
        } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
            // The whole rest of the line is the name, so one with a space in it works. It isn't
            // compared with a list of known keys here.
            const std::string name = rest();
            if (name.empty()) {
                fail(verb + ": expected a key name (Escape, Return, Backspace, F11, A, ...)");
            }
            ev.event.text = name;
            ev.event.kind = verb == "keyup" ? Kind::KeyUp : Kind::KeyDown;
            script.events.push_back(ev);
            // "key" stands for a press and a release: the same event goes in twice, with the same
            // time, line and name, and only the kind changed.
            if (verb == "key") {
                // Released next frame: the input queue keeps a press and its
                // release in different frames.
                ev.event.kind = Kind::KeyUp;
                script.events.push_back(ev);
            }
        } else if (verb == "text") {
            ev.event.kind = Kind::Text;
            ev.event.text = rest();
            if (ev.event.text.empty()) {
                fail("text: expected the text typed");
            }
            script.events.push_back(ev);
        } else if (verb == "wheel") {
            double notches = 0.0;
            // The whole rest of the line has to be one number.
            if (!ParseDouble(rest(), notches) ||
                !Within(notches, -kMaxScriptNotches, kMaxScriptNotches)) {
                fail("wheel: expected the notches turned, from " + Number(-kMaxScriptNotches) +
                     " to " + Number(kMaxScriptNotches) + " (positive scrolls up)");
            }
            ev.event.kind = Kind::Wheel;
            ev.event.pointer = platform::Input::kMouse;
            // The turn travels in the position's y, so for a wheel event this isn't a place on the
            // screen.
            ev.event.position = {0.0f, static_cast<float>(notches)};
            script.events.push_back(ev);
        } else if (verb == "tap") {
            // The object is kept by name, without a position, as the script can't know where it
            // will be. No other verb fills `tapName`, so a name in it marks a tap.
            ev.tapName = rest();
            if (ev.tapName.empty()) {
                fail("tap: expected the name of an object to tap");
            }
            ev.event.pointer = platform::Input::kMouse;
            script.events.push_back(ev);
        } else if (verb == "focus") {
            const std::string how = rest();
            if (how != "out" && how != "in") {
                fail("focus: expected \"out\" (the window loses the focus or is hidden) or "
                     "\"in\"");
            }
            ev.event.kind = how == "out" ? Kind::FocusLost : Kind::FocusGained;
            script.events.push_back(ev);
        } else if (verb == "compose") {
            // Unlike "text", an empty text is accepted here, so a line can set the composition
            // back to nothing.
            ev.event.kind = Kind::Composition;
            ev.event.text = rest();
            script.events.push_back(ev);
        } else {
            fail("unknown event \"" + verb +
                 "\" (down, move, up, tap, key, keydown, keyup, text, compose, wheel, focus)");
        }
    }
    return script;
}

Script LoadScript(const std::string& path) {
    // The read is limited to kMaxScriptBytes, so the size of what is parsed has a bound.
    const platform::FileContent content = platform::WholeFile::Read(path, kMaxScriptBytes);
    if (content.status == platform::FileContent::Status::Missing) {
        throw ScriptError(path + ": no such file");
    }
    // A missing file was dealt with above; each other failure is reported with the reason the
    // reader gave.
    if (content.status != platform::FileContent::Status::Read) {
        throw ScriptError(path + ": cannot be read: " + content.reason);
    }
    // The path becomes the origin, so errors in the text start with the file and line, as in
    // "demo.txt:3: ".
    return ParseScript(content.bytes, path);
}

} // namespace tileback
