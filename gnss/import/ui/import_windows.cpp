#include "gnss/import/ui/import_windows.h"

#include "gnss/import/registry.h"
#include "gnss/import/ui/form_change_time_rinex.h"
#include "gnss/import/ui/form_nhap_kt_truc.h"
#include "gnss/import/ui/port_drv_form.h"

namespace gnss_import_ui {

void RegisterGnssImportWindows() { gnss_import::RegisterGnssImport(CoordSystemDialog()); }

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
