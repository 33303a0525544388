#pragma once
// The status-bar texts of a long run, written into status panel 3 of the
// main window.

#include <QString>
#include <cstdint>

// Progress of step `Idext` of `IdextMax` in status panel 3, at every tenth
// percent (nothing for runs of fewer than 100 steps), after `St1` and the time
// since ComputationStartTime.
void MainformShow(const QString& St1, int64_t Idext, int64_t IdextMax);
// A running text with the elapsed time in status panel 3, at every call.
void MainformShow1(const QString& St1);
