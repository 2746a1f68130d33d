#pragma once
// The program start up to the message loop: splash, the windows, the pause.
#include <chrono>
#include <functional>

#include "app/program_windows.h"

namespace corvelle::app {

// How long the splash stays on screen after the windows exist.
inline constexpr std::chrono::milliseconds kSplashTime{3000};

// Shows and paints the splash, names the application, creates the program's
// windows, calls `wait` with kSplashTime (no message is handled meanwhile),
// removes the splash and shows the main window, whose closing ends the
// application's message loop. The caller runs the loop.
TProgramWindows StartProgram(const ui::TStartOptions& options,
                             const std::function<void(std::chrono::milliseconds)>& wait);

}  // namespace corvelle::app
