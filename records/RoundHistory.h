#pragma once

#include "records/HistoryLines.h"

#include <cstddef>
#include <optional>
#include <string>

namespace platform {
class Engine;
}

namespace tileback {

// Every round played on this device: an append-only file of JSON Lines in
// the data directory, DIR/history.jsonl (HistoryLines has the format), apart
// from the data file. Each round is one line, appended and flushed to disk
// as the round ends; a crash in the middle of that write leaves a torn last
// line, which the next start drops (saying so once). A file that is not a
// history (not UTF-8, a line that does not read, a directory, too large) is
// set aside as `history.jsonl.unreadable` (then `.1`, ...), never deleted,
// and the game goes on with an empty history, saying so once. The history
// holds at most kMaxRounds rounds: past that, the oldest are folded into
// daily summaries, kFoldedAtOnce at a time so that the file is rewritten
// rarely. In a browser the file lives in the page's IndexedDB-backed data
// directory like the data file.
//
// Read once, at first use, then kept in memory: each engine has its own
// (Of). A failed write says why in one line and keeps the round in memory,
// so the run still shows it. Main thread only.
class RoundHistory {
public:
    static constexpr std::size_t kMaxRounds = 100'000;
    static constexpr std::size_t kFoldedAtOnce = 1'000;
    static constexpr std::size_t kMaxFileBytes = 64 * 1024 * 1024;
    static constexpr const char* kFileName = "history.jsonl";
    static constexpr const char* kUnreadableSuffix = ".unreadable";

    // The history in `path`, read at first use; an empty path keeps it in
    // memory only. `maxRounds` and `foldedAtOnce` are the bound's (tests
    // choose small ones).
    explicit RoundHistory(std::string path, std::size_t maxRounds = kMaxRounds,
                          std::size_t foldedAtOnce = kFoldedAtOnce);

    // The engine's history, in its data directory (LocalStorage::Of).
    static RoundHistory& Of(platform::Engine& engine);

    // Everything kept, read from the file at the first call.
    const HistoryContent& Content();
    // The round added last in this run, if any: the one a result screen shows.
    const HistoryRound* LastAdded() const { return lastAdded_ ? &*lastAdded_ : nullptr; }

    // Keeps a finished round: appended to the file and flushed.
    void Add(const HistoryRound& round);
    // Marks the newest round that is the same round as `round` as registered
    // with the online ranking, in memory and with a line in the file;
    // `verified` when the ranking replayed its record and kept its score.
    void MarkRegistered(const HistoryRound& round, bool verified = false);

    // What a merge did.
    struct Merged {
        std::size_t added = 0;
        std::size_t present = 0;
        // Why the file could not be written; then nothing changed.
        std::optional<std::string> failure;
    };
    // Adds the rounds and summaries of `incoming` that are not here yet
    // (the same time, settings and score; a summary of the same day and
    // setting), rounds in time order, and rewrites the file whole.
    Merged Merge(const HistoryContent& incoming);

    const std::string& Path() const { return path_; }

private:
    void Load();
    // Folds the oldest rounds into summaries when there are too many;
    // returns whether any were folded.
    bool Fold();
    std::optional<std::string> Rewrite(const HistoryContent& content);
    // The history's folder, made if it is missing (a data directory's
    // first round): why it cannot be, or nothing.
    std::optional<std::string> MakeDirectory();
    // Appends `line`, making the folder first.
    std::optional<std::string> AppendLine(const std::string& line);

    std::string path_;
    std::size_t maxRounds_;
    std::size_t foldedAtOnce_;
    bool loaded_ = false;
    // A line end must go before the next line.
    bool needsLineEnd_ = false;
    HistoryContent content_;
    std::optional<HistoryRound> lastAdded_;
};

} // namespace tileback
