/*
 * Holds the rounds in memory as the working copy and mirrors each change to a file while path_ is
 * not empty. Content, Add, MarkRegistered and Merge call Load first, which reads the file a single
 * time and clears path_ when a damaged file can be neither moved nor cut, so that later changes
 * stay in memory. Single rounds and marks go out through AppendLine, while folding and merging
 * change earlier content and go through Rewrite. needsLineEnd_ links the two: it records that the
 * file's last line lacks its line end, and a successful append or rewrite clears it.
 */
#include "records/RoundHistory.h"

#include "platform/files/WholeFile.h"
#include "platform/scene/Engine.h"
#include "records/LocalStorage.h"
#include "records/UtcTime.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace tileback {
namespace {

// Used by Add and MarkRegistered, where a failed write does not undo the change in memory.
void SayNotKept(const std::string& path, const std::string& why) {
    std::cerr << "tileback: cannot write " << path << ": " << why
              << "; the round is kept for this run only\n";
}

// Adds a round to its day's summary.
void FoldInto(HistoryDay& d, const HistoryRound& r) {
    // Only totals and the best score survive, so a folded round cannot be taken out again. Scores
    // of 300 and 500 add 2 to rounds and 800 to scoreSum, and leave best at 500 or more.
    d.rounds += 1;
    d.best = std::max(d.best, r.score);
    d.scoreSum += r.score;
    d.accepted += r.accepted;
    d.wrong += r.wrong;
    d.hints += r.hints;
    d.paths += r.paths;
    d.clean += r.clean;
}

using DayKey = std::tuple<std::int64_t, int, int>;

// Serves as both the identity of a summary and its sort order: one per day, chain and backNum.
DayKey KeyOf(const HistoryDay& d) {
    return {d.day, d.chain, d.backNum};
}

} // namespace

// Both bounds are forced into range, as Fold subtracts 1 from each: maxRounds becomes at least 1
// and foldedAtOnce lies between 1 and that.
RoundHistory::RoundHistory(std::string path, std::size_t maxRounds, std::size_t foldedAtOnce)
    : path_(std::move(path)), maxRounds_(std::max<std::size_t>(1, maxRounds)),
      foldedAtOnce_(std::clamp<std::size_t>(foldedAtOnce, 1, std::max<std::size_t>(1, maxRounds))) {}

RoundHistory& RoundHistory::Of(platform::Engine& engine) {
    if (RoundHistory* history = engine.services.Find<RoundHistory>()) {
        return *history;
    }
    // Without a data directory the path stays empty, which means memory only.
    const std::string dir = LocalStorage::Of(engine).DataDirectory();
    return engine.services.Set<RoundHistory>(dir.empty() ? "" : dir + "/" + kFileName);
}

const HistoryContent& RoundHistory::Content() {
    Load();
    return content_;
}

void RoundHistory::Load() {
    if (loaded_) {
        return;
    }
    // Set before the reading, so that a failed read is not tried again; a second Load would also
    // replace content_ and lose rounds added since.
    loaded_ = true;
    if (path_.empty()) {
        return;
    }
    const platform::FileContent file = platform::WholeFile::Read(path_, kMaxFileBytes);
    if (file.status == platform::FileContent::Status::Missing) {
        return;
    }
    HistoryRead read;
    if (file.status == platform::FileContent::Status::Unreadable) {
        read.fault = file.reason;
    } else {
        read = HistoryLines::Parse(file.bytes);
    }
    if (!read.fault.empty()) {
        std::string movedTo;
        if (auto failure = platform::WholeFile::MoveAside(path_, kUnreadableSuffix, movedTo)) {
            std::cerr << "tileback: cannot read the round history " << path_ << ": " << read.fault
                      << "; it cannot be set aside either (" << *failure
                      << "), so this run keeps its rounds in memory only\n";
            // With the path cleared, no later append or rewrite can touch the file that could not
            // be moved.
            path_.clear();
        } else {
            std::cerr << "tileback: cannot read the round history " << path_ << ": " << read.fault
                      << "; it is kept as " << movedTo << " and a new history begins\n";
        }
        return;
    }
    content_ = std::move(read.content);
    if (read.tornTail) {
        // The torn bytes must go before anything is appended, or the next round would join the
        // broken line. A file of 1000 bytes with 940 whole ones is cut to 940, and 60 are
        // reported.
        const std::size_t dropped = file.bytes.size() - read.wholeBytes;
        if (auto failure = platform::WholeFile::Truncate(path_, read.wholeBytes)) {
            std::cerr << "tileback: the round history " << path_ << " ends in a torn line of "
                      << dropped << " bytes, which cannot be cut off (" << *failure
                      << "); this run keeps its rounds in memory only\n";
            // The rounds already moved into content_ remain usable; only writing stops.
            path_.clear();
            return;
        }
        std::cerr << "tileback: the round history " << path_ << " ended in a torn line of "
                  << dropped << " bytes (a round cut short by a crash); it was dropped\n";
    }
    needsLineEnd_ = read.unterminatedTail;
}

void RoundHistory::Add(const HistoryRound& round) {
    Load();
    content_.rounds.push_back(round);
    // A copy, because Fold may reorder or erase the entries of content_.rounds, and LastAdded
    // hands out a pointer.
    lastAdded_ = round;
    // A fold has changed older content, so the file is written whole. That text already includes
    // the new round, which must not be appended as well.
    if (Fold()) {
        if (!path_.empty()) {
            if (auto failure = Rewrite(content_)) {
                SayNotKept(path_, *failure);
            }
        }
        return;
    }
    if (path_.empty()) {
        return;
    }
    std::string line = HistoryLines::Line(round);
    // Ends the file's unfinished last line first. The flag is cleared only after a successful
    // append, so a failed one leaves it for the next try.
    if (needsLineEnd_) {
        line.insert(line.begin(), '\n');
    }
    if (auto failure = AppendLine(line)) {
        SayNotKept(path_, *failure);
        return;
    }
    needsLineEnd_ = false;
}

void RoundHistory::MarkRegistered(const HistoryRound& round, bool verified) {
    Load();
    // Searches from the back to meet the latest entry first. A round already folded into a summary
    // is not found, and nothing happens.
    for (auto it = content_.rounds.rbegin(); it != content_.rounds.rend(); ++it) {
        if (it->SameRound(round)) {
            // Nothing new to record, so no line is written. A registered but unverified round
            // still goes on when verified is true; verified never turns back to false.
            if (it->registered && (it->verified || !verified)) {
                return;
            }
            it->registered = true;
            it->verified = it->verified || verified;
            // lastAdded_ is a separate copy and has to be given the same marks.
            if (lastAdded_ && lastAdded_->SameRound(round)) {
                lastAdded_->registered = true;
                lastAdded_->verified = it->verified;
            }
            if (!path_.empty()) {
                std::string line = HistoryLines::RegisteredLine(*it);
                if (needsLineEnd_) {
                    line.insert(line.begin(), '\n');
                }
                if (auto failure = AppendLine(line)) {
                    SayNotKept(path_, *failure);
                } else {
                    needsLineEnd_ = false;
                }
            }
            return;
        }
    }
}

bool RoundHistory::Fold() {
    std::vector<HistoryRound>& rounds = content_.rounds;
    if (rounds.size() <= maxRounds_) {
        return false;
    }
    // Folding goes below the limit to leave room. With the defaults, keep is 100000 - 999 = 99001,
    // so 100001 rounds fold 1000 at once and the next fold comes 1000 rounds later. The inner min
    // leaves at least one round.
    const std::size_t keep = maxRounds_ - std::min(maxRounds_ - 1, foldedAtOnce_ - 1);
    const std::size_t fold = rounds.size() - std::min(rounds.size(), keep);
    // The oldest by time; rounds of equal time keep their order.
    std::stable_sort(rounds.begin(), rounds.end(),
                     [](const HistoryRound& a, const HistoryRound& b) { return a.when < b.when; });
    // Maps each key to a position in content_.days. Positions stay right when push_back
    // reallocates, which pointers would not; the summaries are therefore sorted only after the
    // loop.
    std::map<DayKey, std::size_t> index;
    for (std::size_t i = 0; i < content_.days.size(); ++i) {
        index.emplace(KeyOf(content_.days[i]), i);
    }
    for (std::size_t i = 0; i < fold; ++i) {
        const HistoryRound& r = rounds[i];
        const DayKey key{UtcTime::Day(r.when), r.chain, r.backNum};
        // A new key gets the current size as its position, which is where the push_back below puts
        // its summary.
        auto [it, made] = index.emplace(key, content_.days.size());
        if (made) {
            HistoryDay d;
            d.day = std::get<0>(key);
            d.chain = r.chain;
            d.backNum = r.backNum;
            content_.days.push_back(d);
        }
        FoldInto(content_.days[it->second], r);
    }
    rounds.erase(rounds.begin(), rounds.begin() + static_cast<std::ptrdiff_t>(fold));
    std::sort(content_.days.begin(), content_.days.end(),
              [](const HistoryDay& a, const HistoryDay& b) { return KeyOf(a) < KeyOf(b); });
    return true;
}

std::optional<std::string> RoundHistory::MakeDirectory() {
    // Takes all before the last slash: "DIR/history.jsonl" gives "DIR".
    return platform::WholeFile::CreateDirectories(path_.substr(0, path_.rfind('/')));
}

std::optional<std::string> RoundHistory::AppendLine(const std::string& line) {
    if (auto failure = MakeDirectory()) {
        return failure;
    }
    return platform::WholeFile::Append(path_, line);
}

std::optional<std::string> RoundHistory::Rewrite(const HistoryContent& content) {
    if (path_.empty()) {
        // No path counts as success, so that Merge also works on a history in memory.
        return std::nullopt;
    }
    if (auto failure = MakeDirectory()) {
        return failure;
    }
    if (auto failure = platform::WholeFile::Replace(path_, HistoryLines::Text(content))) {
        return failure;
    }
    needsLineEnd_ = false;
    return std::nullopt;
}

RoundHistory::Merged RoundHistory::Merge(const HistoryContent& incoming) {
    Load();
    Merged merged;
    // The merge is built on a copy, so content_ stays untouched until the swap.
    HistoryContent next = content_;
    using RoundKey = std::tuple<std::int64_t, int, int, int>;
    std::set<RoundKey> have;
    for (const HistoryRound& r : next.rounds) {
        have.emplace(r.when, r.chain, r.backNum, r.score);
    }
    for (const HistoryRound& r : incoming.rounds) {
        // Each round taken enters the set too, so a duplicate within incoming is counted as
        // present, not added twice.
        if (have.emplace(r.when, r.chain, r.backNum, r.score).second) {
            next.rounds.push_back(r);
            ++merged.added;
        } else {
            ++merged.present;
        }
    }
    std::set<DayKey> days;
    for (const HistoryDay& d : next.days) {
        days.insert(KeyOf(d));
    }
    for (const HistoryDay& d : incoming.days) {
        // A summary whose key is already here is left alone, not summed: merging the same history
        // twice would otherwise double its totals.
        if (days.insert(KeyOf(d)).second) {
            next.days.push_back(d);
            ++merged.added;
        } else {
            ++merged.present;
        }
    }
    // Nothing to add leaves both the order in memory and the file as they are.
    if (merged.added == 0) {
        return merged;
    }
    std::stable_sort(next.rounds.begin(), next.rounds.end(),
                     [](const HistoryRound& a, const HistoryRound& b) { return a.when < b.when; });
    std::sort(next.days.begin(), next.days.end(),
              [](const HistoryDay& a, const HistoryDay& b) { return KeyOf(a) < KeyOf(b); });
    // From here next holds the old content, which the second swap restores if the rewrite fails.
    std::swap(content_, next);
    while (Fold()) {
    }
    if (auto failure = Rewrite(content_)) {
        std::swap(content_, next);
        merged.failure = failure;
        merged.added = 0;
    }
    return merged;
}

} // namespace tileback
