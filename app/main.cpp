// SPDX-License-Identifier: MIT
// The tileback executable: reads the command line and runs the App, in a
// window, headless or in a browser's page.
#include "app/App.h"

#include "app/GameHooks.h"
#include "app/HistoryCommand.h"
#include "app/MainLoop.h"
#include "app/Options.h"
#include "app/VerifyRound.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    tileback::Options options;
    if (const auto code = tileback::ReadCommandLine("tileback", args, options)) {
        return *code;
    }
    if (options.exportFile) {
        return tileback::ExportHistory(options);
    }
    if (options.importFile) {
        return tileback::ImportHistory(options);
    }
    if (options.replay) {
        if (options.verify) {
            return tileback::VerifyRoundFile(options);
        }
        // A replay is a round of scene "Main", its settings and seed the record's.
        options.scene = "Main";
    }
    return tileback::RunMainLoop(options, [](const tileback::Options& o) {
        return std::make_unique<tileback::App>(o, tileback::MakeGameHooks(o));
    });
}
