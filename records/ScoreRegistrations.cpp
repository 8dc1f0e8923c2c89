// SPDX-License-Identifier: MIT
#include "records/ScoreRegistrations.h"

#include "platform/net/HttpError.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "records/API.h"
#include "records/LocalData.h"
#include "records/PendingWork.h"

#include <random>
#include "records/RoundHistory.h"

namespace tileback {

namespace {

// A key no other pending registration has: 64 bits from the system's source.
std::string NewKey() {
    // Two 32-bit draws fill the high and low halves.
    std::random_device source;
    const std::uint64_t bits = (std::uint64_t{source()} << 32) ^ source();
    const char* hex = "0123456789abcdef";
    std::string key(16, '0');
    for (int i = 0; i < 16; ++i) {
        // Writes the highest four bits first: i = 0 shifts by 60, i = 15 by 0. The key always has
        // 16 characters, leading zeros included.
        key[static_cast<std::size_t>(i)] = hex[(bits >> (4 * (15 - i))) & 15u];
    }
    return key;
}

// The HTTP status of a failure; 0 for one that had none.
int StatusOf(const std::exception_ptr& error) {
    try {
        // Rethrowing is how the type behind an exception_ptr is reached; the pointer must not be
        // null.
        std::rethrow_exception(error);
    } catch (const platform::net::HttpError& e) {
        return e.Status();
    } catch (...) {
        return 0;
    }
}

} // namespace

void ScoreRegistrations::Awake() {
    // The subscriptions and the retry timer capture this, and their answers can come after the
    // scene that started them has gone.
    Object().DontDestroyOnLoad();
}

bool ScoreRegistrations::RefusedForGood(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const API::NoPlayerIdError&) {
        // Having no id says nothing against the request itself; the retry goes through Attempt,
        // which asks for an id when none is stored.
        return false;
    } catch (const platform::net::HttpError& e) {
        // 404 is also what a wrong token or base URL gets, and 408 and 429
        // ask to come again later.
        const int status = e.Status();
        // So 400 or 403 ends a series, while 404, 429 and 500 lead to another try.
        return status >= 400 && status < 500 && status != 404 && status != 408 && status != 429;
    } catch (...) {
        return false;
    }
}

std::uint64_t ScoreRegistrations::Add(std::unique_ptr<Series> series) {
    // Callbacks carry this number rather than a pointer, so they can look the series up again.
    // Numbers are not reused while the object lives.
    const std::uint64_t id = nextId_++;
    series_.emplace(id, std::move(series));
    return id;
}

void ScoreRegistrations::Start(platform::Engine& engine, std::string chainAndN, std::string score,
                               std::optional<HistoryRound> round, Refused refused,
                               std::optional<API::PlayedRound> played) {
    ScoreRegistrations& self = Instance(engine);
    auto series = std::make_unique<Series>();
    series->played = std::move(played);
    series->chainAndN = std::move(chainAndN);
    series->score = std::move(score);
    series->round = std::move(round);
    series->refused = std::move(refused);
    series->key = NewKey();
    // Noted as pending before the first attempt, so that a run which ends without an answer leaves
    // an entry for Resume. The values come from series because the parameters have been moved
    // from.
    PendingWork::Add(engine, {series->key, series->chainAndN, series->score});
    self.Attempt(self.Add(std::move(series)));
}

void ScoreRegistrations::Resume(platform::Engine& engine) {
    PendingWork::Content pending = PendingWork::Read(engine);
    ScoreRegistrations& self = Instance(engine);
    // The first scene may have started series of this run already (a
    // result screen): those are under way, not left over.
    std::erase_if(pending.registrations, [&](const PendingWork::Registration& r) {
        for (const auto& [id, series] : self.series_) {
            if (series->key == r.key) {
                return true;
            }
        }
        return false;
    });
    if (pending.registrations.empty() && !pending.rename) {
        return;
    }
    // Restored series carry no round, played record or refused callback, so their success marks
    // nothing in the history and a refusal is only traced.
    for (const PendingWork::Registration& r : pending.registrations) {
        auto series = std::make_unique<Series>();
        series->chainAndN = r.chainAndN;
        series->score = r.score;
        series->key = r.key;
        series->restored = true;
        self.waiting_.push_back(self.Add(std::move(series)));
    }
    // The rename is queued after the registrations.
    if (pending.rename) {
        auto series = std::make_unique<Series>();
        series->rename = pending.rename;
        series->restored = true;
        self.waiting_.push_back(self.Add(std::move(series)));
    }
    engine.trace.Write("pendingResumed", {{"registrations", pending.registrations.size()},
                                          {"rename", pending.rename.has_value()}});
    // Only the first starts now; Finish starts the next one each time a restored series ends. With
    // two registrations and a rename, one runs and two wait. The early return above ensures that
    // the queue is not empty here.
    const std::uint64_t first = self.waiting_.front();
    self.waiting_.pop_front();
    self.Attempt(first);
}

// Entry point for first tries and retries alike. It makes sure that an id is stored, then hands
// over to Register; without one it asks the server and goes on when the answer arrives.
void ScoreRegistrations::Attempt(std::uint64_t id) {
    Series& series = *series_.at(id);
    ++series.attempts;
    platform::Engine& engine = GetEngine();
    const auto info = LocalData::PlayerInfo(engine);
    if (info && info->id && !info->id->empty()) {
        Register(id);
        return;
    }
    series.attempt = API::CreatePlayerId(engine).Subscribe(
        [this, id](const JsonModel::PlayerInfo& issued) {
            // Another series, the ranking scene or another game may have
            // stored one meanwhile: that one stays, and this answer is dropped.
            LocalData::StoreIssuedIdentity(GetEngine(), issued);
            Register(id);
        },
        [this, id](std::exception_ptr error) { Failed(id, error); });
}

void ScoreRegistrations::Register(std::uint64_t id) {
    Series& series = *series_.at(id);
    // A series is either a rename or a score registration; one with a rename never reaches the
    // code below.
    if (series.rename) {
        series.attempt =
            API::UpdatePlayerName(GetEngine(), *series.rename)
                .Subscribe(
                    [this, id](const JsonModel::PlayerInfo&) {
                        PendingWork::ClearRename(GetEngine(), *series_.at(id)->rename);
                        Finish(id);
                    },
                    [this, id](std::exception_ptr error) { Failed(id, error); });
        return;
    }
    series.attempt =
        API::ScoreRegistIfNewRecord(GetEngine(), series.chainAndN, series.score, series.played)
            .Subscribe(
                [this, id](const JsonModel::CheckRecord& answer) {
                    Series& done = *series_.at(id);
                    if (done.round) {
                        RoundHistory::Of(GetEngine()).MarkRegistered(*done.round,
                                                                     answer.verified);
                    }
                    // The pending entry goes only once the server has answered; until then a
                    // restart would send the registration again.
                    PendingWork::Remove(GetEngine(), done.key);
                    // Must come last: it erases the series that done refers to.
                    Finish(id);
                },
                [this, id](std::exception_ptr error) { Failed(id, error); });
}

void ScoreRegistrations::Failed(std::uint64_t id, const std::exception_ptr& error) {
    Series& series = *series_.at(id);
    // A final refusal drops the pending entry and ends the series; any other failure keeps the
    // entry and tries again after a delay.
    if (RefusedForGood(error)) {
        platform::Engine& engine = GetEngine();
        if (series.rename) {
            PendingWork::ClearRename(engine, *series.rename);
        } else {
            PendingWork::Remove(engine, series.key);
        }
        // RefusedForGood is true only for HTTP errors from 400 to 499, so the status here is one
        // of those and not 0.
        const int status = StatusOf(error);
        engine.trace.Write("refused", {{"what", series.rename ? "rename" : "registration"},
                                       {"status", status}});
        // Copied because Finish destroys the series. The callback runs last, when the bookkeeping
        // is done, so it may start a new series.
        const Refused refused = series.refused;
        Finish(id);
        if (refused) {
            refused(status);
        }
        return;
    }
    // The delay is the same each time and attempts are not limited here. The series may have ended
    // before the timer fires, hence the lookup by id.
    series.retry = GetEngine().scheduler.StartHeld(kRetryDelay, std::nullopt, [this, id] {
        if (series_.contains(id)) {
            Attempt(id);
        }
    });
}

void ScoreRegistrations::Finish(std::uint64_t id) {
    // Read before the erase, which destroys the series.
    const bool restored = series_.at(id)->restored;
    series_.erase(id);
    // Only a restored series calls up the next. If one started in this run did so too, two
    // restored ones could be under way at once.
    if (restored && !waiting_.empty()) {
        const std::uint64_t next = waiting_.front();
        waiting_.pop_front();
        Attempt(next);
    }
}

} // namespace tileback
