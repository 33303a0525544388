/*
 * Joins the GNSS readers to their windows: RegisterGnssImportWindows fills a TReaderWindows with
 * callbacks for the dialogs and passes it to RegisterGnssImport. The two Show functions make their
 * dialog on first use, keep it in a global and run it modally, so its contents last from one
 * opening to the next for as long as the dialog lives.
 */
#include "gnss/import/ui/import_windows.h"

#include "gnss/import/registry.h"
#include "gnss/import/ui/form_change_time_rinex.h"
#include "gnss/import/ui/form_nhap_kt_truc.h"
#include "gnss/import/ui/port_drv_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>

namespace gnss_import_ui {

QString PickFolder(QWidget* parent, const QString& start)
{
    QFileDialog dialog(parent, QStringLiteral("Mở thư mục"), start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Chọn"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Thư mục"));
    // Accepting with nothing selected gives the same empty string as cancelling.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first() : QString();
}

void RegisterGnssImportWindows()
{
    gnss_import::TReaderWindows windows;
    windows.coordSystem = CoordSystemDialog();
    windows.pickFolder = [] { return PickFolder(QApplication::activeWindow()); };
    windows.pickFile = [](const QString& filter) {
        // "Name (*.LOG)|*.LOG|Name (*.*)|*.*": the names are Qt's filters.
        const QStringList parts = filter.split(QLatin1Char('|'));
        // Texts stand at even places and patterns at odd ones, so steps of two keep the texts. The
        // example above becomes "Name (*.LOG);;Name (*.*)", from which Qt reads the patterns in
        // parentheses.
        QStringList filters;
        for (qsizetype i = 0; i < parts.size(); i += 2)
            filters << parts[i].trimmed();
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(), filters.join(QStringLiteral(";;")));
    };
    // A reader found heights that need no conversion: the compiler form's
    // box is unticked (found by its name, the form lives in another module).
    windows.anomalyConversionOff = [] {
        // Every widget of that name is tried, and the cast passes over one that is no button. With
        // no such widget nothing happens.
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String("CBTinhchuyenDT"))
                if (auto* box = qobject_cast<QAbstractButton*>(w))
                    box->setChecked(false);
    };
    gnss_import::RegisterGnssImport(windows);
}

void ShowChangeTimeRinex(QWidget* mainWindow)
{
    if (!FormChangeTimeRinex)
        FormChangeTimeRinex = new TFormChangeTimeRinex(mainWindow);
    FormChangeTimeRinex->exec();
}

void ShowPortDrvForm(QWidget* mainWindow)
{
    if (!PortDrvForm)
        PortDrvForm = new TPortDrvForm(mainWindow);
    PortDrvForm->exec();
}

} // namespace gnss_import_ui
