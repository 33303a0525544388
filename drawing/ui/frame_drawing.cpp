#include "frame_drawing.h"

#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/cad/ui/cad_command_window.h"
#include "platform/cad/ui/cad_layer_dialog.h"
#include "platform/cad/ui/cad_property_boxes.h"
#include "platform/cad/ui/cad_view.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QVBoxLayout>

using namespace platform;
using namespace platform::cad;

namespace {
const char* const kDrawingFilter =
    "AutoCAD drawing eXchange Format (*.dxf)|*.dxf|AutoCAD drawing (*.dwg)|*.dwg";

QString qtFilter()
{
    // "caption|pattern|caption|pattern" as Qt wants it: one "caption (pattern)" a line.
    const QStringList parts = QString::fromLatin1(kDrawingFilter).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i];
    return out.join(QStringLiteral(";;"));
}
} // namespace

TFrameDrawing::TFrameDrawing(QWidget* parent) : QFrame(parent), doc_(std::make_unique<CadDocument>())
{
    setObjectName(QStringLiteral("FrameDrawing"));
    controller_ = new CadController(doc_.get(), this);
    view_ = new CadView(controller_, this);
    view_->setObjectName(QStringLiteral("Vecad1"));
    boxes_ = new CadPropertyBoxes(controller_, this);
    boxes_->setObjectName(QStringLiteral("ToolBar1"));
    commandWindow_ = new CadCommandWindow(controller_, this);
    commandWindow_->setObjectName(QStringLiteral("GroupBox1"));
    commandWindow_->setMaximumHeight(90);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(boxes_);
    layout->addWidget(view_, 1);
    layout->addWidget(commandWindow_);

    connect(controller_, &CadController::OnLoadSave, this, &TFrameDrawing::showLoadSave);
    connect(controller_, &CadController::OnMouseMove, this,
            [this](int, int, int, int, double xdwg, double ydwg, double) {
                // Surveying X is the northing, Y the easting.
                Q_EMIT statusText(0, QStringLiteral("X=%1, Y=%2")
                                         .arg(ydwg, 5, 'f', 3)
                                         .arg(xdwg, 5, 'f', 3));
                Q_EMIT statusText(1, isModified() ? QStringLiteral("Bản vẽ thay đổi") : QString());
            });
    connect(controller_, &CadController::dialogRequested, this, [this](int command) {
        if (command == CmdLayers) {
            CadLayerDialog dialog(doc_.get(), this);
            dialog.exec();
            view_->regen();
        }
    });
    connect(view_, &CadView::OnRegen, this, [this](int step, int percent, int) {
        Q_EMIT statusText(1, step == 0   ? QStringLiteral("Regen: 0%")
                             : step == 1 ? QStringLiteral("Regen: %1%").arg(percent)
                                         : QString());
    });
}

TFrameDrawing::~TFrameDrawing() = default;

QString TFrameDrawing::Filenamecut(const QString& S)
{
    const qsizetype dot = S.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? S : S.left(dot);
}

bool TFrameDrawing::isModified() const { return doc_->modified(); }

void TFrameDrawing::MakeNewDrawing()
{
    controller_->FileNew();
    doc_->setModified(false);
    FileNameDWG = QStringLiteral("Drawing.dwg");
    view_->regen();
    Q_EMIT fileNameChanged(FileNameDWG);
}

bool TFrameDrawing::OpenFile(const QString& fName)
{
    if (!QFileInfo::exists(fName))
        return false;
    QString error;
    if (!controller_->FileOpen(fName, &error)) {
        showError(QStringLiteral("BRELKO2019"), error);
        return false;
    }
    FileNameDWG = fName;
    doc_->setModified(false);
    controller_->zoomExtents();
    view_->regen();
    Q_EMIT fileNameChanged(FileNameDWG);
    return true;
}

bool TFrameDrawing::SaveTo(const QString& path)
{
    QString error;
    QString written;
    QString note;
    if (!controller_->FileSaveAs(path, &error, &written, &note)) {
        showError(QStringLiteral("BRELKO2019"), error);
        return false;
    }
    if (!note.isEmpty())
        showMessage(QStringLiteral("BRELKO2019"), note);
    FileNameDWG = written.isEmpty() ? path : written;
    doc_->setModified(false);
    Q_EMIT fileNameChanged(FileNameDWG);
    return true;
}

bool TFrameDrawing::SaveASVeCAD1()
{
    QString selected;
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Ghi tệp bản vẽ"),
                                                        Filenamecut(FileNameDWG) + QStringLiteral(".dxf"),
                                                        qtFilter(), &selected);
    if (chosen.isEmpty())
        return false;
    // The extension follows the chosen type, whatever was typed.
    const bool dwg = selected.contains(QLatin1String("*.dwg"));
    const QString target = Filenamecut(chosen) + (dwg ? QStringLiteral(".dwg") : QStringLiteral(".dxf"));
    if (QFileInfo::exists(target)
        && askQuestion(QStringLiteral("Ghi tệp bản vẽ"),
                       QStringLiteral("Tệp tin bản vẽ đã tồn tại, bạn muốn ghi đè vào tệp tin bản vẽ %1").arg(target),
                       DialogButtons::YesNoCancel)
               != DialogAnswer::Yes)
        return false;
    return SaveTo(target);
}

void TFrameDrawing::CheckFileDrawing()
{
    if (!isModified())
        return;
    const DialogAnswer answer = Dialogs::current().ask(
        FileNameDWG, QStringLiteral("Bản vẽ có thay đổi, bạn có muốn thay đổi vào tệp \"%1\"?").arg(FileNameDWG),
        DialogButtons::YesNoCancel, DialogIcon::Question);
    if (answer == DialogAnswer::Cancel)
        abandon();
    if (answer == DialogAnswer::No)
        return;
    const bool saved = (FileNameDWG == QLatin1String("Drawing.dwg") || FileNameDWG.isEmpty()) ? SaveASVeCAD1()
                                                                                              : SaveTo(FileNameDWG);
    // A save that did not happen must not let the caller throw the drawing away.
    if (!saved)
        abandon();
}

void TFrameDrawing::VecadUpdate()
{
    controller_->zoomExtents();
    view_->regen();
    doc_->setModified(false);
}

void TFrameDrawing::showLoadSave(int mode, int step, int percent)
{
    const QString what = mode == 0 ? QStringLiteral("Loading: ") : QStringLiteral("Saving: ");
    Q_EMIT statusText(1, step == 0   ? what + QStringLiteral("0%")
                         : step == 1 ? what + QString::number(percent) + QLatin1Char('%')
                                     : QString());
}
