#pragma once
// The input-error window as the readers reach it: the window host's error
// step (platform/core/run_host.h). The window (TLog, the global `Log`)
// implements it; tests install a recorder.

#include "platform/core/run_host.h"

using InputErrorWindow = platform::InputErrorWindow;

// The installed window; null until the main window installs its own.
InputErrorWindow* inputErrorWindow();
// Installs `window` (not owned) as the window host's error step; returns the
// one it replaces.
InputErrorWindow* installInputErrorWindow(InputErrorWindow* window);
