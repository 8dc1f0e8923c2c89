// The tileback executable: reads the command line and runs the App, in a
// window, headless or in a browser's page.
#include "app/App.h"

#include "app/GameHooks.h"
#include "app/MainLoop.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    tileback::Options options;
    try {
        options = tileback::ParseOptions(args);
    } catch (const tileback::OptionError& e) {
        std::cerr << "tileback: " << e.what() << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << tileback::Usage();
        return 0;
    }
    return tileback::RunMainLoop(options, [](const tileback::Options& o) {
        return std::make_unique<tileback::App>(o, tileback::MakeGameHooks(o));
    });
}
