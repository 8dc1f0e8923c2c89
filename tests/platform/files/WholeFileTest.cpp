// SPDX-License-Identifier: MIT
#include "platform/files/WholeFile.h"

#include "support/ChildProcess.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::PutFile;
using testing::TempDirectory;

// Lists one level of a directory by bare file name, hidden files included, so a leftover temporary
// file shows up in a comparison. The iterator gives entries in no fixed order; the sort is what
// lets callers compare with a literal list.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every row is read with a cap of 5 bytes. "small" holds exactly 5 and is read, "over" holds 6 and
// is refused, so the cap itself is still allowed.
TEST(WholeFileRead, TellsMissingFromUnreadableAndNeverReadsPastTheCap) {
    TempDirectory dir;
    PutFile(dir / "small", "12345");
    PutFile(dir / "empty", "");
    PutFile(dir / "over", "123456");
    PutFile(dir / "plain", "x");
    fs::create_directories(dir / "folder");
    // Nobody ever writes to this pipe. A plain blocking open for reading would wait for a writer
    // and hang the test, so Read has to tell what it is without that wait.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // A sparse gigabyte: reading it whole would take the memory and the time.
    PutFile(dir / "huge", "");
    fs::resize_file(dir / "huge", std::uintmax_t{1} << 30);

    using S = FileContent::Status;
    struct Case {
        std::string name;
        S status;
        std::string bytes;
        std::string reason;
    };
    // The reason is filled only for Unreadable. Missing comes back with an empty reason, like a
    // successful read, so a caller has to look at the status; empty bytes do not tell either, as
    // "empty" is a successful read.
    const std::vector<Case> cases = {
        {"small", S::Read, "12345", ""},
        {"empty", S::Read, "", ""},
        {"over", S::Unreadable, "", "it is larger than 5 bytes"},
        {"huge", S::Unreadable, "", "it is larger than 5 bytes"},
        {"folder", S::Unreadable, "", "it is a directory"},
        {"pipe", S::Unreadable, "", "it is not a regular file"},
        {"absent", S::Missing, "", ""},
        {"no-such-dir/file", S::Missing, "", ""},
        // A file where a directory of the path should be.
        {"plain/file", S::Missing, "", ""},
    };
    for (const Case& c : cases) {
        FileContent content = WholeFile::Read(dir / c.name, 5);
        EXPECT_EQ(content.status, c.status) << c.name;
        EXPECT_EQ(content.bytes, c.bytes) << c.name;
        EXPECT_EQ(content.reason, c.reason) << c.name;
    }
}

// A file may hold more than its size says (the kernel's own files say 0),
// or grow between the size and the read: it is read to its end all the
// same, and still refused once past the cap.
TEST(WholeFileRead, ReadsPastTheSizeItWasToldUpToTheCap) {
    const FileContent whole = WholeFile::Read("/proc/self/status", 1u << 20);
    ASSERT_EQ(whole.status, FileContent::Status::Read) << whole.reason;
    EXPECT_NE(whole.bytes.find("Name:"), std::string::npos);
    // Also makes sure that the cap of 100 used below is really exceeded.
    EXPECT_GT(whole.bytes.size(), 200u);
    EXPECT_EQ(whole.bytes.back(), '\n') << "read to its end";
    const FileContent capped = WholeFile::Read("/proc/self/status", 100);
    EXPECT_EQ(capped.status, FileContent::Status::Unreadable);
    EXPECT_EQ(capped.reason, "it is larger than 100 bytes");
}

TEST(WholeFileReplace, ReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    TempDirectory dir;
    const std::string path = dir / "data";
    // The old content is 42 bytes and the new one 3: writing over the old file without cutting it
    // would leave 39 old bytes behind.
    PutFile(path, "a much longer old content than the new one");
    ASSERT_EQ(WholeFile::Replace(path, "new"), std::nullopt);
    EXPECT_EQ(FileBytes(path), "new");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"data"});
    // The file may hold a player's identity: only its owner reads it.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // Replace also creates a file that was not there. The explicit length 2 matters: built from
    // the bare literal, the string would end at the NUL and be empty.
    ASSERT_EQ(WholeFile::Replace(dir / "fresh", std::string("\0\xFF", 2)), std::nullopt);
    EXPECT_EQ(FileBytes(dir / "fresh"), std::string("\0\xFF", 2));
}

TEST(WholeFileReplace, AFailureSaysWhyAndChangesNothing) {
    TempDirectory dir;
    PutFile(dir / "plain", "x");
    fs::create_directories(dir / "folder");
    PutFile(dir / "folder/inside", "kept");
    struct Case {
        std::string path;
        std::string reason;
    };
    // The reasons are the system's own texts for ENOENT, ENOTDIR and EISDIR. Replace returns
    // nullopt on success, which equals no string, so a wrongly successful call fails the
    // comparison too.
    for (const Case& c :
         {Case{dir / "missing/data", "No such file or directory"},
          Case{dir / "plain/data", "Not a directory"}, Case{dir / "folder", "Is a directory"}}) {
        EXPECT_EQ(WholeFile::Replace(c.path, "new"), c.reason) << c.path;
    }
    EXPECT_EQ(FileBytes(dir / "plain"), "x");
    EXPECT_EQ(FileBytes(dir / "folder/inside"), "kept");
    // Besides the two entries made above, nothing may remain: neither a temporary file nor a newly
    // made "missing" directory.
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"folder", "plain"}));
}

TEST(WholeFileReplace, AFileSizeLimitMidWriteLeavesTheOldFile) {
    TempDirectory dir;
    const std::string path = dir / "data";
    PutFile(path, "old");
    // The file size limit and the signal setting hold for the whole process, so they are changed
    // in a child; here they would hit every later test.
    testing::ChildResult child = testing::RunInChild([&] {
        // The write of the temporary file stops at 16 bytes, as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        // A write past the limit raises SIGXFSZ, which by default kills the process. With the
        // signal ignored the write fails with EFBIG instead, and Replace gets to report it.
        rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Of the 100 bytes only 16 fit, so the failure comes after part of the data is written.
        auto failure = WholeFile::Replace(path, std::string(100, 'n'));
        // Only the exit code is checked in the parent, so the child compares the reason itself and
        // answers 0 for a match.
        return failure == std::optional<std::string>("File too large") ? 0 : 1;
    });
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(FileBytes(path), "old");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"data"});
}

TEST(WholeFileReplace, TheHookHearsEachChangeAndNoFailure) {
    TempDirectory dir;
    std::vector<std::string> heard;
    // The hook is one for the whole class and holds a reference to the local `heard`, so it must
    // be taken out again before this test returns.
    WholeFile::SetAfterChange([&](const std::string& path) { heard.push_back(path); });
    ASSERT_EQ(WholeFile::Replace(dir / "data", "1"), std::nullopt);
    ASSERT_NE(WholeFile::Replace(dir / "missing/data", "2"), std::nullopt);
    std::string movedTo;
    ASSERT_EQ(WholeFile::MoveAside(dir / "data", ".old", movedTo), std::nullopt);
    WholeFile::SetAfterChange(nullptr);
    ASSERT_EQ(WholeFile::Replace(dir / "data", "3"), std::nullopt);
    // Two entries for four calls: the first Replace and the MoveAside. The move reports the path
    // the file left, not the name it got. The failed Replace and the one after the hook was
    // cleared are not heard.
    EXPECT_EQ(heard, (std::vector<std::string>{dir / "data", dir / "data"}));
}

TEST(WholeFileCreateDirectories, MakesParentsAndRefusesAFileInTheWay) {
    TempDirectory dir;
    EXPECT_EQ(WholeFile::CreateDirectories(dir / "a/b/c"), std::nullopt);
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
    EXPECT_EQ(WholeFile::CreateDirectories(dir / "a/b/c"), std::nullopt) << "exists already";
    PutFile(dir / "plain", "x");
    // The path exists here, but as a file. That must not pass for "exists already", and the reason
    // is the same as when the file stands further up the path.
    EXPECT_EQ(WholeFile::CreateDirectories(dir / "plain"), "Not a directory");
    EXPECT_EQ(WholeFile::CreateDirectories(dir / "plain/sub"), "Not a directory");
    EXPECT_EQ(FileBytes(dir / "plain"), "x");
}

TEST(WholeFileMoveAside, TakesTheFirstFreeNameAndNeverOverwritesAnEarlierOne) {
    TempDirectory dir;
    const std::string path = dir / "data";
    std::vector<std::string> moved;
    // Each turn puts the file back, since the move before took it away, and so meets one more
    // taken name.
    for (const char* content : {"first", "second", "third"}) {
        PutFile(path, content);
        std::string movedTo;
        ASSERT_EQ(WholeFile::MoveAside(path, ".bad", movedTo), std::nullopt);
        moved.push_back(movedTo);
    }
    // The first move gets the bare suffix, and counting starts at 1 only when that is taken.
    EXPECT_EQ(moved, (std::vector<std::string>{path + ".bad", path + ".bad.1", path + ".bad.2"}));
    EXPECT_EQ(FileBytes(path + ".bad"), "first");
    EXPECT_EQ(FileBytes(path + ".bad.2"), "third");
    EXPECT_FALSE(fs::exists(path));

    // A directory moves as a whole, with what it holds.
    PutFile(dir / "data/inside", "kept");
    std::string movedTo;
    ASSERT_EQ(WholeFile::MoveAside(path, ".bad", movedTo), std::nullopt);
    // ".bad", ".bad.1" and ".bad.2" are taken by the files above, so the directory gets number 3:
    // files and directories share one row of names.
    EXPECT_EQ(FileBytes(path + ".bad.3/inside"), "kept");

    EXPECT_EQ(WholeFile::MoveAside(dir / "absent", ".bad", movedTo), "No such file or directory");
}

} // namespace
} // namespace platform
