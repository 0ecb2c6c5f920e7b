// Start-up: registers the window classes, opens the intro window and runs the event loop.
#pragma once

namespace app {

// Registers every window class of the program with the window registry.
void defineWindows();

// Runs the program; returns the process's exit status.
int run(int argc, char **argv);

} // namespace app
