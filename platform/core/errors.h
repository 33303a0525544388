#pragma once
// The two ways a command ends early. `Abort` is silent: the user chose to stop
// (Cancel on a save question, a stop button) or has already been told why.
// `Failure` carries a message for the user. Both are caught by runGuarded(),
// the one guard every command runs in, so no exception crosses the event loop.

#include <QString>
#include <exception>
#include <functional>

namespace platform {

class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "aborted"; }
};

class Failure : public std::exception {
public:
    explicit Failure(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

[[noreturn]] void abandon();
[[noreturn]] void fail(const QString& message);

enum class GuardResult { Completed, Aborted, Failed };

// Runs `command`. A silent Abort ends it quietly; a Failure, or any other
// exception, is shown in an error box under `caption`.
GuardResult runGuarded(const QString& caption, const std::function<void()>& command);

} // namespace platform
