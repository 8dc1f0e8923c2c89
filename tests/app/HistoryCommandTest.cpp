// tileback --export and --import on the built executable: a round trip adds
// nothing the second time, and a file that cannot be taken is refused with
// one line and exit 2, leaving the history as it was.
#include "records/HistoryTransfer.h"
#include "records/RoundHistory.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace tileback {
namespace {

using platform::testing::FileBytes;
using platform::testing::PutFile;
using platform::testing::TempDirectory;
namespace fs = std::filesystem;

// Runs the game as a child process and judges it by its exit code, its printed text and the bytes
// of the history file. Seed writes a known history through RoundHistory, RunGame starts the
// executable on that directory, and the tests then read the files back. Data passes between the
// two processes only through files, so byte comparisons before and after a run show whether it
// changed anything.
const std::string kExe = TILEBACK_BINARY_DIR "/tileback";

// The exit code stays -1 unless the command really ran to a normal end, and no test here expects
// -1.
struct Outcome {
    int exitCode = -1;
    std::string output;
};

Outcome RunGame(const std::string& args) {
    Outcome out;
    // The shell splits the arguments at spaces, so paths in them must hold none. `timeout` ends a
    // hung game after 60 seconds, and 2>&1 puts error lines into the same output that the tests
    // count.
    FILE* pipe = popen(("timeout 60 " + kExe + " " + args + " 2>&1").c_str(), "r");
    if (!pipe) {
        return out;
    }
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    // The pipe is read to its end before pclose, since a child with much to print would otherwise
    // be cut off. Appending by count keeps zero bytes too.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        out.output.append(buffer.data(), n);
    }
    const int status = pclose(pipe);
    // WEXITSTATUS has a meaning only after a normal exit, so any other ending becomes -1.
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

constexpr std::int64_t kMay1 = 1714521600;

void Seed(const fs::path& dir) {
    RoundHistory history((dir / RoundHistory::kFileName).string(), 3, 1);
    // The rounds lie 25 hours apart and differ in their fields: chains 4, 5, 6, 4, scores 0, 100,
    // 200, 300, and only the third is registered. Mixed-up rounds or columns would therefore show
    // in a comparison.
    for (int i = 0; i < 4; ++i) {
        history.Add(HistoryRound{.when = kMay1 + i * 90000, .chain = 4 + i % 3, .backNum = 2,
                                 .score = 100 * i, .accepted = 10 + i, .wrong = i, .hints = 1,
                                 .paths = 3, .clean = 2, .registered = i == 2});
    }
}

TEST(HistoryCommand, AnExportImportedTwiceAddsNothingTheSecondTime) {
    TempDirectory from("tileback-export"), to("tileback-import");
    Seed(from.Path());
    // The file's extension chooses the format, so one history is exported both ways.
    for (const char* name : {"h.json", "h.csv"}) {
        SCOPED_TRACE(name);
        const Outcome out = RunGame("--data-dir " + from.Path().string() + " --export " + (from / name));
        EXPECT_EQ(out.exitCode, 0) << out.output;
        EXPECT_EQ(std::count(out.output.begin(), out.output.end(), '\n'), 1) << out.output;
    }
    EXPECT_TRUE(FileBytes(from / "h.csv").starts_with(std::string(HistoryTransfer::kCsvHeader) + "\n"));

    const std::string history = (to.Path() / RoundHistory::kFileName).string();
    const Outcome first = RunGame("--data-dir " + to.Path().string() + " --import " + (from / "h.json"));
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("imported 4 rounds"), std::string::npos) << first.output;
    // These bytes, taken after the first import, are what both repeats must leave behind. The CSV
    // repeat also shows that a round first taken from JSON is recognised in the other format.
    const std::string after = FileBytes(history);
    for (const char* name : {"h.json", "h.csv"}) {
        SCOPED_TRACE(name);
        const Outcome again = RunGame("--data-dir " + to.Path().string() + " --import " + (from / name));
        EXPECT_EQ(again.exitCode, 0) << again.output;
        EXPECT_NE(again.output.find("imported 0 rounds"), std::string::npos) << again.output;
        EXPECT_EQ(FileBytes(history), after);
    }
    RoundHistory mine(history);
    RoundHistory theirs((from.Path() / RoundHistory::kFileName).string());
    // The loop below uses one index for both lists, so their sizes must agree first.
    ASSERT_EQ(mine.Content().rounds.size(), theirs.Content().rounds.size());
    ASSERT_EQ(mine.Content().days.size(), 1u);
    for (std::size_t i = 0; i < mine.Content().rounds.size(); ++i) {
        const HistoryRound& a = mine.Content().rounds[i];
        const HistoryRound& b = theirs.Content().rounds[i];
        EXPECT_TRUE(a.SameRound(b));
        EXPECT_EQ(a.accepted, b.accepted);
        EXPECT_EQ(a.registered, b.registered);
    }
}

TEST(HistoryCommand, RefusesAFileItCannotTakeAndChangesNothing) {
    const std::string header = std::string(HistoryTransfer::kCsvHeader) + "\n";
    // A row that is good by itself. Placed before a bad one, it would change the history if rows
    // were stored as they were read, and the byte comparison would catch that.
    const std::string row = "2024-05-01T12:00:00Z,5,3,120,40,2,1,7,6,false,false\n";
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"wrong CSV columns", "when,chain,score\n2024-05-01T12:00:00Z,5,120\n", "CSV columns"},
        {"a row from the future", header + row + "2099-01-01T00:00:00Z,5,3,1,1,0,0,1,1,false,false\n",
         "from the future"},
        {"a bad row", header + row + "2024-05-01T12:00:00Z,5,3,-4,1,0,0,1,1,false,false\n", "line 3"},
        {"not UTF-8", header + "\xff\n", "UTF-8"},
        {"another JSON", "{\"format\":\"other\"}", "tileback-history"},
    };
    TempDirectory dir("tileback-refuse");
    Seed(dir.Path());
    const std::string history = (dir.Path() / RoundHistory::kFileName).string();
    const std::string before = FileBytes(history);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case uses the same .csv name, even the JSON one, whose refusal must still speak of
        // the JSON format. The content therefore decides how an import is read.
        PutFile(dir / "in.csv", c.bytes);
        const Outcome out = RunGame("--data-dir " + dir.Path().string() + " --import " + (dir / "in.csv"));
        EXPECT_EQ(out.exitCode, 2) << out.output;
        EXPECT_EQ(std::count(out.output.begin(), out.output.end(), '\n'), 1) << out.output;
        EXPECT_NE(out.output.find(c.says), std::string::npos) << out.output;
        EXPECT_EQ(FileBytes(history), before);
    }
    // 100 MB, made sparse so that the test writes nothing much.
    PutFile(dir / "huge.csv", header);
    fs::resize_file(dir / "huge.csv", 100'000'000);
    const Outcome huge = RunGame("--data-dir " + dir.Path().string() + " --import " + (dir / "huge.csv"));
    EXPECT_EQ(huge.exitCode, 2) << huge.output;
    EXPECT_NE(huge.output.find("larger than"), std::string::npos) << huge.output;
    const Outcome missing = RunGame("--data-dir " + dir.Path().string() + " --import " + (dir / "none"));
    EXPECT_EQ(missing.exitCode, 2) << missing.output;
    // An export has no format for .txt, and the refusal must not leave an empty file behind.
    const Outcome badName = RunGame("--data-dir " + dir.Path().string() + " --export " + (dir / "h.txt"));
    EXPECT_EQ(badName.exitCode, 2) << badName.output;
    EXPECT_FALSE(fs::exists(dir / "h.txt"));
    // Covers the three runs after the loop, which do not compare the history themselves.
    EXPECT_EQ(FileBytes(history), before);
}

} // namespace
} // namespace tileback
