// SPDX-License-Identifier: MIT
#include "records/PendingWork.h"

#include "platform/files/FileLock.h"
#include "platform/files/WholeFile.h"
#include "records/LocalStorage.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <iostream>

namespace tileback {

namespace {

// Far more than 100 entries take.
constexpr std::size_t kMaxFileBytes = 64 * 1024;
// The longest settings text or score an entry may hold.
constexpr std::size_t kMaxText = 64;

// The type test comes first because get_ref throws on a value that is not a string. The size
// counts bytes, not characters: 22 characters of three bytes each make 66 and are refused.
bool IsShortText(const nlohmann::json& value) {
    return value.is_string() && !value.get_ref<const std::string&>().empty() &&
           value.get_ref<const std::string&>().size() <= kMaxText;
}

// The content of `bytes`, or nothing when it is not a pending file's.
std::optional<PendingWork::Content> Parse(const std::string& bytes) {
    // The false turns parse exceptions off: broken text gives a discarded value, which is_object()
    // refuses just as it does an array or a number.
    const nlohmann::json json = nlohmann::json::parse(bytes, nullptr, false);
    if (!json.is_object()) {
        return std::nullopt;
    }
    PendingWork::Content content;
    const auto registrations = json.find("registrations");
    if (registrations == json.end() || !registrations->is_array() ||
        registrations->size() > PendingWork::kMaxRegistrations) {
        return std::nullopt;
    }
    for (const nlohmann::json& entry : *registrations) {
        // value() needs an object, hence the order. A missing key yields null, which IsShortText
        // refuses, so the entry[...] reads below find their keys. One bad entry refuses the whole
        // file.
        if (!entry.is_object() || !IsShortText(entry.value("key", nlohmann::json())) ||
            !IsShortText(entry.value("chainAndN", nlohmann::json())) ||
            !IsShortText(entry.value("score", nlohmann::json()))) {
            return std::nullopt;
        }
        content.registrations.push_back({entry["key"].get<std::string>(),
                                         entry["chainAndN"].get<std::string>(),
                                         entry["score"].get<std::string>()});
    }
    const auto rename = json.find("rename");
    // An absent rename and a null one both mean that none is pending.
    if (rename != json.end() && !rename->is_null()) {
        if (!IsShortText(*rename)) {
            return std::nullopt;
        }
        content.rename = rename->get<std::string>();
    }
    return content;
}

std::string Text(const PendingWork::Content& content) {
    nlohmann::json registrations = nlohmann::json::array();
    for (const PendingWork::Registration& r : content.registrations) {
        // Three braced pairs that each begin with a string become one JSON object, with the keys
        // Parse looks up.
        registrations.push_back({{"key", r.key}, {"chainAndN", r.chainAndN}, {"score", r.score}});
    }
    nlohmann::json json = {{"registrations", std::move(registrations)},
                           {"rename", content.rename ? nlohmann::json(*content.rename)
                                                     : nlohmann::json(nullptr)}};
    // Pure ASCII; a text that is not UTF-8 becomes U+FFFD rather than failing.
    return json.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

// Takes no lock itself: Update calls it with the lock held, PendingWork::Read without. A missing
// file is the plain empty case and stays silent, while a failed read and a failed parse share one
// message.
PendingWork::Content Load(const std::string& path) {
    const platform::FileContent file = platform::WholeFile::Read(path, kMaxFileBytes);
    if (file.status == platform::FileContent::Status::Missing) {
        return {};
    }
    std::optional<PendingWork::Content> content;
    if (file.status == platform::FileContent::Status::Read) {
        content = Parse(file.bytes);
    }
    if (!content) {
        std::cerr << "tileback: cannot read " << path
                  << ": it is not a list of pending ranking work; it counts as nothing pending\n";
        return {};
    }
    return *content;
}

// Under the lock: reads, applies `change` (false leaves the file) and writes.
void Update(platform::Engine& engine, const std::function<bool(PendingWork::Content&)>& change) {
    const std::string path = PendingWork::Path(engine);
    if (path.empty()) {
        return;
    }
    LocalStorage& storage = LocalStorage::Of(engine);
    // Comes before the lock because the lock file lies in the parent of the storage directory,
    // which must exist by then.
    if (auto failure = platform::WholeFile::CreateDirectories(storage.StorageDirectory())) {
        std::cerr << "tileback: cannot save " << path << ": " << *failure << "\n";
        return;
    }
    // Held to the end of the function, so no other game that takes the lock can write between this
    // load and the replacement, which would lose its entry.
    const platform::FileLock lock(storage.LockPath());
    PendingWork::Content content = Load(path);
    if (!change(content)) {
        return;
    }
    if (auto failure = platform::WholeFile::Replace(path, Text(content))) {
        std::cerr << "tileback: cannot save " << path << ": " << *failure
                  << "; the old file is left as it was\n";
    }
}

} // namespace

std::string PendingWork::Path(platform::Engine& engine) {
    const std::string dir = LocalStorage::Of(engine).StorageDirectory();
    return dir.empty() ? "" : dir + "/pending";
}

PendingWork::Content PendingWork::Read(platform::Engine& engine) {
    const std::string path = Path(engine);
    return path.empty() ? Content{} : Load(path);
}

void PendingWork::Add(platform::Engine& engine, const Registration& registration) {
    Update(engine, [&](Content& content) {
        // Makes room before adding: 100 stored entries shrink to 99 and the new one makes 100
        // again. A list of 101 would be refused whole by Parse at the next read.
        while (content.registrations.size() >= kMaxRegistrations) {
            const Registration& oldest = content.registrations.front();
            std::cerr << "tileback: more than " << kMaxRegistrations
                      << " registrations are waiting for the ranking server; the oldest (score "
                      << oldest.score << " under " << oldest.chainAndN << ") is dropped\n";
            // Invalidates `oldest`, so the message is printed first.
            content.registrations.erase(content.registrations.begin());
        }
        content.registrations.push_back(registration);
        return true;
    });
}

void PendingWork::Remove(platform::Engine& engine, const std::string& key) {
    Update(engine, [&](Content& content) {
        const auto before = content.registrations.size();
        std::erase_if(content.registrations,
                      [&](const Registration& r) { return r.key == key; });
        // An unchanged size means no entry had the key, and the file is then not rewritten.
        return content.registrations.size() != before;
    });
}

void PendingWork::SetRename(platform::Engine& engine, const std::string& name) {
    Update(engine, [&](Content& content) {
        // Only one rename is held, so a newer name replaces one still waiting.
        content.rename = name;
        return true;
    });
}

void PendingWork::ClearRename(platform::Engine& engine, const std::string& name) {
    Update(engine, [&](Content& content) {
        // An empty optional differs from any string, so nothing pending also ends here. If "A" was
        // sent and "B" set meanwhile, clearing "A" leaves "B" waiting.
        if (content.rename != name) {
            return false;
        }
        content.rename.reset();
        return true;
    });
}

} // namespace tileback
