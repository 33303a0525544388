#include "run_status.h"

#include "program_values.h"

#include "shell/core/shell_rules.h"

#include "platform/core/progress.h"
#include "platform/core/run_host.h"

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

namespace shell {
namespace {

class WindowRunStatus final : public platform::RunStatus {
public:
    void showText(const QString& text) override { MainformShow1(text); }
    void showProgress(const QString& text, int64_t index, int64_t maximum) override { MainformShow(text, index, maximum); }
    void clear() override
    {
        platform::setStatusText(3, QString());
        platform::setProgress(0, 0);
    }
    void processEvents() override { platform::pumpEvents(); }
};

} // namespace

platform::RunStatus& windowRunStatus()
{
    static WindowRunStatus status;
    return status;
}

} // namespace shell
