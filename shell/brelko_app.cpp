/*
 * Runs the program from splash to exit code. The splash is up while the main window is built; if
 * building throws, the message is shown and 1 is returned, otherwise the message loop's own code
 * is. The dialog service is installed before anything can need it and the previous one is put back
 * on both ways out.
 */
#include "brelko_app.h"

#include "assembly.h"

#include "form_wait.h"
#include "main_form.h"

#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/ui/qt_dialogs.h"
#include "platform/core/ui/vietnamese_texts.h"

#include <QApplication>
#include <QStandardPaths>
#include <memory>

namespace shell {

int runBrelko(QApplication& app)
{
    prepareApplication(app);
    platform::QtDialogs dialogs;
    platform::Dialogs* previous = platform::Dialogs::install(&dialogs);

    FormWait = new TFormWait;
    FormWait->show();
    FormWait->repaint();
    FormWait->Loading(1);

    std::unique_ptr<TMainForm> window;
    QString failure;
    try {
        TMainFormOptions options;
        // The first argument is the program itself, so it is dropped.
        options.arguments = app.arguments().mid(1);
        options.instanceFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        options.loading = [](int percent) {
            if (FormWait)
                FormWait->Loading(percent);
        };
        // The window is the whole assembly: its pages, forms and commands
        // (shell/assembly.h); the UI tests build the same one.
        window = std::make_unique<TMainForm>(options);
    } catch (const platform::Failure& f) {
        failure = f.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The splash goes on success and on failure alike, before an error box could open behind it.
    delete FormWait;
    FormWait = nullptr;
    if (!window) {
        // A program with missing pieces would fail later in worse ways.
        platform::showError(QStringLiteral("BRELKO"), QStringLiteral("Không khởi động được chương trình:\n") + failure);
        platform::Dialogs::install(previous);
        return 1;
    }
    dialogs.setParent(window.get());
    window->show();
    const int rc = app.exec();
    // The window is destroyed while `dialogs` is still installed, so anything it asks during its
    // destruction still finds the service.
    window.reset();
    platform::Dialogs::install(previous);
    return rc;
}

} // namespace shell
