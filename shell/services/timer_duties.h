#pragma once
// Duties of the main window's one-second timer (the drawing command chain,
// the wait for an outside program's result).

#include <functional>

namespace shell {

// Adds a duty; returns an id for its removal.
int addTimerDuty(std::function<void()> duty);
void removeTimerDuty(int id);
// Runs every duty once (the timer's tick).
void runTimerDuties();

} // namespace shell
