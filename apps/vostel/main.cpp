#include "companion/ui/vostel_app.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return companion::runVostel(app);
}
