#pragma once
// What the approximate coordinates need of the run that calls them, as
// composed steps (the pattern of platform/core/run_host.h): the window's
// steps (questions, the status text, the stop flag, the event pump, the
// input-error window) and three steps of the run they are part of. A plane
// run composes it over its own host (approxHostOf in approx_engine_bridge.h);
// tests and benchmarks use TestApproxHost.

#include "platform/core/run_host.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace plane_engine::approx {

// Thrown when the run's stop step returns (or there is none).
struct ApproxRunStopped {};

struct ApproxHost {
    platform::RunHost window = platform::windowHost();
    // Ends the run: resets the engine and abandons through the run's abort
    // point. Meant never to return; when it does, ApproxRunStopped is thrown.
    std::function<void()> stopRun = [] {};
    // Appends one line to the engine's error log.
    std::function<void(const QString&)> appendError = [](const QString&) {};
    // The text of the question or error about to be shown (the page's sErr).
    std::function<void(const QString&)> setPendingMessage = [](const QString&) {};

    // The page's Stop flag (a press of the stop button).
    bool stopRequested() const { return window.stopRequested(); }
    [[noreturn]] void stop() const
    {
        stopRun();
        throw ApproxRunStopped{};
    }
    // Status-bar text of a long step.
    void showProgress(const QString& text) const { window.showText(text); }
    // Lets the window process its pending events.
    void processEvents() const { window.processEvents(); }
    platform::DialogAnswer ask(const QString& caption, const QString& text, platform::DialogButtons buttons,
                               platform::DialogIcon icon) const
    {
        return window.ask(caption, text, buttons, icon);
    }
};

// A host for tests and benchmarks: the stop flag raised at once (stopFlag)
// or at a pump (stopAfterPumps), progress texts and error lines kept, a stop
// counted and thrown as ApproxRunStopped. Questions go to the window's
// dialogs as they were when it was made.
class TestApproxHost {
public:
    platform::StopFlag stopFlag;
    int stopAfterPumps = -1; // raise the stop flag at this pump (0: the first); -1: never
    int stops = 0;
    int pumps = 0;
    QStringList progress;
    QStringList errors;
    QString pending;

    TestApproxHost()
    {
        host_.window.stop = &stopFlag;
        host_.window.status = &status_;
        host_.stopRun = [this] { ++stops; };
        host_.appendError = [this](const QString& line) { errors << line; };
        host_.setPendingMessage = [this](const QString& text) { pending = text; };
    }
    TestApproxHost(const TestApproxHost&) = delete;
    TestApproxHost& operator=(const TestApproxHost&) = delete;

    operator const ApproxHost&() const { return host_; }
    const ApproxHost& host() const { return host_; }

private:
    struct Status : platform::RunStatus {
        TestApproxHost& owner;
        explicit Status(TestApproxHost& o) : owner(o) {}
        void showText(const QString& text) override { owner.progress << text; }
        void showProgress(const QString&, int64_t, int64_t) override {}
        void clear() override {}
        void processEvents() override
        {
            if (owner.stopAfterPumps >= 0 && owner.pumps >= owner.stopAfterPumps)
                owner.stopFlag.request();
            ++owner.pumps;
        }
    };
    Status status_{*this};
    ApproxHost host_;
};

} // namespace plane_engine::approx
