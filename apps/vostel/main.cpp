/*
 * Sets up the font configuration before QApplication exists, then hands over to runVostel.
 */
#include "companion/ui/vostel_app.h"

#include "platform/core/app_paths.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    platform::useProgramFontConfig();
    QApplication app(argc, argv);
    return companion::runVostel(app);
}
