#include "companion/ui/vostel_form.h"
#include "platform/core/ui/qt_dialogs.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vostel"));
    TFormVostel window;
    platform::QtDialogs dialogs(&window);
    platform::Dialogs::install(&dialogs);
    window.show();
    const int rc = app.exec();
    platform::Dialogs::install(nullptr);
    return rc;
}
