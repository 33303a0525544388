/*
 * Lets a command stop by exception, and turns whatever it throws into a GuardResult, with an error
 * box for everything but Abort.
 */
#include "errors.h"

#include "dialogs.h"

#include <new>

namespace platform {

void abandon() { throw Abort(); }

void fail(const QString& message) { throw Failure(message); }

GuardResult runGuarded(const QString& caption, const std::function<void()>& command)
{
    // Abort and Failure derive from std::exception, so their handlers must precede the general
    // one; otherwise an Abort would show a box.
    try {
        command();
        return GuardResult::Completed;
    } catch (const Abort&) {
        return GuardResult::Aborted;
    } catch (const Failure& failure) {
        showError(caption, failure.message());
    } catch (const std::bad_alloc&) {
        showError(caption, QStringLiteral("Không đủ bộ nhớ để thực hiện lệnh."));
    } catch (const std::exception& e) {
        showError(caption, QString::fromUtf8(e.what()));
    } catch (...) {
        showError(caption, QStringLiteral("Lỗi không xác định."));
    }
    return GuardResult::Failed;
}

} // namespace platform
