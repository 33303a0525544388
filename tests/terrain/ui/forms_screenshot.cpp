// Shows the terrain settings forms on the display for a look: the contour
// settings with the class form beside it. Writes <out>.png when given one.
#include "terrain/ui/surface_forms.h"
#include "ui_cont_set.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TContSet& form = ContSet();
    form.ui()->CBoxMauBemat->setChecked(true);
    form.ui()->CheckBox6->setChecked(true);
    form.setLayerRows({{QStringLiteral("DIA HINH"), true}, {QStringLiteral("DUONG"), false}});
    form.move(40, 40);
    form.show();
    QTimer::singleShot(1500, [&] {
        if (argc > 1)
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[1]));
        app.quit();
    });
    return app.exec();
}
