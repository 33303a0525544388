#include "shell/brelko_app.h"

#include "platform/core/app_paths.h"
#include "webmap/ui/web_engine.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    platform::useProgramFontConfig();
    // the web engine's switches are read when it starts: set them first
    webmap_ui::prepareWebEngine();
    QApplication app(argc, argv);
    return shell::runBrelko(app);
}
