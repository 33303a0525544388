#pragma once
// What the approximate coordinates need of the run that calls them. The
// engine implements it over its host interface (approx_engine_bridge.h);
// tests use TestApproxHost. Questions go through ask(), by default the
// installed platform Dialogs.

#include "platform/core/dialogs.h"

#include <QString>
#include <QStringList>

namespace plane_engine::approx {

class ApproxHost {
public:
    virtual ~ApproxHost() = default;
    // The page's Stop flag (a press of the stop button).
    virtual bool stopRequested() = 0;
    // Ends the run: resets the engine and abandons through the page's abort
    // point. Never returns.
    [[noreturn]] virtual void stopRun() = 0;
    // Status-bar text of a long step.
    virtual void showProgress(const QString& text) = 0;
    // Lets the window process its pending events.
    virtual void processEvents() = 0;
    // Appends one line to the engine's error log.
    virtual void appendError(const QString& line) = 0;
    // The text of the question or error about to be shown (the page's sErr).
    virtual void setPendingMessage(const QString& /*text*/) {}
    // A message box; the answer chosen.
    virtual platform::DialogAnswer ask(const QString& caption, const QString& text, platform::DialogButtons buttons,
                                       platform::DialogIcon icon)
    {
        return platform::Dialogs::current().ask(caption, text, buttons, icon);
    }
};

// Thrown by TestApproxHost::stopRun.
struct ApproxRunStopped {};

// A host for tests and benchmarks: a stop after a number of polls, progress
// texts and error lines kept.
class TestApproxHost : public ApproxHost {
public:
    int stopAfterPolls = -1; // -1: never
    int polls = 0;
    int stops = 0;
    int pumps = 0;
    QStringList progress;
    QStringList errors;
    QString pending;

    bool stopRequested() override { return stopAfterPolls >= 0 && ++polls > stopAfterPolls; }
    [[noreturn]] void stopRun() override { ++stops; throw ApproxRunStopped{}; }
    void showProgress(const QString& text) override { progress << text; }
    void processEvents() override { ++pumps; }
    void appendError(const QString& line) override { errors << line; }
    void setPendingMessage(const QString& text) override { pending = text; }
};

} // namespace plane_engine::approx
