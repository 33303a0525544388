#include "run_status.h"

#include "program_values.h"

#include "shell/core/shell_rules.h"

#include "platform/core/progress.h"

void MainformShow(const QString& St1, int64_t Idext, int64_t IdextMax)
{
    const auto text = shell::mainformShowText(St1, Idext, IdextMax,
                                              shell::elapsedSince(ComputationStartTime, QTime::currentTime()));
    if (text)
        platform::setStatusText(3, *text);
}

void MainformShow1(const QString& St1)
{
    platform::setStatusText(3, shell::mainformShow1Text(St1, shell::elapsedSince(ComputationStartTime, QTime::currentTime())));
}
