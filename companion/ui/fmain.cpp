#include "fmain.h"

#include "ui_fmain.h"

#include "companion/start_args.h"

#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/cad/ui/cad_view.h"
#include "platform/core/app_paths.h"
#include "platform/core/dialogs.h"
#include "platform/core/ui/file_drops.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

TFMain* FMain = nullptr;

namespace {
bool isFile(const QString& path) { return QFileInfo(path).isFile(); }
} // namespace

TFMain::TFMain(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TFMain>()), drawing_(std::make_unique<platform::cad::CadDocument>())
{
    ui_->setupUi(this);
    // The viewer: the drawing engine's view in the paint box.
    controller_ = new platform::cad::CadController(drawing_.get(), this);
    view_ = new platform::cad::CadView(controller_, ui_->FsgPaintBox);
    auto* viewerLayout = new QVBoxLayout(ui_->FsgPaintBox);
    viewerLayout->setContentsMargins(0, 0, 0, 0);
    viewerLayout->addWidget(view_);
    FMain = this;
    PageMain = ui_->PageMain;
    PageMain->setTabVisible(0, false);
    ui_->SplitterMain->setStretchFactor(0, 3);
    ui_->SplitterMain->setStretchFactor(1, 2);
    ui_->SplitterMain->setSizes({660, 440});
    VersionCaption = QStringLiteral("V") + QStringLiteral(VOSTEL_VERSION ".0").section(QLatin1Char('.'), 0, 3)
                     + QStringLiteral(" (Ngày 28/06/2021)");
    move(5, 2);
    platform::acceptFileDrops(this, [this](const QStringList& paths) { DropFiles(paths); });
    PageMain->setCurrentIndex(1);
    updateTitle();

    const QString path = companion::drawingFromArguments(arguments, isFile);
    if (!path.isEmpty())
        OpenStartFile(path);
}

TFMain::~TFMain()
{
    if (FMain == this)
        FMain = nullptr;
}

QString TFMain::settingsFilePath() { return platform::programPath(QStringLiteral("brelko.ini")); }

void TFMain::updateTitle()
{
    const QString name = FileName.isEmpty() ? QStringLiteral("Drawing.dwg") : QFileInfo(FileName).fileName();
    setWindowTitle(QStringLiteral("VOSTEL - %1 - [%2]").arg(VersionCaption, name));
}

void TFMain::OpenStartFile(const QString& path)
{
    FileName = path;
    updateTitle();
    // The page the sender asked for comes first, so that a drawing that cannot
    // be read still leaves the hint taken and the page shown.
    const int page = companion::takePageHint(companion::pageHintFilePath(path));
    if (page == 1 || page == 2)
        PageMain->setCurrentIndex(page);
    // KML, KMZ and GPX are imports of the drawing-to-KML page; anything else is
    // a drawing for the viewer.
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (ext == QLatin1String("KML") || ext == QLatin1String("KMZ") || ext == QLatin1String("GPX"))
        return;
    QString error;
    if (controller_->FileOpen(path, &error)) {
        // Fitted once the viewer has its size.
        QTimer::singleShot(0, this, [this] {
            controller_->zoomExtents();
            view_->regen();
        });
    } else {
        // Shown once the window is up, not from inside its construction.
        QTimer::singleShot(0, this, [error] { platform::showError(QStringLiteral("VOSTEL"), error); });
    }
}

void TFMain::DropFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    const QString path = companion::drawingFromArguments({paths.first()}, isFile);
    if (path.isEmpty())
        return;
    PageMain->setCurrentIndex(1);
    OpenStartFile(path);
}

void TFMain::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

