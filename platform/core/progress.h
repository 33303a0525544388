#pragma once
// Status-bar texts, a progress position, and the "process pending events"
// hook. Long computations run on the UI thread; they call pumpEvents() between
// steps so the window stays live and a stop button can set their StopFlag.

#include <QString>
#include <atomic>
#include <chrono>

namespace platform {

class StatusSink {
public:
    virtual ~StatusSink() = default;
    // Text of status panel `panel` (0-based, as the main window numbers them).
    virtual void setPanelText(int panel, const QString& text) = 0;
    // Progress `position` of `maximum`; maximum 0 hides the bar.
    virtual void setProgress(int position, int maximum) = 0;
    // Runs the pending window events once.
    virtual void processEvents() = 0;

    // The installed sink (the window host's panels step, run_host.h); a
    // silent one until the main window installs its own.
    static StatusSink& current();
    static StatusSink* install(StatusSink* sink);
};

inline void setStatusText(int panel, const QString& text) { StatusSink::current().setPanelText(panel, text); }
inline void setProgress(int position, int maximum) { StatusSink::current().setProgress(position, maximum); }

// Processes pending events, at most once every `intervalMs` milliseconds, so
// that it can be called from tight loops at little cost.
void pumpEvents(int intervalMs = 40);
// Processes pending events now.
void pumpEventsNow();

// Set by a stop button (or F9), polled by the running computation.
class StopFlag {
public:
    void request() { stop_.store(true, std::memory_order_relaxed); }
    void reset() { stop_.store(false, std::memory_order_relaxed); }
    bool requested() const { return stop_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> stop_{false};
};

// Pumps events (throttled) and tells whether a stop was asked for meanwhile.
bool pollStop(const StopFlag& flag, int intervalMs = 40);

// A sink that keeps what it was told, for tests.
class RecordingStatusSink : public StatusSink {
public:
    RecordingStatusSink();            // installs itself
    ~RecordingStatusSink() override;  // puts back the one it replaced
    RecordingStatusSink(const RecordingStatusSink&) = delete;
    RecordingStatusSink& operator=(const RecordingStatusSink&) = delete;

    void setPanelText(int panel, const QString& text) override;
    void setProgress(int position, int maximum) override { position_ = position; maximum_ = maximum; }
    void processEvents() override { ++pumps_; }

    QString panel(int index) const { return index >= 0 && index < int(std::size(panels_)) ? panels_[index] : QString(); }
    int position() const { return position_; }
    int maximum() const { return maximum_; }
    int pumps() const { return pumps_; }

private:
    QString panels_[16];
    int position_ = 0;
    int maximum_ = 0;
    int pumps_ = 0;
    StatusSink* previous_ = nullptr;
};

} // namespace platform
