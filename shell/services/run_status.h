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
// the job has taken: since its first text, or since ComputationStartTime when
// the page set it as the job began.
void MainformShow(const QString& St1, int64_t Idext, int64_t IdextMax);
// A running text with the elapsed time in status panel 3, at every call.
void MainformShow1(const QString& St1);

namespace shell {

// The status step the main window installs in platform::windowHost():
// showText is MainformShow1, showProgress MainformShow, clear empties panel 3
// and hides the progress bar, processEvents is the throttled event pump
// (platform::pumpEvents). The texts go to the installed status sink.
platform::RunStatus& windowRunStatus();

// A command of the window begins and ends: the texts of a run inside it are
// timed from the run's own start, not from an earlier job's. endStatusJob
// returns the last text the run wrote in panel 3 (null when it wrote none),
// for the caller to clear it if it still stands; nested commands count as one.
void beginStatusJob();
QString endStatusJob();

} // namespace shell
