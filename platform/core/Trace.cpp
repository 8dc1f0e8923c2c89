#include "platform/core/Trace.h"

namespace platform {

bool Trace::Open(const std::string& path) {
    out_.open(path, std::ios::out | std::ios::trunc);
    return out_.is_open();
}

void Trace::Write(std::string_view type, nlohmann::json fields) {
    if (!out_.is_open()) {
        return;
    }
    nlohmann::ordered_json line;
    line["t"] = clock_.Time();
    line["frame"] = clock_.FrameCount();
    line["type"] = type;
    for (auto& [key, value] : fields.items()) {
        line[key] = value;
    }
    out_ << line.dump() << '\n';
    out_.flush();
}

} // namespace platform
