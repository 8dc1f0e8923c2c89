// SPDX-License-Identifier: MIT
#include "protocol/RoundRecord.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace tileback::protocol {

namespace {

// Turns a round's settings and input events into a compact byte string and back. Encode sends the
// fields through Writer and Decode reads them in the same order through Reader, so a field added
// or moved on one side has to change on the other. Both walk the events with matching running
// state, because steps and most positions are stored as differences from it. Reader notes a failed
// read instead of throwing, and Decode tests for that after the header and after reading an event.
// Decode also holds the values to the rules of a round and returns the first breach as a one-line
// reason.
constexpr std::string_view kMagic = "TBRR";

class Writer {
public:
    void Byte(std::uint8_t b) { out_.push_back(static_cast<char>(b)); }
    template <class T> void Fixed(T value, int bytes) {
        // Only the low `bytes` bytes are written, lowest first; anything above them is dropped.
        auto v = static_cast<std::uint64_t>(value);
        for (int i = 0; i < bytes; ++i) {
            Byte(static_cast<std::uint8_t>(v & 0xff));
            v >>= 8;
        }
    }
    void Varint(std::uint64_t v) {
        while (v >= 0x80) {
            // The narrowing cast keeps the low seven bits and sets the top one to say that more
            // follows: 300 is written as 0xac, 0x02.
            Byte(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        Byte(static_cast<std::uint8_t>(v));
    }
    void Zigzag(std::int64_t v) {
        // The right shift gives all ones for a negative number and zero otherwise, so small
        // magnitudes of either sign stay short: -3 becomes 5, one byte as a varint.
        Varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
    }
    void Float(float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Fixed(bits, 4);
    }
    void Double(double value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Fixed(bits, 8);
    }
    void Text(std::string_view text) {
        // The length has one byte, so a caller must pass no more than 255 bytes.
        Byte(static_cast<std::uint8_t>(text.size()));
        out_.append(text);
    }
    std::string& Bytes() { return out_; }

private:
    std::string out_;
};

// Reads what Writer writes; any read past the end makes the record truncated.
class Reader {
public:
    explicit Reader(std::string_view bytes) : in_(bytes) {}
    bool Ok() const { return ok_; }
    bool AtEnd() const { return at_ >= in_.size(); }
    std::uint8_t Byte() {
        // A failed read yields 0 and leaves the position alone, and the flag is never set back.
        // Decode can therefore read a run of fields and test Ok once at the end.
        if (at_ >= in_.size()) {
            ok_ = false;
            return 0;
        }
        return static_cast<std::uint8_t>(in_[at_++]);
    }
    std::uint64_t Fixed(int bytes) {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            v |= static_cast<std::uint64_t>(Byte()) << (8 * i);
        }
        return v;
    }
    std::uint64_t Varint() {
        std::uint64_t v = 0;
        // Ten bytes at most, at shifts 0 to 63. If the tenth still says that more follows, the
        // read fails.
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = Byte();
            v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) {
                return v;
            }
        }
        ok_ = false;
        return 0;
    }
    std::int64_t Zigzag() {
        const std::uint64_t v = Varint();
        // The low bit becomes a mask of all zeros or all ones, undoing Writer's folding: 5 gives 2
        // ^ -1, which is -3.
        return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
    }
    float Float() {
        const auto bits = static_cast<std::uint32_t>(Fixed(4));
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    double Double() {
        const std::uint64_t bits = Fixed(8);
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::string Text() {
        const std::size_t n = Byte();
        // The position never passes the end, so this subtraction cannot wrap, whereas adding `n`
        // first would need a check of its own.
        if (in_.size() - at_ < n) {
            ok_ = false;
            return {};
        }
        std::string text(in_.substr(at_, n));
        at_ += n;
        return text;
    }

private:
    std::string_view in_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

using Kind = RoundRecord::Event::Kind;

bool IsPointer(Kind k) {
    return k == Kind::Press || k == Kind::PressTakenByUi || k == Kind::Move || k == Kind::Release;
}

// Fingers keep their numbers 0 to 9 and the mouse, 15, takes index 10, so the tables of pointers
// need only kMaxFingers + 1 places. Other numbers have no place and must be refused before they
// get here.
std::uint8_t PointerSlot(std::uint8_t pointer) {
    return pointer == RoundRecord::kMouse ? RoundRecord::kMaxFingers : pointer;
}

} // namespace

// Rounds to the nearest grid point, halves away from zero, then clamps to 4096 units either way:
// 1.5 becomes 96 and 100 becomes 4096. Since fmin passes over a NaN, a NaN ends at the upper
// limit, and the cast to an integer never meets one.
std::int32_t RoundRecord::ToGrid(float scene) {
    const float g = std::round(scene * static_cast<float>(kGrid));
    const auto limit = static_cast<float>(kMaxCoordinate);
    return static_cast<std::int32_t>(std::fmax(-limit, std::fmin(limit, g)));
}

// Expects events in step order and pointers numbered 0 to 9 or 15, as neither is checked here:
// steps are subtracted as unsigned numbers and the pointer picks a place in a table.
std::string RoundRecord::Encode() const {
    Writer w;
    w.Bytes().append(kMagic);
    const bool focus = std::any_of(events.begin(), events.end(), [](const Event& e) {
        return e.kind == Kind::KeyDown && (e.key == kFocusOut || e.key == kFocusIn);
    });
    w.Byte(focus ? kVersion : kFirstVersion);
    // Cut to what the one length byte can tell, so a longer build id comes back shortened.
    w.Text(buildId.substr(0, 255));
    w.Fixed(sceneHash, 8);
    w.Fixed(seed, 8);
    w.Byte(chain);
    w.Byte(backNum);
    w.Float(timeLimit);
    w.Fixed(static_cast<std::uint32_t>(claimedScore), 4);
    w.Fixed(steps, 4);
    w.Double(stepSeconds);
    w.Double(startTime);
    w.Fixed(startFrame, 4);
    w.Fixed(screenWidth, 2);
    w.Fixed(screenHeight, 2);
    w.Fixed(static_cast<std::uint32_t>(events.size()), 4);
    // The state that the differences are taken from. Decode starts from the same values and must
    // update them at the same points, or the positions after that would drift apart.
    std::uint32_t lastStep = 0;
    std::uint8_t lastPointer = 0xff;
    std::array<std::int32_t, 2 * (kMaxFingers + 1)> at{};
    for (const Event& e : events) {
        const std::uint32_t delta = e.step - lastStep;
        lastStep = e.step;
        if (IsPointer(e.kind)) {
            const std::size_t slot = PointerSlot(e.pointer);
            const std::int64_t dx = e.x - at[2 * slot];
            const std::int64_t dy = e.y - at[2 * slot + 1];
            at[2 * slot] = e.x;
            at[2 * slot + 1] = e.y;
            // The short form has three bits for the steps and six for each of dx and dy, and no
            // room for a pointer number, so the move must belong to the pointer of the last long
            // pointer event.
            const bool shortMove = e.kind == Kind::Move && e.pointer == lastPointer && delta <= 7 &&
                                   dx >= -32 && dx <= 31 && dy >= -32 && dy <= 31;
            if (shortMove) {
                const auto x6 = static_cast<std::uint32_t>(dx) & 0x3f;
                const auto y6 = static_cast<std::uint32_t>(dy) & 0x3f;
                // For 2 steps, dx -3 and dy 5, x6 is 61 and y6 is 5: the bytes are 0x2f and 0x45.
                // With at most 7 steps the top bit stays clear, which is how Decode knows a short
                // move.
                w.Byte(static_cast<std::uint8_t>((delta << 4) | (x6 >> 2)));
                w.Byte(static_cast<std::uint8_t>(((x6 & 3) << 6) | y6));
                continue;
            }
            lastPointer = e.pointer;
            // The kind's numeric value goes into the byte, so reordering the enumerators would
            // change the format. A release of the mouse gives 0x80 | 0x30 | 0x0f, which is 0xbf.
            w.Byte(static_cast<std::uint8_t>(0x80 | (static_cast<std::uint8_t>(e.kind) << 4) |
                                             (e.pointer & 0x0f)));
            w.Varint(delta);
            // A press may come anywhere on the board, so it carries its position itself. The table
            // was updated above all the same, and the pointer's next move counts from there.
            if (e.kind == Kind::Press || e.kind == Kind::PressTakenByUi) {
                w.Zigzag(e.x);
                w.Zigzag(e.y);
            } else {
                w.Zigzag(dx);
                w.Zigzag(dy);
            }
        } else {
            // A key event leaves the last pointer as it was, so a short move may still follow it.
            w.Byte(static_cast<std::uint8_t>(0x80 | (static_cast<std::uint8_t>(e.kind) << 4)));
            w.Varint(delta);
            w.Varint(e.key);
        }
    }
    if (w.Bytes().size() > kMaxBytes) {
        throw std::length_error("a round record over 64 KiB");
    }
    // Bytes returns a reference, so without the move the whole string would be copied.
    return std::move(w.Bytes());
}

RoundRecordRead RoundRecord::Decode(std::string_view bytes) {
    const auto fail = [](std::string why) { return RoundRecordRead{std::nullopt, std::move(why)}; };
    if (bytes.size() > kMaxBytes) {
        return fail("larger than 65536 bytes");
    }
    if (bytes.size() < kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic) {
        return fail("not a round record");
    }
    Reader r(bytes.substr(kMagic.size()));
    const std::uint8_t version = r.Byte();
    // An absent version byte reads as 0. Testing Ok first lets that case reach the message about a
    // truncated header rather than one about an unknown version.
    if (r.Ok() && (version < kFirstVersion || version > kVersion)) {
        return fail("a record of version " + std::to_string(version) + ", this game reads " +
                    std::to_string(kFirstVersion) + " to " + std::to_string(kVersion));
    }
    RoundRecord rec;
    rec.buildId = r.Text();
    rec.sceneHash = r.Fixed(8);
    rec.seed = r.Fixed(8);
    rec.chain = r.Byte();
    rec.backNum = r.Byte();
    rec.timeLimit = r.Float();
    rec.claimedScore = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.Fixed(4)));
    rec.steps = static_cast<std::uint32_t>(r.Fixed(4));
    rec.stepSeconds = r.Double();
    rec.startTime = r.Double();
    rec.startFrame = static_cast<std::uint32_t>(r.Fixed(4));
    rec.screenWidth = static_cast<std::uint16_t>(r.Fixed(2));
    rec.screenHeight = static_cast<std::uint16_t>(r.Fixed(2));
    const std::uint64_t count = r.Fixed(4);
    if (!r.Ok()) {
        return fail("truncated in its header");
    }
    // Every event takes two bytes at least.
    if (count > (bytes.size() / 2)) {
        return fail("claims " + std::to_string(count) + " events, more than its bytes hold");
    }
    rec.events.reserve(count);
    // Kept in 64 bits so that adding a difference cannot wrap before the total is compared with
    // the round's steps.
    std::uint64_t step = 0;
    std::uint64_t inStep = 0;
    std::uint8_t lastPointer = 0xff;
    std::array<std::int32_t, 2 * (kMaxFingers + 1)> at{};
    std::array<bool, kMaxFingers + 1> down{};
    for (std::uint64_t i = 0; i < count; ++i) {
        Event e;
        const std::uint8_t head = r.Byte();
        std::uint64_t delta = 0;
        std::int64_t dx = 0;
        std::int64_t dy = 0;
        if (!(head & 0x80)) {
            // 0xff stands for no pointer yet; a short move has none of its own to fall back on.
            if (lastPointer == 0xff) {
                return fail("event " + std::to_string(i + 1) + ": a move before any pointer");
            }
            const std::uint8_t second = r.Byte();
            delta = head >> 4;
            const std::uint32_t x6 = ((head & 0x0fu) << 2) | (second >> 6);
            const std::uint32_t y6 = second & 0x3fu;
            // Bit 0x20 is the sign of the six-bit number, so 61 becomes -3 and 31 stays 31.
            dx = static_cast<std::int64_t>(x6 & 0x20 ? static_cast<std::int32_t>(x6) - 64
                                                     : static_cast<std::int32_t>(x6));
            dy = static_cast<std::int64_t>(y6 & 0x20 ? static_cast<std::int32_t>(y6) - 64
                                                     : static_cast<std::int32_t>(y6));
            e.kind = Kind::Move;
            e.pointer = lastPointer;
        } else {
            const auto kind = static_cast<std::uint8_t>((head >> 4) & 0x07);
            // Three bits can hold 0 to 7, but KeyUp is 5, so 6 and 7 are refused before the cast
            // to Kind.
            if (kind > static_cast<std::uint8_t>(Kind::KeyUp)) {
                return fail("event " + std::to_string(i + 1) + ": unknown kind " +
                            std::to_string(kind));
            }
            e.kind = static_cast<Kind>(kind);
            e.pointer = head & 0x0f;
            delta = r.Varint();
            if (IsPointer(e.kind)) {
                // Must come before PointerSlot is used: 10 would share the mouse's place and 11 to
                // 14 would index past the tables.
                if (e.pointer >= kMaxFingers && e.pointer != kMouse) {
                    return fail("event " + std::to_string(i + 1) + ": pointer " +
                                std::to_string(e.pointer) + " is out of range");
                }
                lastPointer = e.pointer;
                dx = r.Zigzag();
                dy = r.Zigzag();
            } else {
                e.pointer = 0;
                const std::uint64_t key = r.Varint();
                const bool focus = key == kFocusOut || key == kFocusIn;
                // Compared while still 64 bits wide, so a huge code cannot be narrowed into a
                // known one further down.
                if (key != kEscape && !(focus && version >= 2)) {
                    return fail("event " + std::to_string(i + 1) + ": unknown key " +
                                std::to_string(key));
                }
                if (focus && e.kind != Kind::KeyDown) {
                    return fail("event " + std::to_string(i + 1) + ": a focus change let go");
                }
                e.key = static_cast<std::uint32_t>(key);
            }
        }
        if (!r.Ok()) {
            return fail("truncated at event " + std::to_string(i + 1));
        }
        if (delta > rec.steps) {
            return fail("event " + std::to_string(i + 1) + " comes more than the round's " +
                        std::to_string(rec.steps) + " steps after the one before");
        }
        step += delta;
        // A difference of 0 keeps the event in the step before it; any other starts the count
        // again at 1.
        inStep = delta == 0 ? inStep + 1 : 1;
        // Steps count from 1, so a first event with a difference of 0 is refused here.
        if (step > rec.steps || step == 0) {
            return fail("event " + std::to_string(i + 1) + " comes at step " +
                        std::to_string(step) + ", outside the round's " +
                        std::to_string(rec.steps) + " steps");
        }
        if (inStep > static_cast<std::uint64_t>(kMaxEventsPerStep)) {
            return fail("more than " + std::to_string(kMaxEventsPerStep) +
                        " events in step " + std::to_string(step));
        }
        e.step = static_cast<std::uint32_t>(step);
        if (IsPointer(e.kind)) {
            const std::size_t slot = PointerSlot(e.pointer);
            const bool press = e.kind == Kind::Press || e.kind == Kind::PressTakenByUi;
            // No change between two points on the board is larger than this,
            // and no sum below can overflow once it is checked.
            const auto far = [](std::int64_t d) {
                return d < -2 * kMaxCoordinate || d > 2 * kMaxCoordinate;
            };
            if (far(dx) || far(dy)) {
                return fail("event " + std::to_string(i + 1) + ": a position far outside the board");
            }
            // For a press the two numbers just read are the position itself; for other pointer
            // events they are added to the last one.
            const std::int64_t x = press ? dx : at[2 * slot] + dx;
            const std::int64_t y = press ? dy : at[2 * slot + 1] + dy;
            if (x < -kMaxCoordinate || x > kMaxCoordinate || y < -kMaxCoordinate ||
                y > kMaxCoordinate) {
                return fail("event " + std::to_string(i + 1) + ": a position far outside the board");
            }
            const bool mouse = e.pointer == kMouse;
            // A finger must be pressed, then moved or released while down. The mouse is exempt
            // from both tests, since it can move with no button held.
            if (press && down[slot] && !mouse) {
                return fail("event " + std::to_string(i + 1) + ": finger " +
                            std::to_string(e.pointer) + " pressed while down");
            }
            if (!press && !down[slot] && !mouse) {
                return fail("event " + std::to_string(i + 1) + ": finger " +
                            std::to_string(e.pointer) + " moves while not down");
            }
            // A press sets the flag, a release clears it and a move leaves it as it was.
            down[slot] = e.kind != Kind::Release && (press || down[slot]);
            e.x = static_cast<std::int32_t>(x);
            e.y = static_cast<std::int32_t>(y);
            at[2 * slot] = e.x;
            at[2 * slot + 1] = e.y;
        }
        rec.events.push_back(e);
    }
    if (!r.AtEnd()) {
        return fail("bytes after its last event");
    }
    // Written as a negated range so that a NaN, for which each comparison is false, is refused
    // too; the two checks below do the same.
    if (!(rec.timeLimit > 0.0f && rec.timeLimit <= 3600.0f)) {
        return fail("a time limit of " + std::to_string(rec.timeLimit) + " s");
    }
    if (!(rec.stepSeconds >= 1e-4 && rec.stepSeconds <= 1.0)) {
        return fail("a step of " + std::to_string(rec.stepSeconds) + " s");
    }
    if (!(rec.startTime >= 0.0 && rec.startTime < 1e9)) {
        return fail("a start time no game reaches");
    }
    // The bound is 7200 seconds, twice the longest time limit: at 1/60 s a step that is 432000
    // steps.
    if (static_cast<double>(rec.steps) * rec.stepSeconds > 2.0 * 3600.0) {
        return fail("more steps than a round of the longest time limit takes");
    }
    return RoundRecordRead{std::move(rec), ""};
}

} // namespace tileback::protocol
