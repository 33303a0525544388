// The shared headers of the widget libraries: those of the core libraries and
// the widgets most forms use.
#include "core.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>
