#pragma once
// The status-bar texts of a long run, written into status panel 3 of the
// main window, and the window's status step of a run's host.

#include <QString>
#include <cstdint>

namespace platform {
class RunStatus;
}

// Progress of step `Idext` of `IdextMax` in status panel 3, at every tenth
// percent (nothing for runs of fewer than 100 steps), after `St1` and the time
// since ComputationStartTime.
void MainformShow(const QString& St1, int64_t Idext, int64_t IdextMax);
// A running text with the elapsed time in status panel 3, at every call.
void MainformShow1(const QString& St1);

namespace shell {

// The status step the main window installs in platform::windowHost():
// showText is MainformShow1, showProgress MainformShow, clear empties panel 3
// and hides the progress bar, processEvents is the throttled event pump
// (platform::pumpEvents). The texts go to the installed status sink.
platform::RunStatus& windowRunStatus();

} // namespace shell
