#include "shell/brelko_app.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return shell::runBrelko(app);
}
