#include "run_status.h"

#include "program_values.h"

#include "shell/core/shell_rules.h"

#include "platform/core/progress.h"
#include "platform/core/run_host.h"


namespace {

// The clock of the job whose texts panel 3 shows. A job is a command of the
// window (a ribbon control, F9) or, outside one, what runs from a first text
// to the status step's clear.
struct JobClock {
    int depth = 0;          // nested commands
    QTime commandBegin;     // when the outermost command began
    QTime firstText;        // the job's first text; invalid before it
    QString lastText;       // the last text the job wrote in panel 3
};

JobClock& jobClock()
{
    static JobClock clock;
    return clock;
}

QTime jobElapsed()
{
    JobClock& c = jobClock();
    const QTime now = QTime::currentTime();
    if (!c.firstText.isValid())
        c.firstText = now;
    // A page that marks when its run began reading (the network pages) is
    // timed from there when it marked it within this job: during this
    // command, or outside commands after the job's first text.
    const QTime since = c.depth > 0 ? c.commandBegin : c.firstText;
    QTime start = c.firstText;
    if (ComputationStartTime.isValid() && since.isValid() && ComputationStartTime >= since && ComputationStartTime <= now) {
        start = ComputationStartTime;
        if (c.depth == 0)
            c.firstText = start;
    }
    return shell::elapsedSince(start, now);
}

void showJobText(const QString& text)
{
    jobClock().lastText = text;
    platform::setStatusText(3, text);
}

} // namespace

void MainformShow(const QString& St1, int64_t Idext, int64_t IdextMax)
{
    const auto text = shell::mainformShowText(St1, Idext, IdextMax, jobElapsed());
    if (text)
        showJobText(*text);
}

void MainformShow1(const QString& St1) { showJobText(shell::mainformShow1Text(St1, jobElapsed())); }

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
        jobClock().firstText = QTime();
        jobClock().lastText = QString();
    }
    void processEvents() override { platform::pumpEvents(); }
};

} // namespace

void beginStatusJob()
{
    JobClock& c = jobClock();
    if (c.depth++ > 0)
        return;
    c.commandBegin = QTime::currentTime();
    c.firstText = QTime();
    c.lastText = QString();
}

QString endStatusJob()
{
    JobClock& c = jobClock();
    if (c.depth == 0 || --c.depth > 0)
        return QString();
    QString last = c.lastText;
    c.firstText = QTime();
    c.lastText = QString();
    c.commandBegin = QTime();
    return last;
}

platform::RunStatus& windowRunStatus()
{
    static WindowRunStatus status;
    return status;
}

} // namespace shell
