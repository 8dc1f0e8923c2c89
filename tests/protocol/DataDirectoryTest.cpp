// SPDX-License-Identifier: MIT
#include "protocol/DataDirectory.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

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
             Case{std::nullopt, "", home + "/tileback/tileback"},
             Case{std::nullopt, nullptr, home + "/tileback/tileback"},
         }) {
        ScopedEnv env(DataDirectory::kEnvironmentVariable, c.env);
        EXPECT_EQ(DataDirectory::Resolve(c.option), c.expected)
            << c.option.value_or("(none)") << " " << (c.env ? c.env : "(unset)");
    }
    // The platform's place is made; the game's own files under it come later.
    EXPECT_TRUE(std::filesystem::is_directory(home + "/tileback/tileback"));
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
             Case{xdgDir.c_str(), homeDir.c_str(), xdgDir + "/tileback/tileback"},
             Case{"", homeDir.c_str(), homeDir + "/.local/share/tileback/tileback"},
             Case{nullptr, homeDir.c_str(), homeDir + "/.local/share/tileback/tileback"},
             Case{nullptr, nullptr, ""},
         }) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        std::string why;
        EXPECT_EQ(DataDirectory::PlatformDefault(&why), c.expected);
        EXPECT_EQ(why.empty(), !c.expected.empty()) << why;
    }
}

} // namespace
} // namespace tileback::protocol
