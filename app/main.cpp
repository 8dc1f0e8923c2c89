// The tileback executable: reads the command line and runs the App, in a
// window or headless.
#include "app/App.h"

#include "app/GameHooks.h"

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
    tileback::AppHooks hooks = tileback::MakeGameHooks(options);
    try {
        tileback::App app(options, hooks);
        return app.Run();
    } catch (const tileback::AppError& e) {
        std::cerr << "tileback: " << e.what() << "\n";
        return e.exitCode;
    }
}
