/*
 * Moves round history between the run's data directory and a file named on the command line, one
 * function for each direction. Export settles the format from the file name before it opens the
 * history, builds the whole text in memory and writes it with a single call. Import goes the other
 * way round: it reads and parses the file first and opens the history only when that gave content,
 * so a file that fails to parse never reaches the stored rounds.
 */
#include "app/HistoryCommand.h"

#include "platform/files/WholeFile.h"
#include "protocol/DataDirectory.h"
#include "records/HistoryTransfer.h"
#include "records/RoundHistory.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace tileback {
namespace {

// The history of the run's data directory, or null (having said why).
std::unique_ptr<RoundHistory> OpenHistory(const Options& options, const std::string& what) {
    std::string why;
    const std::string dir = protocol::DataDirectory::Resolve(options.dataDir, &why);
    if (dir.empty()) {
        std::cerr << "tileback: " << what << ": no data directory: " << why << "\n";
        return nullptr;
    }
    return std::make_unique<RoundHistory>(dir + "/" + RoundHistory::kFileName);
}

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string Rounds(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " round" : " rounds");
}

} // namespace

int ExportHistory(const Options& options) {
    const std::string& file = *options.exportFile;
    const std::string what = "--export " + file;
    // The match is case-sensitive: "rounds.CSV" fits neither ending and is turned down before the
    // history is opened.
    const bool csv = file.ends_with(".csv");
    if (!csv && !file.ends_with(".json")) {
        std::cerr << "tileback: " << what << ": the file's name must end in .csv or .json\n";
        return 2;
    }
    auto history = OpenHistory(options, what);
    if (!history) {
        return 2;
    }
    const HistoryContent& content = history->Content();
    const std::string text = csv ? HistoryTransfer::Csv(content) : HistoryTransfer::Json(content);
    if (auto failure = platform::WholeFile::Replace(file, text, 0644)) {
        std::cerr << "tileback: " << what << ": " << *failure << "\n";
        return 2;
    }
    std::cout << "tileback: exported " << Rounds(content.rounds.size());
    // With 12 rounds and 3 days, the line reads "exported 12 rounds and 3 daily summaries to
    // h.json", or "exported 12 rounds (CSV leaves out the 3 daily summaries of older rounds) to
    // h.csv".
    if (!content.days.empty()) {
        std::cout << (csv ? " (CSV leaves out the " : " and ") << content.days.size()
                  << (csv ? " daily summaries of older rounds)" : " daily summaries");
    }
    std::cout << " to " << file << "\n";
    return 0;
}

int ImportHistory(const Options& options) {
    const std::string& file = *options.importFile;
    const std::string what = "--import " + file;
    // The message promises that nothing changed, so use this only on paths that leave the stored
    // history as it was.
    auto refuse = [&](const std::string& why) {
        std::cerr << "tileback: " << what << ": refused, nothing changed: " << why << "\n";
        return 2;
    };
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // On an error file_size gives the largest possible value, so without the test of `ec` a
    // missing file would be called too large. Such a file goes on to Read, whose status tells the
    // real reason.
    if (!ec && size > HistoryTransfer::kMaxImportBytes) {
        return refuse("it is larger than " +
                      std::to_string(HistoryTransfer::kMaxImportBytes / (1024 * 1024)) + " MiB");
    }
    const platform::FileContent bytes =
        platform::WholeFile::Read(file, HistoryTransfer::kMaxImportBytes);
    if (bytes.status != platform::FileContent::Status::Read) {
        return refuse(bytes.status == platform::FileContent::Status::Missing ? "no such file"
                                                                              : bytes.reason);
    }
    const HistoryTransfer::Read read = HistoryTransfer::Parse(bytes.bytes, Now());
    if (!read.content) {
        return refuse(read.refusal);
    }
    auto history = OpenHistory(options, what);
    // OpenHistory has already printed its reason; calling refuse here would print a second line.
    if (!history) {
        return 2;
    }
    const RoundHistory::Merged merged = history->Merge(*read.content);
    if (merged.failure) {
        return refuse("cannot write " + history->Path() + ": " + *merged.failure);
    }
    std::cout << "tileback: imported " << Rounds(merged.added) << " from " << file << " ("
              << merged.present << " already there)\n";
    return 0;
}

} // namespace tileback
