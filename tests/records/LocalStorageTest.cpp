// SPDX-License-Identifier: MIT
#include "records/LocalStorage.h"

#include "platform/scene/Engine.h"
#include "records/LocalData.h"
#include "support/ChildProcess.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace tileback {
namespace {

namespace fs = std::filesystem;
using JsonModel::PlayerInfo;
using platform::testing::FileBytes;
using platform::testing::PutFile;

const std::string kMark = "\xEF\xBB\xBF";

// Both arguments are pasted in as JSON, so a string score must bring its own quotes:
// Stored(R"("7")") gives {"bestScore":"7","playerInfo":null} after the mark, while Stored("null")
// gives a null score.
std::string Stored(const std::string& best, const std::string& player = "null") {
    return kMark + R"({"bestScore":)" + best + R"(,"playerInfo":)" + player + "}";
}

// Sorted because directory iteration has no defined order, and the tests compare the result with
// fixed lists.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Counts newline characters, so a message without its final newline would count as no line.
long Lines(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
}

class LocalStorageTest : public ::testing::Test {
protected:
    LocalStorageTest() { LocalStorage::SetDataDirectory(engine_, DataDir()); }

    std::string DataDir() const { return root_ / "data-dir"; }
    std::string StorageDir() const { return DataDir() + "/storage"; }
    std::string DataPath() const { return StorageDir() + "/data"; }

    platform::Engine engine_;
    platform::testing::TempDirectory root_{"tileback-localstorage"};
};

// A data file the game cannot read is played as nothing stored, told once on
// stderr, and kept byte for byte beside the new file at the next write; one it
// can read is used, whatever its best score says.
TEST_F(LocalStorageTest, ABadFileIsReadAsNothingToldOnceAndKeptAtTheNextWrite) {
    const std::string kNotAScore = "bestScore: expected decimal digits from 0 to 2147483647";
    const std::string identity = R"({"name":"Ann","id":"p-1"})";
    std::string deep(30000, '[');
    deep += std::string(30000, ']');
    struct Case {
        std::string name;
        std::string bytes;
        // The reason on the stderr line; empty for a file that reads.
        std::string reason;
        std::string best = "0";
        std::optional<PlayerInfo> player = std::nullopt;
        // What the result screen makes of the best score.
        int parsed = 0;
    };
    const std::vector<Case> cases = {
        {"empty", "", "it is not JSON (fault at byte 1)"},
        {"mark alone", kMark, "it is not JSON (fault at byte 1)"},
        {"truncated", Stored(R"("120")", identity).substr(0, 40),
         "it is not JSON (fault at byte 38)"},
        {"binary", std::string("\x00\x9C\xFF\x10\xC3(", 6), "it is not UTF-8 text"},
        {"latin-1 name", kMark + "{\"playerInfo\":{\"name\":\"Jos\xE9\"}}", "it is not UTF-8 text"},
        {"lone surrogate", R"({"playerInfo":{"name":"\uD800"}})",
         "it is not JSON (fault at byte 30)"},
        {"number score", kMark + R"({"bestScore":120})",
         "bestScore: expected a string, got number"},
        {"text identity", R"({"playerInfo":"Ann"})", "playerInfo: expected an object, got string"},
        {"numeric id", R"({"playerInfo":{"id":5}})",
         "playerInfo.id: expected a string, got number"},
        {"array", "[1,2]", "it holds a JSON array, not an object"},
        {"deep nesting", deep, "it holds a JSON array, not an object"},
        {"unclosed nesting", std::string(LocalStorage::kMaxFileBytes, '['),
         "it is not JSON (fault at byte 65537)"},
        {"word score", Stored(R"("abc")", identity), kNotAScore},
        {"huge number score", Stored(R"("99999999999")"), kNotAScore},
        {"spaced score", Stored(R"(" 9000")", identity), kNotAScore},
        {"signed score", Stored(R"("-5")", identity), kNotAScore},
        {"empty score", Stored(R"("")", identity), kNotAScore},
        {"key twice", kMark + R"({"bestScore":"9","bestScore":"1"})",
         R"(it holds the key "bestScore" twice in one object)"},
        {"inner key twice", Stored(R"("9")", R"({"id":"a","name":"A","id":"b"})"),
         R"(it holds the key "id" twice in one object)"},
        {"largest score", Stored(R"("2147483647")"), "", "2147483647", std::nullopt, 2147483647},
        {"json null", "null", ""},
        {"no mark", R"({"bestScore":"42"})", "", "42", std::nullopt, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(StorageDir());
        PutFile(DataPath(), c.bytes);

        ::testing::internal::CaptureStderr();
        std::string best = LocalData::BestScore(engine_);
        std::optional<PlayerInfo> player = LocalData::PlayerInfo(engine_);
        LocalData::BestScore(engine_);
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(best, c.best);
        EXPECT_EQ(LocalData::ParseBestScore(best), c.parsed);
        EXPECT_EQ(player, c.player);
        if (c.reason.empty()) {
            EXPECT_EQ(told, "");
        } else {
            EXPECT_EQ(Lines(told), 1) << told;
            EXPECT_EQ(told, "tileback: cannot read " + DataPath() + ": " + c.reason +
                                "; it counts as nothing stored and the next save keeps it as " +
                                DataPath() + ".unreadable\n");
        }

        // A score above every readable one here, so that the write is made.
        ::testing::internal::CaptureStderr();
        LocalData::RaiseBestScore(engine_, "2147483647");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "told already";
        EXPECT_EQ(LocalData::BestScore(engine_), "2147483647");
        EXPECT_EQ(LocalData::PlayerInfo(engine_), c.player);
        if (c.reason.empty()) {
            EXPECT_EQ(Names(StorageDir()), std::vector<std::string>{"data"});
        } else {
            EXPECT_EQ(Names(StorageDir()), (std::vector<std::string>{"data", "data.unreadable"}));
            EXPECT_EQ(FileBytes(DataPath() + ".unreadable"), c.bytes);
        }
    }
}

TEST_F(LocalStorageTest, ADirectoryOrAHugeFileInTheFilesPlaceIsMovedAsideWhole) {
    struct Case {
        std::string name;
        std::function<void()> make;
        std::string reason;
        std::function<void(const std::string& kept)> check;
    };
    const std::vector<Case> cases = {
        {"directory", [&] { PutFile(DataPath() + "/inside", "kept"); }, "it is a directory",
         [](const std::string& kept) { EXPECT_EQ(FileBytes(kept + "/inside"), "kept"); }},
        {"sparse gigabyte",
         [&] {
             PutFile(DataPath(), "");
             fs::resize_file(DataPath(), std::uintmax_t{1} << 30);
         },
         "it is larger than 65536 bytes",
         [](const std::string& kept) { EXPECT_EQ(fs::file_size(kept), std::uintmax_t{1} << 30); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(StorageDir());
        c.make();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(LocalData::BestScore(engine_), "0");
        EXPECT_EQ(LocalData::PlayerInfo(engine_), std::nullopt);
        LocalData::RaiseBestScore(engine_, "7");
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(Lines(told), 1) << told;
        EXPECT_NE(told.find(c.reason), std::string::npos) << told;
        EXPECT_EQ(FileBytes(DataPath()), Stored(R"("7")"));
        c.check(DataPath() + ".unreadable");
    }
    fs::remove_all(StorageDir());
}

TEST_F(LocalStorageTest, ALaterBadFileNeverOverwritesAnEarlierKeptOne) {
    PutFile(DataPath(), "first bad");
    ::testing::internal::CaptureStderr();
    LocalData::RaiseBestScore(engine_, "1");
    EXPECT_EQ(Lines(::testing::internal::GetCapturedStderr()), 1);
    PutFile(DataPath(), "second bad");
    ::testing::internal::CaptureStderr();
    LocalData::RaiseBestScore(engine_, "2");
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(told), 1) << "a new fault is told";
    EXPECT_NE(told.find("keeps it as " + DataPath() + ".unreadable.1\n"), std::string::npos)
        << told;
    EXPECT_EQ(FileBytes(DataPath() + ".unreadable"), "first bad");
    EXPECT_EQ(FileBytes(DataPath() + ".unreadable.1"), "second bad");
    EXPECT_EQ(LocalData::BestScore(engine_), "2");
}

// A crash at any moment of a write (here SIGKILL of a writing process) leaves
// the old content or the new one, never a torn or empty file. The kill moments
// are spread over the measured time of one save on this machine, and the
// writer tells each save it finished, so a slow or loaded machine (a sanitizer
// build on two busy cores) still sees kills before, inside and between saves.
TEST_F(LocalStorageTest, AWriterKilledAtRandomMomentsAlwaysLeavesAWholeFile) {
    // Each save raises the best score (a lower one would write nothing), so
    // a whole file is the identity with no best or with one of them.
    LocalData::SetPlayerInfo(engine_, PlayerInfo{"Ann", "p-1"});
    const std::string identity = R"({"name":"Ann","id":"p-1"})";
    const auto isWhole = [&](const std::string& bytes) {
        if (bytes == Stored("null", identity)) {
            return true;
        }
        const std::string head = kMark + R"({"bestScore":")";
        const std::string tail = R"(","playerInfo":)" + identity + "}";
        if (!bytes.starts_with(head) || !bytes.ends_with(tail) ||
            bytes.size() <= head.size() + tail.size()) {
            return false;
        }
        const std::string digits =
            bytes.substr(head.size(), bytes.size() - head.size() - tail.size());
        return digits.find_first_not_of("0123456789") == std::string::npos &&
               digits.size() <= 9;
    };
    long next = 0;
    // One save's time here, from a few saves in this process.
    const auto started = std::chrono::steady_clock::now();
    constexpr int kTimed = 8;
    for (int i = 0; i < kTimed; ++i) {
        LocalData::RaiseBestScore(engine_, std::to_string(++next));
    }
    const auto saveMicros = std::max<long>(
        1, std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now() - started)
                   .count() /
               kTimed);
    fs::remove_all(StorageDir());
    LocalData::SetPlayerInfo(engine_, PlayerInfo{"Ann", "p-1"});
    ASSERT_EQ(FileBytes(DataPath()), Stored("null", identity));

    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> savesFirst(0, 2);
    std::uniform_int_distribution<long> delayMicros(0, 2 * saveMicros);
    std::set<std::string> seen;
    for (int round = 0; round < 200; ++round) {
        int told[2];
        ASSERT_EQ(::pipe(told), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(told[0]);
            ::write(told[1], "r", 1);
            for (long i = 1;; ++i) {
                LocalData::RaiseBestScore(engine_, std::to_string(round * 1000000L + i));
                ::write(told[1], "s", 1);
            }
        }
        // The kill comes some saves after the writer started (however long
        // its start took), then somewhere within the next two saves' time.
        ::close(told[1]);
        const int saves = savesFirst(random);
        char byte = 0;
        for (int i = 0; i <= saves; ++i) {
            ASSERT_EQ(::read(told[0], &byte, 1), 1);
        }
        ::usleep(static_cast<useconds_t>(delayMicros(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(told[0]);
        const std::string bytes = FileBytes(DataPath());
        ASSERT_TRUE(isWhole(bytes))
            << "round " << round << ": " << bytes.size() << " bytes: " << bytes.substr(0, 60);
        seen.insert(bytes);
    }
    EXPECT_GE(seen.size(), 2u) << "the writers were killed before they wrote anything";
    // What a killed writer may leave is its own temporary file, nothing else.
    for (const std::string& name : Names(StorageDir())) {
        EXPECT_TRUE(name == "data" || name.starts_with("data.tmp.")) << name;
    }
}

// Gives the child a mount namespace of its own with a small tmpfs at `dir`;
// false where the machine does not allow it.
bool PrivateTmpfs(const std::string& dir) {
    // The order matters. The new namespace comes first, then every mount in it is made private,
    // and only then is the tmpfs mounted. Without the first two steps the mount could spread to
    // the rest of the machine. The 64k size makes the disk quick to fill.
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") == 0;
}

// A write that cannot be done says so in one line naming the file and the
// reason, returns, and leaves the stored file as it was.
TEST_F(LocalStorageTest, AFailedWriteSaysWhyOnceAndLeavesTheOldFile) {
    const std::string mount = root_ / "mnt";
    fs::create_directories(mount);
    PutFile(root_ / "plain", "x");
    struct Case {
        std::string name;
        bool needsMount;
        // Makes the next write fail, perhaps by choosing another data
        // directory; returns false when the machine does not allow it.
        std::function<bool(const std::string& dataDir)> spoil;
        std::string failingPath;
        std::string reason;
    };
    const std::string dataDir = mount + "/dir";
    const std::string dataPath = dataDir + "/storage/data";
    const std::vector<Case> cases = {
        {"directory under a file", false,
         [&](const std::string&) {
             LocalStorage::SetDataDirectory(engine_, root_ / "plain/dir");
             return true;
         },
         root_ / "plain/dir/storage/data",
         "cannot create " + (root_ / "plain/dir/storage") + ": Not a directory"},
        {"file size limit", false,
         [](const std::string&) {
             ::signal(SIGXFSZ, SIG_IGN);
             rlimit limit{8, 8};
             return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
         },
         dataPath, "File too large"},
        {"full disk", true,
         [&](const std::string&) {
             int fd = ::open((mount + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
             std::string block(4096, 'f');
             while (::write(fd, block.data(), block.size()) > 0) {
             }
             ::close(fd);
             return true;
         },
         dataPath, "No space left on device"},
        {"read-only disk", true,
         [&](const std::string&) {
             return ::mount(nullptr, mount.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
         },
         dataPath, "Read-only file system"},
        {"new directory on a read-only disk", true,
         [&](const std::string&) {
             LocalStorage::SetDataDirectory(engine_, mount + "/new");
             return ::mount(nullptr, mount.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
         },
         mount + "/new/storage/data",
         "cannot create " + mount + "/new/storage: Read-only file system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::testing::ChildResult child = platform::testing::RunInChild([&] {
            if (c.needsMount && !PrivateTmpfs(mount)) {
                return platform::testing::kChildSkipped;
            }
            LocalStorage::SetDataDirectory(engine_, dataDir);
            LocalData::SetPlayerInfo(engine_, PlayerInfo{"Ann", "p-1"});
            LocalData::RaiseBestScore(engine_, "5");
            const std::string before = FileBytes(dataPath);
            if (!c.spoil(dataDir)) {
                return platform::testing::kChildSkipped;
            }
            LocalData::RaiseBestScore(engine_, "9");
            LocalData::SetPlayerInfo(engine_, std::nullopt);
            LocalStorage::SetDataDirectory(engine_, dataDir);
            if (FileBytes(dataPath) != before || LocalData::BestScore(engine_) != "5") {
                return 1;
            }
            if (Names(dataDir + "/storage") != std::vector<std::string>{"data"}) {
                return 2;
            }
            return 0;
        });
        if (child.exitCode == platform::testing::kChildSkipped) {
            std::cout << "note: " << c.name
                      << " not tried: this machine allows no private mounts\n";
            continue;
        }
        EXPECT_EQ(child.exitCode, 0) << child.stderrText;
        const std::string line = "tileback: cannot save " + c.failingPath + ": " + c.reason +
                                 "; the old file is left as it was\n";
        EXPECT_EQ(child.stderrText, line + line) << "one line for each of the two writes";
    }
}

// An unreadable file is renamed before the new one is written; when that
// write then fails, its bytes are still kept, and the line says where.
TEST_F(LocalStorageTest, AFailedWriteAfterKeepingAnUnreadableFileSaysWhereItIs) {
    PutFile(DataPath(), "garbage");
    platform::testing::ChildResult child = platform::testing::RunInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        LocalData::RaiseBestScore(engine_, "9");
        return LocalData::BestScore(engine_) == "0" ? 0 : 1;
    });
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(FileBytes(DataPath() + ".unreadable"), "garbage");
    EXPECT_FALSE(fs::exists(DataPath()));
    EXPECT_EQ(Lines(child.stderrText), 2) << child.stderrText;
    EXPECT_NE(child.stderrText.find("tileback: cannot save " + DataPath() +
                                    ": File too large; the old file is kept as " + DataPath() +
                                    ".unreadable\n"),
              std::string::npos)
        << child.stderrText;
}

// Unreadable files are kept aside three at most, oldest first by name; the
// oldest goes when a fourth comes.
TEST_F(LocalStorageTest, AtMostThreeUnreadableFilesAreKeptTheOldestGoes) {
    ::testing::internal::CaptureStderr();
    for (int n = 1; n <= 5; ++n) {
        PutFile(DataPath(), "bad " + std::to_string(n));
        LocalData::RaiseBestScore(engine_, std::to_string(n));
        EXPECT_EQ(LocalData::BestScore(engine_), std::to_string(n));
    }
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(told), 5) << told;
    EXPECT_NE(told.find("keeps it as " + DataPath() + ".unreadable.2\n"), std::string::npos)
        << "the line names the place the file really goes: " << told;
    EXPECT_EQ(Names(StorageDir()), (std::vector<std::string>{"data", "data.unreadable",
                                                             "data.unreadable.1",
                                                             "data.unreadable.2"}));
    EXPECT_EQ(FileBytes(DataPath() + ".unreadable"), "bad 3");
    EXPECT_EQ(FileBytes(DataPath() + ".unreadable.1"), "bad 4");
    EXPECT_EQ(FileBytes(DataPath() + ".unreadable.2"), "bad 5");
}

// A record the reader would refuse as too large is never written: the old
// file stays, and one line says why.
TEST_F(LocalStorageTest, ARecordLargerThanTheReaderTakesIsNeverWritten) {
    LocalData::SetPlayerInfo(engine_, PlayerInfo{"Ann", "p-1"});
    LocalData::RaiseBestScore(engine_, "417");
    const std::string before = FileBytes(DataPath());
    ::testing::internal::CaptureStderr();
    // Each character is written as a six-byte escape: 66,000 bytes.
    std::string longName;
    for (int i = 0; i < 11000; ++i) {
        longName += "あ";
    }
    LocalData::SetPlayerName(engine_, longName);
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(told), 1) << told;
    EXPECT_NE(told.find("more than the 65536 the game reads back"), std::string::npos) << told;
    EXPECT_EQ(FileBytes(DataPath()), before);
    EXPECT_EQ(LocalData::BestScore(engine_), "417");
    EXPECT_EQ(Names(StorageDir()), std::vector<std::string>{"data"});
}

// Two games on one data directory finish games and rename together; the
// file ends with the higher best score, the one identity and a name one of
// them gave, every time. Each round's two writers start on a shared signal
// and report what they wrote; nothing is timed.
TEST_F(LocalStorageTest, TwoProcessesFinishingGamesAndRenamingTogetherLoseNothing) {
    const std::string id(32, 'c');
    std::mt19937 random(20240719);
    std::uniform_int_distribution<int> scores(1, 29000);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(DataDir());
        const int start = scores(random);
        LocalData::RaiseBestScore(engine_, std::to_string(start));
        if (round % 2 == 0) {
            LocalData::StoreIssuedIdentity(engine_, {"Old", id});
        }
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        const int mine[2] = {scores(random), scores(random)};
        std::vector<pid_t> children;
        for (int who = 0; who < 2; ++who) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(go[1]);
                char byte = 0;
                if (::read(go[0], &byte, 1) != 0) {
                    ::_exit(3);
                }
                // The game's order at the end of a round and in the ranking
                // panel: a best, an identity if none, a rename, another best.
                LocalData::RaiseBestScore(engine_, std::to_string(mine[who]));
                LocalData::StoreIssuedIdentity(
                    engine_, {"名無し", std::string(32, who == 0 ? 'a' : 'b')});
                LocalData::SetPlayerName(engine_, who == 0 ? "Ann" : "Bo");
                LocalData::RaiseBestScore(engine_, std::to_string(mine[who] / 2));
                ::_exit(0);
            }
            children.push_back(pid);
        }
        ::close(go[0]);
        // Closing the write end wakes both readers at once.
        ::close(go[1]);
        for (const pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const int best = std::max({start, mine[0], mine[1]});
        ASSERT_EQ(LocalData::BestScore(engine_), std::to_string(best));
        const std::optional<PlayerInfo> player = LocalData::PlayerInfo(engine_);
        ASSERT_TRUE(player && player->id && player->name);
        if (round % 2 == 0) {
            EXPECT_EQ(*player->id, id) << "the stored identity stays";
        } else {
            EXPECT_TRUE(*player->id == std::string(32, 'a') || *player->id == std::string(32, 'b'));
        }
        EXPECT_TRUE(*player->name == "Ann" || *player->name == "Bo") << *player->name;
        for (const std::string& name : Names(StorageDir())) {
            EXPECT_EQ(name, "data") << "nothing was kept aside or left behind";
        }
    }
}

} // namespace
} // namespace tileback
