// SPDX-License-Identifier: MIT
#pragma once

#include "app/Options.h"

#include <functional>
#include <memory>

namespace tileback {

class App;

// Makes the App of a run from its options; throws AppError.
using AppFactory = std::function<std::unique_ptr<App>(const Options&)>;

// Runs the game of a command line to its end: the one place that knows who
// drives the frames. On a desktop the program does: it makes the App, runs
// its frames one after another (App::Run) and returns the exit status. In a
// browser the page's event loop must go on between frames: the data
// directory is first loaded from the browser's storage, then the App is made
// and the browser runs one frame each time it paints, the App living on
// between them; this returns 0 at once, and a run that ends (--frames,
// --seconds, a fault) ends the page's program with its status. Either way an
// AppError is told on stderr in one line, its code the exit status.
int RunMainLoop(Options options, const AppFactory& make);

} // namespace tileback
