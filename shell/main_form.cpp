#include "main_form.h"

#include <QFileInfo>
#include <QTabWidget>

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), pageControl_(new QTabWidget(this))
{
    setObjectName(QStringLiteral("MainForm"));
    pageControl_->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(pageControl_);
    resize(1200, 800);
    setCurrentFileName(QStringLiteral("Drawing.dwg"));
    MainForm = this;
}

TMainForm::~TMainForm()
{
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::setCurrentFileName(const QString& path)
{
    currentFileName_ = path;
    setWindowTitle(QFileInfo(path).fileName() + QStringLiteral(" - BRELKO"));
}
