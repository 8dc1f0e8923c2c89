// SPDX-License-Identifier: MIT
#include "protocol/DataDirectory.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace tileback::protocol {
namespace {

// Sets or clears an environment variable for one test and puts it back after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = ::getenv(name)) {
            old_ = old;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataDirectory, TheOptionComesFirstThenTheEnvironmentThenThePlatform) {
    platform::testing::TempDirectory dir;
    const std::string home = dir / "share";
    ScopedEnv xdg("XDG_DATA_HOME", home.c_str());
    struct Case {
        std::optional<std::string> option;
        const char* env;
        std::string expected;
    };
    const std::string cwd = std::filesystem::current_path().string();
    for (const Case& c : {
             Case{"/opt/a", "/opt/b", "/opt/a"},
             Case{"/opt/a/", nullptr, "/opt/a"},
             Case{"relative/dir", nullptr, cwd + "/relative/dir"},
             Case{"", "/opt/b", "/opt/b"},
             Case{std::nullopt, "/opt/b//", "/opt/b"},
             Case{std::nullopt, "", home + "/tileback"},
             Case{std::nullopt, nullptr, home + "/tileback"},
         }) {
        ScopedEnv env(DataDirectory::kEnvironmentVariable, c.env);
        EXPECT_EQ(DataDirectory::Resolve(c.option), c.expected)
            << c.option.value_or("(none)") << " " << (c.env ? c.env : "(unset)");
    }
    // The platform's place is made; the game's own files under it come later.
    EXPECT_TRUE(std::filesystem::is_directory(home + "/tileback"));
}

// The desktop's place is the XDG data home's, else the home's .local/share,
// the same rule for the game and the ranking server.
TEST(DataDirectory, TheDesktopPlaceFollowsTheXdgDataHomeThenTheHome) {
    platform::testing::TempDirectory dir;
    const std::string xdgDir = dir / "xdg";
    const std::string homeDir = dir / "home";
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    for (const Case& c : {
             Case{xdgDir.c_str(), homeDir.c_str(), xdgDir + "/tileback"},
             Case{"", homeDir.c_str(), homeDir + "/.local/share/tileback"},
             Case{nullptr, homeDir.c_str(), homeDir + "/.local/share/tileback"},
             Case{nullptr, nullptr, ""},
         }) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        std::string why;
        EXPECT_EQ(DataDirectory::PlatformDefault(&why), c.expected);
        EXPECT_EQ(why.empty(), !c.expected.empty()) << why;
    }
}

void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Earlier builds kept the data in tileback/tileback: the first look at the
// place moves it up, says so once, and later looks find it where it now is.
TEST(DataDirectory, DataInTheEarlierPlaceIsMovedUpOnceWithALineSayingSo) {
    platform::testing::TempDirectory dir;
    const std::filesystem::path xdgDir = dir / "xdg";
    const std::filesystem::path old = xdgDir / "tileback" / "tileback";
    Write(old / "storage" / "data", "best 120");
    Write(old / "server" / "token", "secret");
    ScopedEnv xdg("XDG_DATA_HOME", xdgDir.c_str());

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(DataDirectory::PlatformDefault(), (xdgDir / "tileback").string());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "tileback: moved the data from " + old.string() + " to " +
                        (xdgDir / "tileback").string() + "\n");
    EXPECT_EQ(Read(xdgDir / "tileback" / "storage" / "data"), "best 120");
    EXPECT_EQ(Read(xdgDir / "tileback" / "server" / "token"), "secret");
    EXPECT_FALSE(std::filesystem::exists(old));

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(DataDirectory::PlatformDefault(), (xdgDir / "tileback").string());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A move that cannot be made whole loses nothing: an entry whose name the new
// place holds already stays in the earlier place, both copies as they were,
// while the others move; the line says what was left.
TEST(DataDirectory, AnEntryThatCannotMoveStaysWhereItWasAndNothingIsOverwritten) {
    platform::testing::TempDirectory dir;
    const std::filesystem::path place = dir.Path() / "tileback";
    const std::filesystem::path old = place / "tileback";
    Write(old / "storage" / "data", "old best");
    Write(old / "server" / "token", "old token");
    Write(place / "storage" / "data", "new best");

    const DataDirectory::MoveResult result = DataDirectory::MoveOldPlace(place);
    EXPECT_EQ(result.moved, 1);
    ASSERT_EQ(result.left.size(), 1u);
    EXPECT_NE(result.left.front().find((old / "storage").string()), std::string::npos)
        << result.left.front();
    EXPECT_EQ(Read(old / "storage" / "data"), "old best");
    EXPECT_EQ(Read(place / "storage" / "data"), "new best");
    EXPECT_EQ(Read(place / "server" / "token"), "old token");
    EXPECT_FALSE(std::filesystem::exists(old / "server"));

    ScopedEnv xdg("XDG_DATA_HOME", dir.Path().c_str());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(DataDirectory::PlatformDefault(), place.string());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not all be moved"), std::string::npos) << said;
    EXPECT_EQ(Read(old / "storage" / "data"), "old best");
}

} // namespace
} // namespace tileback::protocol
