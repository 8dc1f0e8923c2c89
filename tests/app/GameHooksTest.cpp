// SPDX-License-Identifier: MIT
#include "app/GameHooks.h"
#include "app/App.h"
#include "records/LocalData.h"
#include "records/LocalStorage.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tileback {
namespace {

// Checks where the player's data file lands when the app starts with the hooks made from its
// options. Both cases start from these headless options: one names a data directory, the other
// sets a directory on the engine itself, and each then asks LocalStorage for the resulting path.
Options Headless() {
    Options options;
    options.headless = true;
    options.scenesDir = std::string(TILEBACK_SOURCE_DIR) + "/scenes-data";
    return options;
}

TEST(GameHooksTest, DataDirPlacesTheDataFileAndItsAbsenceKeepsAnEarlierChoice) {
    platform::testing::TempDirectory dir("tileback-hooks");
    {
        Options options = Headless();
        options.dataDir = dir / "chosen";
        App app(options, MakeGameHooks(options));
        app.Start();
        EXPECT_EQ(LocalStorage::Of(app.GetEngine()).StoragePath(), dir / "chosen/storage/data");
        // Raising the score makes the storage write, so the next check finds a real file.
        LocalData::RaiseBestScore(app.GetEngine(), "3");
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / "chosen/storage/data"));
    }
    {
        // A test that points the engine's file somewhere first keeps it there.
        Options options = Headless();
        App app(options, MakeGameHooks(options));
        // This has to come before Start to count as the earlier choice.
        LocalStorage::SetDataDirectory(app.GetEngine(), dir / "earlier");
        app.Start();
        EXPECT_EQ(LocalStorage::Of(app.GetEngine()).StoragePath(), dir / "earlier/storage/data");
    }
}

} // namespace
} // namespace tileback
