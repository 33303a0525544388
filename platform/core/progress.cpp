/*
 * Throttles event pumping through one shared time stamp, which a forced pump also renews, so the
 * next throttled call waits from there.
 */
#include "progress.h"

namespace platform {
namespace {
std::chrono::steady_clock::time_point lastPump;
} // namespace

void pumpEventsNow()
{
    // Stamped before the events run, so a handler that calls pumpEvents within the interval does
    // not pump again.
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
    // Pumping first lets a stop click still waiting in the queue count in this same call.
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
