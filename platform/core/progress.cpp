#include "progress.h"
#include "run_host.h"

namespace platform {
namespace {

class SilentSink : public StatusSink {
public:
    void setPanelText(int, const QString&) override {}
    void setProgress(int, int) override {}
    void processEvents() override {}
};

SilentSink silentSink;
std::chrono::steady_clock::time_point lastPump;

} // namespace

// The installed sink is the window host's panels step.
StatusSink& StatusSink::current()
{
    StatusSink* installed = windowHost().panels;
    return installed ? *installed : silentSink;
}

StatusSink* StatusSink::install(StatusSink* sink)
{
    StatusSink* previous = windowHost().panels;
    windowHost().panels = sink == &silentSink ? nullptr : sink;
    return previous ? previous : &silentSink;
}

void pumpEventsNow()
{
    lastPump = std::chrono::steady_clock::now();
    StatusSink::current().processEvents();
}

void pumpEvents(int intervalMs)
{
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPump >= std::chrono::milliseconds(intervalMs))
        pumpEventsNow();
}

bool pollStop(const StopFlag& flag, int intervalMs)
{
    pumpEvents(intervalMs);
    return flag.requested();
}

RecordingStatusSink::RecordingStatusSink() { previous_ = StatusSink::install(this); }

RecordingStatusSink::~RecordingStatusSink() { StatusSink::install(previous_); }

void RecordingStatusSink::setPanelText(int panel, const QString& text)
{
    if (panel >= 0 && panel < int(std::size(panels_)))
        panels_[panel] = text;
}

} // namespace platform
