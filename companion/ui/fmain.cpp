#include "fmain.h"

#include "ui_fmain.h"

#include "companion/start_args.h"

#include "platform/core/app_paths.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>

TFMain* FMain = nullptr;

namespace {
bool isFile(const QString& path) { return QFileInfo(path).isFile(); }
} // namespace

TFMain::TFMain(const QStringList& arguments, QWidget* parent) : QMainWindow(parent), ui_(std::make_unique<Ui::TFMain>())
{
    ui_->setupUi(this);
    FMain = this;
    PageMain = ui_->PageMain;
    PageMain->setTabVisible(0, false);
    ui_->SplitterMain->setStretchFactor(0, 3);
    ui_->SplitterMain->setStretchFactor(1, 2);
    VersionCaption = QStringLiteral("V") + QStringLiteral(VOSTEL_VERSION ".0").section(QLatin1Char('.'), 0, 3)
                     + QStringLiteral(" (Ngày 28/06/2021)");
    move(5, 2);
    setAcceptDrops(true);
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
    // The viewer and the KML import take the file by its extension; until they
    // are there the drawing is only named.
    updateTitle();
    const int page = companion::takePageHint(companion::pageHintFilePath(path));
    if (page == 1 || page == 2)
        PageMain->setCurrentIndex(page);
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

void TFMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFMain::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->acceptProposedAction();
    QTimer::singleShot(0, this, [this, paths] { DropFiles(paths); });
}
