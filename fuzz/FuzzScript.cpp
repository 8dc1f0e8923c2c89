// SPDX-License-Identifier: MIT
// The scripted-input reader: any bytes are a script that reads or one
// ScriptError naming the line.
#include "FuzzSupport.h"

#include "app/Script.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tileback::fuzz::QuietStderr();
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        tileback::ParseScript(text, "fuzz.txt");
    } catch (const tileback::ScriptError&) {
    }
    return 0;
}
