#include "vostel_app.h"

#include "fmain.h"
#include "diem_song_trung.h"

#include "common/a_string_list.h"

#include "platform/core/dialogs.h"
#include "platform/core/ui/qt_dialogs.h"
#include "platform/core/ui/vietnamese_texts.h"
#include "platform/core/ui/window_fit.h"
#include "platform/skin/ui/skin_manager.h"
#include "platform/skin/ui/stored_skin.h"

#include <QApplication>

namespace companion {

int runVostel(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Vostel"));
    // The companion's text lists read ".DXF" files by its own rule.
    SetStringListFlavour(StringListFlavour::Companion);
    platform::installVietnameseQtTexts();
    platform::keepWindowsOnScreen();
    platform::QtDialogs dialogs;
    platform::Dialogs* previous = platform::Dialogs::install(&dialogs);
    // The companion wears the main program's skin, read from the same settings.
    platform::skin::SkinManager skins;
    platform::skin::applyStoredSkin(skins);
    int rc = 0;
    {
        TFMain window(app.arguments().mid(1));
        window.DiemSongTrung().SetStyleGrids7(skins.skinName());
        dialogs.setParent(&window);
        window.show();
        rc = app.exec();
    }
    platform::Dialogs::install(previous);
    return rc;
}

} // namespace companion
