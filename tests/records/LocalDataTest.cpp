// SPDX-License-Identifier: MIT
#include "records/LocalData.h"

#include "platform/scene/Engine.h"
#include "protocol/DataDirectory.h"
#include "records/LocalStorage.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>
#include <string>

namespace tileback {
namespace {

namespace fs = std::filesystem;
using JsonModel::PlayerInfo;
using platform::testing::FileBytes;
using platform::testing::PutFile;

// Checks the best score and player identity that LocalData keeps in one file per engine. The
// fixture points its engine at a fresh directory; a test then changes the file through LocalData
// or plants one with PutFile, and checks it through LocalData's reads or byte for byte. Calls work
// on the file as it stands, so a planted or removed file counts at the next call without any
// reload step. The constant is the UTF-8 byte order mark, which saved files begin with and readers
// can do without.
const std::string kMark = "\xEF\xBB\xBF";

// Points the data file at a directory of the test's own, which does not exist yet.
class LocalDataTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so DataDir() can already use root_.
    LocalDataTest() { LocalStorage::SetDataDirectory(engine_, DataDir()); }

    std::string DataDir() const { return root_ / "data-dir"; }
    std::string StorageDir() const { return DataDir() + "/storage"; }
    std::string DataPath() const { return StorageDir() + "/data"; }

    platform::Engine engine_;
    platform::testing::TempDirectory root_{"tileback-localdata"};
};

TEST_F(LocalDataTest, TheFileIsStorageDataUnderTheDataDirectory) {
    EXPECT_EQ(LocalStorage::Of(engine_).StoragePath(), DataPath());
    EXPECT_EQ(LocalStorage::Of(engine_).StorageDirectory(), StorageDir());
}

TEST_F(LocalDataTest, AFreshInstallReadsNothingAndCreatesNothing) {
    // An absent best score reads as the text "0", while an absent identity stays nullopt.
    EXPECT_EQ(LocalData::BestScore(engine_), "0");
    EXPECT_EQ(LocalData::PlayerInfo(engine_), std::nullopt);
    EXPECT_FALSE(fs::exists(DataDir()));
}

TEST_F(LocalDataTest, AStorageDirectoryWithoutADataFileReadsNothing) {
    fs::create_directories(StorageDir());
    EXPECT_EQ(LocalData::BestScore(engine_), "0");
    EXPECT_EQ(LocalData::PlayerInfo(engine_), std::nullopt);
    // An empty directory also rules out any helper file left behind by a read.
    EXPECT_TRUE(fs::is_empty(StorageDir()));
}

TEST_F(LocalDataTest, TheFirstBestScoreCreatesTheDirectoriesAndTheExactBytes) {
    LocalData::RaiseBestScore(engine_, "120");
    EXPECT_EQ(FileBytes(DataPath()), kMark + R"({"bestScore":"120","playerInfo":null})");
    EXPECT_EQ(LocalData::BestScore(engine_), "120");
}

TEST_F(LocalDataTest, APlayerInfoWrittenFirstLeavesTheBestScoreNull) {
    LocalData::SetPlayerInfo(engine_, PlayerInfo{"Ann", "p-1"});
    EXPECT_EQ(FileBytes(DataPath()),
              kMark + R"({"bestScore":null,"playerInfo":{"name":"Ann","id":"p-1"}})");
    EXPECT_EQ(LocalData::BestScore(engine_), "0");
    EXPECT_EQ(LocalData::PlayerInfo(engine_), (PlayerInfo{"Ann", "p-1"}));
}

TEST_F(LocalDataTest, EachPropertyWriteKeepsTheOther) {
    LocalData::RaiseBestScore(engine_, "10");
    LocalData::SetPlayerInfo(engine_, PlayerInfo{"Ann", "p-1"});
    EXPECT_EQ(LocalData::BestScore(engine_), "10");
    LocalData::RaiseBestScore(engine_, "25");
    EXPECT_EQ(LocalData::PlayerInfo(engine_), (PlayerInfo{"Ann", "p-1"}));
    // SetPlayerInfo replaces the whole record instead of merging it: the absent name here wipes
    // out Ann. SetPlayerName is the call that keeps the id.
    LocalData::SetPlayerInfo(engine_, PlayerInfo{std::nullopt, "p-2"});
    EXPECT_EQ(FileBytes(DataPath()),
              kMark + R"({"bestScore":"25","playerInfo":{"name":null,"id":"p-2"}})");
    // Writing nothing removes the identity alone.
    LocalData::SetPlayerInfo(engine_, std::nullopt);
    EXPECT_EQ(FileBytes(DataPath()), kMark + R"({"bestScore":"25","playerInfo":null})");
}

TEST_F(LocalDataTest, AJapaneseNameIsStoredAsUpperCaseEscapesAndReadsBack) {
    const PlayerInfo player{"山田タロウ😀", "id\"\\\n"};
    LocalData::SetPlayerInfo(engine_, player);
    EXPECT_EQ(FileBytes(DataPath()),
              kMark + R"({"bestScore":null,"playerInfo":{)"
                      R"("name":"\u5C71\u7530\u30BF\u30ED\u30A6\uD83D\uDE00","id":"id\"\\\n"}})");
    EXPECT_EQ(LocalData::PlayerInfo(engine_), player);
}

TEST_F(LocalDataTest, AnExtraKeyIsReadWithoutComplaintAndGoneAtTheNextWrite) {
    PutFile(DataPath(), kMark + R"({"bestScore":"5","extra":{"a":[1,2]},"playerInfo":null})");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LocalData::BestScore(engine_), "5");
    // The write builds the file anew from the typed record, which has no place for the extra key.
    // The file still counted as readable, so nothing is told on stderr or kept aside.
    LocalData::SetPlayerInfo(engine_, PlayerInfo{"n", "i"});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(FileBytes(DataPath()),
              kMark + R"({"bestScore":"5","playerInfo":{"name":"n","id":"i"}})");
    EXPECT_FALSE(fs::exists(DataPath() + ".unreadable"));
}

TEST_F(LocalDataTest, AFileWithoutPlayerInfoOrWithoutAMarkReads) {
    PutFile(DataPath(), kMark + R"({"bestScore":"8"})");
    EXPECT_EQ(LocalData::PlayerInfo(engine_), std::nullopt);
    EXPECT_EQ(LocalData::BestScore(engine_), "8");
    // This replaces the whole file, so the 8 is gone and the best score is back to "0". The spaces
    // around the object are allowed.
    PutFile(DataPath(), R"( {"playerInfo":{"id":"x"}} )");
    EXPECT_EQ(LocalData::PlayerInfo(engine_), (PlayerInfo{std::nullopt, "x"}));
    EXPECT_EQ(LocalData::BestScore(engine_), "0");
}

TEST_F(LocalDataTest, AReturnedRecordIsACopyUntilWrittenBack) {
    LocalData::SetPlayerInfo(engine_, PlayerInfo{"Old", "p-1"});
    const std::string before = FileBytes(DataPath());
    std::optional<PlayerInfo> player = LocalData::PlayerInfo(engine_);
    // Stops the test here if nothing was read, since the next line dereferences the optional.
    ASSERT_TRUE(player);
    player->name = "New";
    EXPECT_EQ(FileBytes(DataPath()), before);
    EXPECT_EQ(LocalData::PlayerInfo(engine_)->name, "Old");
    LocalData::SetPlayerInfo(engine_, player);
    EXPECT_EQ(LocalData::PlayerInfo(engine_)->name, "New");
}

TEST_F(LocalDataTest, EveryReadSeesTheFileAsItIsNow) {
    LocalData::RaiseBestScore(engine_, "1");
    EXPECT_EQ(LocalData::BestScore(engine_), "1");
    // The new content is as long as the old, so a reader that kept its result and compared only
    // file sizes would still answer "1".
    PutFile(DataPath(), kMark + R"({"bestScore":"2","playerInfo":null})");
    EXPECT_EQ(LocalData::BestScore(engine_), "2");
    fs::remove(DataPath());
    EXPECT_EQ(LocalData::BestScore(engine_), "0");
}

// Each engine has its own data file: what one stores, another never reads,
// and an engine given no directory takes the environment's, whatever another
// engine was given.
TEST_F(LocalDataTest, EachEngineKeepsItsOwnFile) {
    platform::Engine other;
    const std::string otherDir = root_ / "other-dir";
    LocalStorage::SetDataDirectory(other, otherDir);
    // Each engine stores a different property, so a shared file would show up as a value where "0"
    // or nullopt is expected.
    LocalData::RaiseBestScore(engine_, "10");
    LocalData::SetPlayerInfo(other, PlayerInfo{"Bo", "p-2"});
    EXPECT_EQ(LocalData::BestScore(engine_), "10");
    EXPECT_EQ(LocalData::PlayerInfo(engine_), std::nullopt);
    EXPECT_EQ(LocalData::BestScore(other), "0");
    EXPECT_EQ(LocalData::PlayerInfo(other), (PlayerInfo{"Bo", "p-2"}));
    EXPECT_EQ(FileBytes(DataPath()), kMark + R"({"bestScore":"10","playerInfo":null})");
    EXPECT_EQ(FileBytes(otherDir + "/storage/data"),
              kMark + R"({"bestScore":null,"playerInfo":{"name":"Bo","id":"p-2"}})");

    platform::Engine unchosen;
    // Only the path is compared; no score or identity is read or written through this engine.
    EXPECT_EQ(LocalStorage::Of(unchosen).StoragePath(),
              protocol::DataDirectory::Resolve(std::nullopt) + "/storage/data");
    EXPECT_NE(LocalStorage::Of(unchosen).StoragePath(), DataPath());
}

// Each change applies to what the file holds when it is made: a best score
// rises only past the stored one, compared as numbers; an identity issued
// later never replaces a stored one; a rename changes the name alone.
TEST_F(LocalDataTest, ChangesMergeWithWhatTheFileHolds) {
    // The steps run in order on one file, and best and player are what it must hold after the
    // change. Each step builds on the ones before, so moving or dropping one alters what later
    // ones expect.
    struct Step {
        std::string name;
        std::function<void()> change;
        std::string best;
        std::optional<PlayerInfo> player;
    };
    // Two different ids show which identity survived.
    const std::string a(32, 'a');
    const std::string b(32, 'b');
    // As text "10" sorts before "9", so the second step passes only if scores are compared as
    // numbers. StoreIssuedIdentity returns the identity that is stored, not the one offered, so
    // the later id b yields the record with a.
    const std::vector<Step> steps = {
        {"first best", [&] { LocalData::RaiseBestScore(engine_, "9"); }, "9", std::nullopt},
        {"more digits is more", [&] { LocalData::RaiseBestScore(engine_, "10"); }, "10",
         std::nullopt},
        {"a lower one stays out", [&] { LocalData::RaiseBestScore(engine_, "9"); }, "10",
         std::nullopt},
        {"not a score", [&] { LocalData::RaiseBestScore(engine_, "-50"); }, "10", std::nullopt},
        {"no identity to rename", [&] { EXPECT_FALSE(LocalData::SetPlayerName(engine_, "X")); },
         "10", std::nullopt},
        {"issued first", [&] { LocalData::StoreIssuedIdentity(engine_, {"名無し", a}); }, "10",
         PlayerInfo{"名無し", a}},
        {"issued later is dropped",
         [&] {
             EXPECT_EQ(LocalData::StoreIssuedIdentity(engine_, {"名無し", b}),
                       (PlayerInfo{"名無し", a}));
         },
         "10", PlayerInfo{"名無し", a}},
        {"rename", [&] { EXPECT_TRUE(LocalData::SetPlayerName(engine_, "Ann")); }, "10",
         PlayerInfo{"Ann", a}},
        {"best after rename", [&] { LocalData::RaiseBestScore(engine_, "2147483647"); },
         "2147483647", PlayerInfo{"Ann", a}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // Both properties are checked after each step, so a change to one that disturbs the other
        // is caught at once.
        EXPECT_EQ(LocalData::BestScore(engine_), step.best);
        EXPECT_EQ(LocalData::PlayerInfo(engine_), step.player);
    }
    // Outside this process too: the file is what every change reads.
    PutFile(DataPath(), kMark + R"({"bestScore":"500","playerInfo":{"name":"Bo","id":")" + b +
                            R"("}})");
    // The result carries the stored best, 500, not the 400 offered.
    EXPECT_EQ(LocalData::RaiseBestScore(engine_, "400").best, "500");
    EXPECT_FALSE(LocalData::RaiseBestScore(engine_, "400").raised);
    // One more than the stored 500 is enough to raise it.
    EXPECT_TRUE(LocalData::RaiseBestScore(engine_, "501").raised);
    LocalData::SetPlayerName(engine_, "Cy");
    // The id is the one planted from outside, not the one this process stored earlier, so the
    // rename started from the file's content.
    EXPECT_EQ(LocalData::PlayerInfo(engine_), (PlayerInfo{"Cy", b}));
    EXPECT_EQ(LocalData::BestScore(engine_), "501");
}

TEST(LocalDataParse, OnlyA32BitDecimalIntegerCounts) {
    struct Case {
        const char* text;
        int value;
    };
    // The whole text must be the number: leading zeros and a minus pass, but a space, a plus,
    // trailing letters or full-width digits give 0. A value out of range gives 0 too, neither
    // clamped nor wrapped, as 2147483648 shows. A result of 0 therefore does not tell a real zero
    // from a text that was refused.
    for (const Case& c :
         {Case{"0", 0}, Case{"120", 120}, Case{"007", 7}, Case{"-5", -5},
          Case{"2147483647", 2147483647}, Case{"-2147483648", -2147483648}, Case{"2147483648", 0},
          Case{"", 0}, Case{"abc", 0}, Case{"12a", 0}, Case{" 12", 0}, Case{"+12", 0},
          Case{"1.5", 0}, Case{"0x10", 0}, Case{"１２", 0}}) {
        // The quotes make an empty text or a leading space visible in a failure message.
        EXPECT_EQ(LocalData::ParseBestScore(c.text), c.value) << '"' << c.text << '"';
    }
}

} // namespace
} // namespace tileback
