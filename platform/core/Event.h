#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

// A list of listeners without arguments, called in the order they were added.
// Raising calls the listeners present when the raise begins.
class Event {
public:
    using Listener = std::function<void()>;
    using Token = std::uint64_t;

    // Adds a listener; the token removes it again.
    Token Add(Listener listener) {
        listeners_.emplace_back(++nextToken_, std::move(listener));
        return nextToken_;
    }
    void Remove(Token token) {
        std::erase_if(listeners_, [token](const auto& entry) { return entry.first == token; });
    }
    // A copy of the listeners as they are now, in order.
    std::vector<Listener> Snapshot() const {
        std::vector<Listener> out;
        out.reserve(listeners_.size());
        for (const auto& entry : listeners_) {
            out.push_back(entry.second);
        }
        return out;
    }
    void Raise() const {
        for (const auto& listener : Snapshot()) {
            listener();
        }
    }
    std::size_t Count() const { return listeners_.size(); }

private:
    std::vector<std::pair<Token, Listener>> listeners_;
    Token nextToken_ = 0;
};

} // namespace platform
