// SPDX-License-Identifier: MIT
// The local data file as the game reads it: any bytes in DIR/storage/data
// read as a record or as nothing stored (with one line on stderr).
#include "FuzzSupport.h"

#include "platform/scene/Engine.h"
#include "records/LocalData.h"
#include "records/LocalStorage.h"

#include <cstddef>
#include <cstdint>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tileback::fuzz::QuietStderr();
    static platform::Engine engine;
    static const std::filesystem::path dir = [] {
        const std::filesystem::path d = tileback::fuzz::ScratchDirectory() / "data";
        std::filesystem::create_directories(d / "storage");
        tileback::LocalStorage::SetDataDirectory(engine, d.string());
        return d;
    }();
    {
        std::ofstream out(dir / "storage" / "data", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    tileback::LocalData::ParseBestScore(tileback::LocalData::BestScore(engine));
    tileback::LocalData::PlayerInfo(engine);
    return 0;
}
