// SPDX-License-Identifier: MIT
#include "records/SettingsFile.h"

#include "platform/core/Disposable.h"
#include "platform/scene/Engine.h"
#include "records/JsonModel.h"
#include "records/LocalStorage.h"

#include <optional>
#include <string>

namespace tileback {

namespace {

constexpr const char* kFileName = "settings";

// The file's storage and what is still to be written to it, as a service of
// the engine. The storage follows the data file's directory: a test that
// points the engine elsewhere gets a file there.
struct Kept {
    // Holds a reference to the engine that owns it as a service, so copying is ruled out: a copy
    // would write the same pending change a second time when destroyed.
    explicit Kept(platform::Engine& owner) : engine(owner) {}
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;
    ~Kept() {
        // The last change must outlive a window closed at once.
        if (pending) {
            // Uses storage directly instead of Storage(): the subscriber in Keep() calls Storage()
            // before it sets pending, so storage is filled whenever pending is, and no other
            // engine service has to be looked up during destruction.
            storage->Write(*pending);
        }
    }

    // Compares the current data directory with the one last used and rebuilds the storage when
    // they differ, so a reference returned earlier does not outlast a change of directory. An
    // empty directory is passed on as nullopt.
    LocalStorage& Storage() {
        const std::string dir = LocalStorage::Of(engine).DataDirectory();
        if (!storage || dir != directory) {
            directory = dir;
            storage.emplace(dir.empty() ? std::nullopt : std::optional<std::string>(dir),
                            kFileName);
        }
        return *storage;
    }

    platform::Engine& engine;
    std::string directory;
    std::optional<LocalStorage> storage;
    std::optional<JsonModel::SettingsFile> pending;
    double changedAt = 0.0;
    platform::Disposable following;
};

Kept& KeptOf(platform::Engine& engine) {
    if (Kept* kept = engine.services.Find<Kept>()) {
        return *kept;
    }
    return engine.services.Set<Kept>(engine);
}

JsonModel::SettingsFile ToRecord(const PlayerSettings& s) {
    JsonModel::SettingsFile record;
    record.volume = s.volume;
    record.mute = s.mute;
    record.language = std::string(LanguageChoiceName(s.language));
    record.reducedMotion = s.reducedMotion;
    record.colourCues = s.colourCues;
    record.lastChain = s.lastChain;
    record.lastBackNum = s.lastBackNum;
    return record;
}

PlayerSettings FromRecord(const JsonModel::SettingsFile& record) {
    PlayerSettings s;
    s.volume = record.volume.value_or(s.volume);
    s.mute = record.mute.value_or(s.mute);
    if (record.language) {
        // Checked on reading (LocalStorage::CheckStored).
        s.language = ParseLanguageChoice(*record.language).value_or(s.language);
    }
    s.reducedMotion = record.reducedMotion.value_or(s.reducedMotion);
    s.colourCues = record.colourCues.value_or(s.colourCues);
    // These two are copied as they stand, with no default filled in, so a key missing from the
    // file stays missing in the settings.
    s.lastChain = record.lastChain;
    s.lastBackNum = record.lastBackNum;
    return s;
}

} // namespace

std::string SettingsFile::Path(platform::Engine& engine) {
    return KeptOf(engine).Storage().StoragePath();
}

PlayerSettings SettingsFile::Read(platform::Engine& engine) {
    const auto record = KeptOf(engine).Storage().Read<JsonModel::SettingsFile>();
    return record ? FromRecord(*record) : PlayerSettings{};
}

void SettingsFile::Write(platform::Engine& engine, const PlayerSettings& settings) {
    Kept& kept = KeptOf(engine);
    // Drops the older queued change, which a later Poll(), Flush() or the destructor would
    // otherwise write over these settings.
    kept.pending.reset();
    kept.Storage().Write(ToRecord(settings));
}

void SettingsFile::Keep(platform::Engine& engine) {
    Kept& kept = KeptOf(engine);
    Settings& settings = Settings::Of(engine);
    // The old subscription goes before Set(), and the new one comes after it, so that values just
    // read from the file are not queued to be written back to it.
    kept.following.Dispose();
    settings.Set(Read(engine));
    kept.following = settings.Changes().Subscribe([&engine, &kept](const PlayerSettings& now) {
        kept.Storage();
        kept.pending = ToRecord(now);
        // Each change restarts the wait: with changes at 1.0 s and 1.2 s, the first Poll() at or
        // after 1.45 s writes only the second.
        kept.changedAt = engine.clock.Time();
    });
}

void SettingsFile::Flush(platform::Engine& engine) {
    // Find() rather than KeptOf(), so that a call made before the settings are in use creates
    // nothing.
    Kept* kept = engine.services.Find<Kept>();
    if (kept && kept->pending) {
        const JsonModel::SettingsFile record = *kept->pending;
        kept->pending.reset();
        kept->Storage().Write(record);
    }
}

void SettingsFile::Poll(platform::Engine& engine) {
    Kept* kept = engine.services.Find<Kept>();
    if (kept && kept->pending && engine.clock.Time() - kept->changedAt >= kQuietSeconds) {
        Flush(engine);
    }
}

} // namespace tileback
