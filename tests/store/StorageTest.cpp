// SPDX-License-Identifier: MIT
#include "store/Storage.h"

#include "support/EngineFrames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tileback {
namespace {

// Checks the string store that scenes of one engine share, through its static calls and the int
// reader built on them. For each test the fixture writes a one-object scene without a store into a
// temporary directory, builds an engine on it, registers the component and loads the scene. A test
// therefore starts with no store, and the first use that needs one has to make it. Tests then
// compare values read back with the number of store objects in the fixture's engine.
class StorageFixture : public ::testing::Test {
protected:
    // The process id keeps test programs that run side by side out of each other's directory.
    StorageFixture()
        : dir_(std::filesystem::temp_directory_path() /
               ("tileback-storage-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir_);
        // The unnamed stream closes at the end of this statement, so the scene file is complete
        // before the load below reads it.
        std::ofstream(dir_ / "Empty.json") << R"({"objects": [{"name": "Thing"}]})";
        engine_ = std::make_unique<platform::Engine>(1, dir_.string());
        engine_->registry.Register<Storage>("Storage");
        engine_->scenes.LoadSceneNow("Empty");
    }
    ~StorageFixture() override {
        // The engine goes first, so it never outlives the directory it was given.
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }
    int StoreObjects() {
        int n = 0;
        engine_->scenes.ForEachObject(
            [&](platform::GameObject& o) { n += o.GetComponent<Storage>() ? 1 : 0; });
        return n;
    }
    void Frame() { platform::testing::RunFrame(*engine_); }

    std::filesystem::path dir_;
    std::unique_ptr<platform::Engine> engine_;
};

TEST_F(StorageFixture, AbsentKeysReadAsNothingWithoutBeingCreated) {
    EXPECT_EQ(Storage::Get(*engine_, "Score"), std::nullopt);
    EXPECT_FALSE(Storage::Contains(*engine_, "Score"));
    // Asked again because a first call that created the key would make this one true.
    EXPECT_FALSE(Storage::Contains(*engine_, "Score"));
    EXPECT_EQ(StoredInt(*engine_, "Score", 0), 0);
}

TEST_F(StorageFixture, SetTwiceKeepsOneEntryWithTheSecondValue) {
    Storage::Set(*engine_, "Chain", "5");
    Storage::Set(*engine_, "Chain", "6");
    EXPECT_EQ(Storage::Get(*engine_, "Chain"), "6");
    EXPECT_EQ(Storage::Instance(*engine_).dictionary.size(), 1u);
    EXPECT_FALSE(Storage::Contains(*engine_, "chain")) << "keys are case-sensitive";
}

TEST_F(StorageFixture, FirstUseCreatesOneStoreThatSurvivesSceneLoads) {
    Storage::Set(*engine_, "BackNum", "3");
    EXPECT_EQ(StoreObjects(), 1);
    EXPECT_NE(engine_->scenes.Find("Storage"), nullptr);
    // The frame run after this request lets the load take effect before the store is counted and
    // read again.
    engine_->scenes.LoadScene("Empty");
    Frame();
    EXPECT_EQ(StoreObjects(), 1);
    EXPECT_EQ(Storage::Get(*engine_, "BackNum"), "3");
}

TEST_F(StorageFixture, TwoInstanceReadsWithoutAStoreReturnTheSameComponent) {
    Storage* first = &Storage::Instance(*engine_);
    Storage* second = &Storage::Instance(*engine_);
    EXPECT_EQ(first, second);
    EXPECT_EQ(StoreObjects(), 1);
}

// Each engine has its own store: values set on one are never seen on another.
TEST_F(StorageFixture, EachEngineHasItsOwnStore) {
    platform::Engine other(2, dir_.string());
    other.registry.Register<Storage>("Storage");
    other.scenes.LoadSceneNow("Empty");
    Storage::Set(*engine_, "Chain", "5");
    Storage::Set(other, "Chain", "3");
    Storage::Set(other, "BackNum", "2");
    EXPECT_EQ(Storage::Get(*engine_, "Chain"), "5");
    EXPECT_EQ(Storage::Get(other, "Chain"), "3");
    EXPECT_FALSE(Storage::Contains(*engine_, "BackNum"));
    EXPECT_NE(&Storage::Instance(*engine_), &Storage::Instance(other));
    EXPECT_EQ(&Storage::Instance(other).GetEngine(), &other);
    // StoreObjects looks at the fixture's engine alone, so the other engine's store is not
    // counted.
    EXPECT_EQ(StoreObjects(), 1);
}

TEST_F(StorageFixture, StoredIntFallsBackOnTextThatIsNotA32BitWholeNumber) {
    struct Case {
        const char* text;
        int expected;
    };
    // The fallback 9 differs from every parsed result, so a 9 can only mean the text was refused:
    // 2147483647 is the largest 32-bit int, and one more gives 9.
    for (const Case& c : {Case{"4", 4}, Case{"-7", -7}, Case{"2147483647", 2147483647},
                          Case{"2147483648", 9}, Case{"4x", 9}, Case{"", 9}, Case{" 4", 9}}) {
        Storage::Set(*engine_, "K", c.text);
        EXPECT_EQ(StoredInt(*engine_, "K", 9), c.expected) << '"' << c.text << '"';
    }
}

} // namespace
} // namespace tileback
