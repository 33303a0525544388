/*
 * Shows start-up progress and lets the user give up. Escape and the close button only set
 * quitRequested_; Loading acts on it, so the program ends between two loading steps.
 */
#include "form_wait.h"

#include "ui_form_wait.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <cstdlib>

TFormWait* FormWait = nullptr;

TFormWait::TFormWait(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), ui_(std::make_unique<Ui::TFormWait>())
{
    ui_->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    quit = [] { std::exit(1); };
    connect(ui_->Image2, &QToolButton::clicked, this, &TFormWait::requestQuit);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFormWait::~TFormWait()
{
    // A splash other than the global one must not clear the pointer.
    if (FormWait == this)
        FormWait = nullptr;
}

void TFormWait::Loading(int percent)
{
    ui_->Label2->setText(QStringLiteral("Đang khởi động..."));
    ui_->ProgressBar1->setValue(percent);
    // Waiting clicks and keys are delivered here, which is why the quit flag is tested right
    // after. An empty quit function means the request is ignored.
    QCoreApplication::processEvents();
    if (quitRequested_ && quit)
        quit();
}

int TFormWait::percent() const { return ui_->ProgressBar1->value(); }

void TFormWait::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        requestQuit();
    else
        QWidget::keyPressEvent(event);
}

void TFormWait::requestQuit() { quitRequested_ = true; }
