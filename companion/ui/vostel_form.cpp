/*
 * Builds a 1100 by 750 window with a tab widget filling its centre.
 */
#include "vostel_form.h"

#include <QTabWidget>

TFormVostel::TFormVostel(QWidget* parent) : QMainWindow(parent), pages_(new QTabWidget(this))
{
    setObjectName(QStringLiteral("FormVostel"));
    setWindowTitle(QStringLiteral("VOSTEL"));
    setCentralWidget(pages_);
    resize(1100, 750);
}
