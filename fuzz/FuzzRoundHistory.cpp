// The round history as the game reads it: any bytes in DIR/history.jsonl
// read as rounds (a torn tail dropped) or are set aside, never crash; and
// what reads is written back to the same rounds.
#include "FuzzSupport.h"

#include "records/HistoryLines.h"
#include "records/RoundHistory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tileback::fuzz::QuietStderr();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const tileback::HistoryRead read = tileback::HistoryLines::Parse(bytes);
    if (read.fault.empty()) {
        const tileback::HistoryRead again =
            tileback::HistoryLines::Parse(tileback::HistoryLines::Text(read.content));
        if (!again.fault.empty() || again.content.rounds.size() != read.content.rounds.size() ||
            again.content.days.size() != read.content.days.size()) {
            std::abort();
        }
    }
    static const std::filesystem::path dir = tileback::fuzz::ScratchDirectory() / "history";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / tileback::RoundHistory::kFileName;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    tileback::RoundHistory history(path.string());
    history.Add(tileback::HistoryRound{.when = 1714521600});
    return 0;
}
