// SPDX-License-Identifier: MIT
// The desktop's main loop: the program runs the frames itself.
#include "app/MainLoop.h"

#include "app/App.h"

#include <iostream>

namespace tileback {

int RunMainLoop(Options options, const AppFactory& make) {
    try {
        std::unique_ptr<App> app = make(options);
        return app->Run();
    } catch (const AppError& e) {
        std::cerr << "tileback: " << e.what() << "\n";
        return e.exitCode;
    }
}

} // namespace tileback
