#include "platform/core/ui/qt_dialogs.h"
#include "shell/main_form.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brelko"));
    TMainForm window;
    platform::QtDialogs dialogs(&window);
    platform::Dialogs::install(&dialogs);
    window.show();
    const int rc = app.exec();
    platform::Dialogs::install(nullptr);
    return rc;
}
