/*
 * Builds the frame of one drawing: document, controller, view, property boxes, command window,
 * three tool bars, prompt strip and value box. Buttons and file keys send an action name to the
 * drawing module, which runs it on this frame; the controller answers with signals that open
 * dialogs, fill the status panes or go on to the tool protocol. New, open and save end by setting
 * FileNameDWG and clearing both the document's modified mark and userChanged_. The static hooks
 * are shared by all frames and may be unset, so they are tested before a call.
 */
#include "frame_drawing.h"

#include "drawing/ui/drawing_actions.h"
#include "drawing/ui/drawing_file_commands.h"
#include "drawing/ui/form_drawing.h"
#include "drawing/ui/plan_actions.h"
#include "drawing/ui/value_box.h"
#include "drawing/value_entry.h"

#include "common/names.h"
#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/cad/recent_files.h"
#include "platform/cad/ui/cad_calibrate_dialog.h"
#include "platform/cad/ui/cad_command_window.h"
#include "platform/cad/ui/cad_layer_dialog.h"
#include "platform/cad/ui/cad_page.h"
#include "platform/cad/ui/cad_page_dialogs.h"
#include "platform/cad/ui/cad_print.h"
#include "platform/cad/ui/cad_property_boxes.h"
#include "platform/cad/ui/cad_raster_dialog.h"
#include "platform/cad/ui/cad_snap_dialog.h"
#include "platform/cad/ui/cad_view.h"
#include "platform/cad/ui/cad_viewpoint_dialog.h"
#include "platform/cad/ui/cad_xref_dialog.h"
#include "platform/core/dialog_start.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/skin/ui/image_list.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace platform;
using namespace platform::cad;

namespace {
// Caption and pattern alternate between the bars. A filter's number is the position of its pair,
// counted from 1.
const char* const kDrawingFilter =
    "AutoCAD drawing eXchange Format (*.dxf)|*.dxf|AutoCAD drawing (*.dwg)|*.dwg";
// Save As offers the DXF versions the writer knows; the drawing's own is chosen.
const char* const kDrawingSaveFilter =
    "AutoCAD drawing eXchange Format R2007 (*.dxf)|*.dxf|AutoCAD drawing eXchange Format R2000 (*.dxf)|*.dxf|"
    "AutoCAD drawing eXchange Format R12 (*.dxf)|*.dxf|AutoCAD drawing (*.dwg)|*.dwg";
// The place of the DWG pair in kDrawingSaveFilter. A pair added before it moves this number, and
// with it the cases in SaveFilterIndex and SaveFilterVersion.
constexpr int kDwgSaveFilter = 4;

// Keeps the captions alone, as they already carry the pattern in brackets the way Qt wants it:
// "AutoCAD drawing (*.dwg)|*.dwg" gives "AutoCAD drawing (*.dwg)". The order stays, so positions
// still match the filter numbers.
QStringList qtFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i];
    return out;
}

DrawingFileChoice runQtDialog(const DrawingFileRequest& r, bool save)
{
    QFileDialog d(QApplication::activeWindow(), r.title);
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Qt would ask about the name typed, but a DWG name is written as DXF. SaveASVeCAD1 puts the
    // question itself, about the file that will really be replaced.
    d.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = qtFilters(r.filter);
    d.setNameFilters(filters);
    // Filter numbers start at 1, list positions at 0; a number outside the list leaves the
    // dialog's own choice.
    if (r.filterIndex >= 1 && r.filterIndex <= filters.size())
        d.selectNameFilter(filters[r.filterIndex - 1]);
    // the proposed file's folder, else the last one chosen; never the program's by chance
    const QString start = platform::dialogStartPath(r.fileName);
    d.setDirectory(r.fileName.isEmpty() ? start : QFileInfo(start).absolutePath());
    if (!r.fileName.isEmpty())
        d.selectFile(start);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    platform::rememberDialogChoice(d.selectedFiles().front());
    // The filter is found again by its caption, so captions must differ: three of the save filters
    // share the pattern *.dxf. One that is not found gives 0, which SaveFilterVersion treats as no
    // version.
    return {d.selectedFiles().first(), int(filters.indexOf(d.selectedNameFilter())) + 1};
}

// The one way from this frame to a file dialog, so a hook set once answers for open, save,
// reference and PDF alike.
DrawingFileChoice chooseFile(const DrawingFileRequest& r, bool save)
{
    auto& hook = TFrameDrawing::fileDialog();
    return hook ? hook(r, save) : runQtDialog(r, save);
}

// The tool bars' buttons, in their order.
const char* const kTop[] = {"Layer", "Layerorder", "Linetype", "Lineweight", "Linear", "Aligned", "Ordinate", "Radius",
                            "Diameter", "Angular", "DimensionStyle"};
const char* const kLeft[] = {"Hatch", "Properties", "CopyCad", "MoveCad", "Rotate", "Scale", "Mirror", "Text", "Arc",
                             "Ellipse", "CircleCenterradius", "Spline", "Rectangle", "Polygon", "Polyline", "Multiline",
                             "Constructionline", "Line", "Point", "Attribute"};
const char* const kRight[] = {"SnapTangent", "SnapNone", "GridSettings", "PolarTSettings", "Pointstyle", "SelectPage",
                              "MeasureArea", "SnapGrip", "SnapNode", "SnapMidpoint", "SnapNearest", "SnapCenter",
                              "SnapEndpoint", "SnapSettings", "Pan", "Zoomselectedobject", "ZoomRealtime", "ZoomWindow",
                              "ZoomE", "Measuredistance"};
} // namespace

// Handed out by reference: assigning to the result sets the hook for all frames. The static inside
// the function is made on first use, so it can be set before any frame exists.
std::function<DrawingFileChoice(const DrawingFileRequest&, bool)>& TFrameDrawing::fileDialog()
{
    static std::function<DrawingFileChoice(const DrawingFileRequest&, bool)> f;
    return f;
}

// One list for the whole program, so a file opened in one frame shows up in the others' recent
// files.
RecentFiles& TFrameDrawing::recentFiles()
{
    static RecentFiles files;
    return files;
}

TFrameDrawing::TFrameDrawing(QWidget* parent) : QFrame(parent), doc_(std::make_unique<CadDocument>())
{
    setObjectName(QStringLiteral("FrameDrawing"));
    // the page's own tool steps are there before anything else sets one
    registerDrawingPageTools();
    // The controller comes first, since the view, the boxes and the command window are each built
    // on it.
    controller_ = new CadController(doc_.get(), this);
    // Typed points read as the status bar shows them: X the northing, Y the
    // easting, and a polar angle as an azimuth in D.MMSS, as the value box reads angles.
    controller_->setSurveyPointInput(&drawing::packedDmsTextToRadians);
    view_ = new CadView(controller_, this);
    view_->setObjectName(QStringLiteral("Vecad1"));
    boxes_ = new CadPropertyBoxes(controller_, this);
    boxes_->setObjectName(QStringLiteral("BoxLay"));
    commandWindow_ = new CadCommandWindow(controller_, this);
    commandWindow_->setObjectName(QStringLiteral("GroupBox1"));
    commandWindow_->setFixedHeight(72);

    // Must follow the making of boxes_, which this puts into the top bar.
    buildToolBars();
    // Ctrl+O and Ctrl+S anywhere in the frame, as the file commands of the drawing menu
    for (const auto& [key, name] : {std::pair{Qt::Key_O, "OpenCad"}, std::pair{Qt::Key_S, "SaveCad"}}) {
        auto* a = new QAction(this);
        a->setShortcut(QKeySequence(Qt::CTRL | key));
        // The key works while the focus is in the frame or in one of its children, so two frames
        // in one window do not answer for each other.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const QString action = QString::fromLatin1(name);
        connect(a, &QAction::triggered, this,
                [this, action] { runGuarded(QStringLiteral("BRELKO2019"), [&] { formDrawing().run(action, this); }); });
        addAction(a);
        // Kept so that showEvent can switch the keys off where the window has its own.
        fileKeys_.push_back(a);
    }

    // Only the middle cell stretches, so the view takes the room that the bars and the command
    // window leave.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar1_, 0, 0, 1, 3);
    layout->addWidget(toolBar2_, 1, 0);
    layout->addWidget(view_, 1, 1);
    layout->addWidget(toolBar3_, 1, 2);
    layout->addWidget(commandWindow_, 2, 0, 1, 3);
    layout->setRowStretch(1, 1);
    layout->setColumnStretch(1, 1);

    // These two are not in the layout. They are told the height of the command window through
    // bottomStrip() when they are shown.
    prompt_ = new TFCmdView(this);
    valueBox_ = new TNhapDC(this);

    connect(controller_, &CadController::OnLoadSave, this, &TFrameDrawing::showLoadSave);
    // The axes change places for display: a cursor at xdwg 500 and ydwg 1200 reads "X=1200.000,
    // Y=500.000". The same event also renews the modified note in pane 1.
    connect(controller_, &CadController::OnMouseMove, this,
            [this](int, int, int xwin, int ywin, double xdwg, double ydwg, double) {
                // Surveying X is the northing, Y the easting; on a paper page, millimetres of the sheet.
                if (controller_->shownPage() >= 0)
                    Q_EMIT statusText(0, QStringLiteral("Trên giấy: %1 x %2 mm").arg(xdwg, 0, 'f', 1).arg(ydwg, 0, 'f', 1));
                else
                    Q_EMIT statusText(0, QStringLiteral("X=%1, Y=%2").arg(ydwg, 5, 'f', 3).arg(xdwg, 5, 'f', 3));
                Q_EMIT statusText(1, isModified() ? QStringLiteral("Bản vẽ thay đổi") : QString());
                // The hook gets frame coordinates, so the view's offset by the tool bars is
                // already added.
                if (mouseMoveHook()) {
                    const QPoint at = view_->mapTo(this, QPoint(xwin, ywin));
                    mouseMoveHook()(*this, at.x(), at.y());
                }
            });
    // A change counts as the user's while a command runs or input is being handled. Changes the
    // program makes outside both leave userChanged_ alone, which lets VecadUpdate drop the
    // modified mark for them.
    connect(controller_, &CadController::documentChanged, this, [this] {
        if (controller_->currentCommand() != 0 || userInput_ > 0)
            userChanged_ = true;
    });
    // The controller names a dialog by command number and the frame opens it. The dialogs stop the
    // frame until they close, so the view can be regenerated straight after exec().
    connect(controller_, &CadController::dialogRequested, this, [this](int command) {
        if (command == CmdLayers) {
            CadLayerDialog dialog(doc_.get(), this);
            dialog.exec();
            view_->regen();
        } else if (command == CmdSnapSettings) {
            CadSnapDialog dialog(controller_, this);
            dialog.exec();
        } else if (command == CmdProperties) {
            showMessage(QStringLiteral("Thuộc tính"), selectionSummary(*doc_));
        } else if (command == CmdMakeRasterize) {
            // The image covers what the view shows now, and its proposed name is the drawing's
            // with another extension: plan.dxf gives plan.png.
            CadRasterDialog dialog(doc_.get(), controller_->viewport().visibleBox(),
                                   ReplaceFileExt(FileNameDWG, QStringLiteral(".png")), this);
            if (dialog.exec() == QDialog::Accepted)
                Q_EMIT controller_->commandMessage(QStringLiteral("Đã ghi ảnh %1 x %2 điểm ảnh và tệp tọa độ %3.")
                                                .arg(dialog.result().width)
                                                .arg(dialog.result().height)
                                                .arg(QFileInfo(dialog.result().worldPath).fileName()));
        } else if (command == CmdViewpointPresets) {
            CadViewpointDialog dialog(controller_, this);
            dialog.exec();
        } else if (command == CmdCalibrate) {
            const auto& picks = controller_->calibrationPicks();
            CadCalibrateDialog dialog(doc_.get(), picks.image, picks.points, this);
            if (dialog.exec() == QDialog::Accepted) {
                // Emitted from here so that listeners, the handler above among them, learn of the
                // calibration.
                Q_EMIT controller_->documentChanged();
                view_->regen();
            }
        } else if (command == CmdInsertXref) {
            const DrawingFileChoice c = chooseFile({QStringLiteral("Chọn bản vẽ tham chiếu ngoài"),
                                                    QStringLiteral("Bản vẽ DXF (*.dxf)|*.dxf"), 1, QString()},
                                                   false);
            if (c.path.isEmpty())
                return;
            QString error;
            const EntityId id = doc_->AttachXref(c.path, &error);
            // An id of zero means that nothing was attached; the reason is in error and the view
            // is left as it was.
            if (!id) {
                showError(QStringLiteral("BRELKO2019"), error);
                return;
            }
            view_->regen();
            Q_EMIT controller_->commandMessage(QStringLiteral("Đã gắn bản vẽ tham chiếu ngoài \"%1\" tại gốc tọa độ.")
                                                   .arg(doc_->BlockGetName(doc_->entity(id)->shape().block)));
        } else if (command == CmdXrefManager) {
            CadXrefDialog dialog(doc_.get(), this);
            // The view follows each change while the dialog is still open, and is regenerated once
            // more after it closes.
            connect(&dialog, &CadXrefDialog::drawingChanged, view_, [this] { view_->regen(); });
            dialog.exec();
            view_->regen();
        } else if (command == CmdCreatePage) {
            const CadViewport& v = controller_->viewport();
            CadPageDialog dialog(doc_.get(), v.centerX, v.centerY, this);
            // Accepted alone is not enough: a negative created() means there is no new page to
            // show.
            if (dialog.exec() == QDialog::Accepted && dialog.created() >= 0) {
                controller_->showPage(dialog.created());
                Q_EMIT controller_->commandMessage(
                    QStringLiteral("Đã tạo trang in \"%1\". Chọn \"Mô hình\" trong \"Chọn trang in\" để về bản vẽ.")
                        .arg(doc_->page(dialog.created())->name));
            }
        } else if (command == CmdSelectPage) {
            CadPageSelectDialog dialog(doc_.get(), this);
            dialog.exec();
            // the page chosen is shown (and printed); "Mô hình" goes back to the drawing
            const int page = doc_->currentPage();
            controller_->showPage(page);
            if (page >= 0)
                Q_EMIT controller_->commandMessage(
                    QStringLiteral("Trang in \"%1\": chỉ xem, thu phóng, kéo và in; các lệnh vẽ, sửa dùng trong không gian mô hình.")
                        .arg(doc_->page(page)->name));
        } else if (command == CmdPrint || command == CmdPrintPreview) {
            // Print and preview both end in a PDF file, proposed under the drawing's name. An
            // empty path skips the printing and the error message alike.
            const DrawingFileChoice c = chooseFile({QStringLiteral("In bản vẽ ra tệp PDF"), QStringLiteral("PDF (*.pdf)|*.pdf"), 1,
                                                    ReplaceFileExt(FileNameDWG, QStringLiteral(".pdf"))},
                                                   true);
            QString error;
            // the page chosen prints on its own sheet at its scales; else the drawing fitted to the sheet
            const int page = doc_->currentPage();
            if (!c.path.isEmpty() && !(page >= 0 ? printPageToPdf(*doc_, page, c.path, &error)
                                                 : printDrawingToPdf(*doc_, platform::cad::Box(), c.path, &error)))
                showError(QStringLiteral("BRELKO2019"), error);
        }
    });
    connect(controller_, &CadController::OnCmdStart, this,
            [this](int command, int steps) { drawing::toolProtocol().onCmdStart(*this, command, steps); });
    // The coordinates go on as the pointers the signal carries, not as copies, so the protocol can
    // reach the values behind them.
    connect(controller_, &CadController::OnCmdLBDown, this, [this](int command, int step, double* x, double* y, double* z) {
        drawing::toolProtocol().onCmdLBDown(*this, command, step, x, y, z);
    });
    // The protocol hears of the end before the hook does, so the hook runs after the tool's own
    // closing work.
    connect(controller_, &CadController::OnCmdFinish, this, [this](int command) {
        drawing::toolProtocol().onCmdFinish(*this, command);
        if (commandEndedHook())
            commandEndedHook()(*this);
    });
    // Step 0 starts the count, step 1 carries the percentage, and any other step empties the pane.
    connect(view_, &CadView::OnRegen, this, [this](int step, int percent, int) {
        Q_EMIT statusText(1, step == 0   ? QStringLiteral("Regen: 0%")
                             : step == 1 ? QStringLiteral("Regen: %1%").arg(percent)
                                         : QString());
    });
    // What the user does in the view and the boxes counts as the user's change.
    for (QWidget* w : {static_cast<QWidget*>(view_), static_cast<QWidget*>(boxes_), static_cast<QWidget*>(commandWindow_)})
        w->installEventFilter(this);
    // Mouse and key events go to the inner widget under the cursor or with the focus; a filter on
    // the box alone would miss those a child accepts.
    for (QWidget* w : boxes_->findChildren<QWidget*>())
        w->installEventFilter(this);
    view_->installEventFilter(this);
}

// The protocol is not owned by the frame and is told of it by reference in its calls, so it must
// drop the frame before the object goes.
TFrameDrawing::~TFrameDrawing()
{
    drawing::toolProtocol().forget(this);
}

void TFrameDrawing::buildToolBars()
{
    TFormDrawing& module = formDrawing();
    // Makes one button for each name, in order. A name without an action still gets a button, but
    // with no icon or hint; a click runs by name either way.
    const auto fill = [this, &module](QToolBar* bar, const auto& names) {
        for (const char* n : names) {
            const QString name = QString::fromLatin1(n);
            QAction* a = module.action(name);
            auto* b = new QToolButton(bar);
            b->setObjectName(QStringLiteral("Button") + name);
            b->setAutoRaise(true);
            b->setIconSize(QSize(16, 16));
            if (a) {
                b->setIcon(a->icon());
                b->setToolTip(a->toolTip());
                b->setEnabled(a->isEnabled());
                // SetIConAction can change the icons later, so the button copies the action's icon
                // again on each change. With the button as context, the connection ends when the
                // button does.
                connect(a, &QAction::changed, b, [a, b] { b->setIcon(a->icon()); });
            }
            // Passing this keeps the command on the frame whose button was pressed, even when
            // another drawing is in front.
            connect(b, &QToolButton::clicked, this, [this, name] { runGuarded(QStringLiteral("BRELKO2019"), [&] { formDrawing().run(name, this); }); });
            bar->addWidget(b);
        }
    };
    toolBar1_ = new QToolBar(this);
    toolBar1_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar1_->addWidget(boxes_);
    toolBar1_->addSeparator();
    fill(toolBar1_, kTop);
    // An empty widget that expands pushes the stop button to the right end of the bar.
    auto* spacer = new QWidget(toolBar1_);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar1_->addWidget(spacer);
    stopButton_ = new QToolButton(toolBar1_);
    stopButton_->setObjectName(QStringLiteral("sSpeedButton1"));
    stopButton_->setText(QStringLiteral("Dừng"));
    stopButton_->setToolTip(QStringLiteral("Dừng"));
    stopButton_->setIcon(skin::listIcon(skin::ImageList::Ribbon, 3, skin::IconSet::LightSkin));
    stopButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The flag is set before the controller is told to stop and before stopPressed goes out, so a
    // listener already finds it true.
    connect(stopButton_, &QToolButton::clicked, this, [this] {
        stop_ = true;
        controller_->stopLoading();
        stopButton_->hide();
        Q_EMIT stopPressed();
    });
    // In a tool bar the action made by addWidget decides whether the widget shows, not the
    // widget's own visibility. It is kept as a property so that showStopButton can reach it.
    QAction* stopAction = toolBar1_->addWidget(stopButton_);
    stopAction->setVisible(false);
    stopButton_->setProperty("barAction", QVariant::fromValue(static_cast<QObject*>(stopAction)));

    toolBar2_ = new QToolBar(this);
    toolBar2_->setObjectName(QStringLiteral("ToolBar2"));
    toolBar2_->setOrientation(Qt::Vertical);
    fill(toolBar2_, kLeft);
    toolBar3_ = new QToolBar(this);
    toolBar3_->setObjectName(QStringLiteral("ToolBar3"));
    toolBar3_->setOrientation(Qt::Vertical);
    fill(toolBar3_, kRight);
    for (QToolBar* bar : {toolBar1_, toolBar2_, toolBar3_}) {
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setIconSize(QSize(16, 16));
        bar->setStyleSheet(QStringLiteral("QToolButton { padding: 1px; margin: 0px; }"));
    }
}

// 1 is the top bar, 2 the left, 3 the right; any other number gives null.
QToolBar* TFrameDrawing::toolBar(int which) const
{
    return which == 1 ? toolBar1_ : which == 2 ? toolBar2_ : which == 3 ? toolBar3_ : nullptr;
}

void TFrameDrawing::showStopButton(bool on)
{
    // Showing the button begins a new run, so an earlier press must not stop it at once. Hiding it
    // leaves the flag as the run ended.
    if (on)
        stop_ = false;
    if (auto* a = qobject_cast<QAction*>(stopButton_->property("barAction").value<QObject*>()))
        a->setVisible(on);
    stopButton_->setVisible(on);
}

// Watches without taking: the event goes on to its widget unless the base class decides otherwise.
bool TFrameDrawing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        // once the view has taken the click: the number of the entity under it
        QTimer::singleShot(0, this, [this] {
            // The number stays in pane 3 until the next left click; a click on empty space gives
            // id zero and clears it.
            const EntityId id = controller_->GetEntityByCursor();
            Q_EMIT statusText(3, id ? QStringLiteral("Thứ tự đối tượng: %1").arg(id) : QString());
        });
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        // What this input changes is the user's; the mark lasts while the event is handled.
        ++userInput_;
        QTimer::singleShot(0, this, [this] { --userInput_; });
        break;
    case QEvent::FocusIn:
        // Focus in the view itself tells listeners that this drawing is now the one in use; focus
        // in the boxes or the command window does not.
        if (watched == view_)
            Q_EMIT entered();
        break;
    case QEvent::FocusOut:
        // Cursor position, progress and pane 2 are cleared for the drawing that loses the focus;
        // the entity number in pane 3 remains.
        if (watched == view_) {
            Q_EMIT statusText(0, QString());
            Q_EMIT statusText(1, QString());
            Q_EMIT statusText(2, QString());
            // A tool's prompt stays while its command runs: under X the news
            // that a dialog took the focus can come after a click there has
            // started the tool, and the user must still see what is awaited.
            // The command's end closes it; a note of no command goes now.
            if (!valueBox_->isWaiting() && !(promptOfCommand_ && controller_->currentCommand() != 0))
                closePrompt();
        }
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void TFrameDrawing::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // In a window with its own Open and Save keys those reach this drawing
    // when it is in front; the frame's own would make each key ambiguous.
    for (QAction* a : fileKeys_)
        a->setEnabled(!drawing::windowOwnsKey(this, a->shortcut()));
}

void TFrameDrawing::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Shown again with the same text so that it is placed anew for the new size. It goes to the
    // strip directly and not through showPrompt, so promptOfCommand_ keeps the value from when the
    // prompt first came up.
    if (prompt_->isVisible())
        prompt_->shownhapdc(prompt_->text(), bottomStrip());
}

// The height to keep free at the bottom for the prompt and the value box, zero while the command
// window is hidden.
int TFrameDrawing::bottomStrip() const { return commandWindow_->isVisible() ? commandWindow_->height() : 0; }

// Cuts at the last dot: "plan.v2.dxf" gives "plan.v2". A name without a dot comes back whole.
QString TFrameDrawing::Filenamecut(const QString& S)
{
    const qsizetype dot = S.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? S : S.left(dot);
}

// The filter and not the typed name decides the extension: "plan.dwg" under filter 1 becomes
// "plan.dxf", and "plan.dxf" under filter 4 becomes "plan.dwg".
QString TFrameDrawing::SaveAsTarget(const QString& chosen, int filterIndex)
{
    return StripPathExt(chosen) + (filterIndex == kDwgSaveFilter ? QStringLiteral(".dwg") : QStringLiteral(".dxf"));
}

// The reverse of SaveFilterVersion for filters 1 to 3. Both follow the order of kDrawingSaveFilter
// and have to change with it.
int TFrameDrawing::SaveFilterIndex(DxfVersion v)
{
    switch (v) {
    case DxfVersion::R2007: return 1;
    case DxfVersion::R2000: return 2;
    case DxfVersion::R12: return 3;
    }
    return 1;
}

// The DWG filter names no DXF version, so it gives nothing and SaveTo falls back on the document's
// own.
std::optional<DxfVersion> TFrameDrawing::SaveFilterVersion(int filterIndex)
{
    switch (filterIndex) {
    case 1: return DxfVersion::R2007;
    case 2: return DxfVersion::R2000;
    case 3: return DxfVersion::R12;
    default: return std::nullopt;
    }
}

bool TFrameDrawing::isModified() const { return doc_->modified(); }

// The property boxes and the stop button sit in the top bar and vanish with it.
void TFrameDrawing::showDrawing(bool bl)
{
    for (QWidget* w : {static_cast<QWidget*>(view_), static_cast<QWidget*>(toolBar1_), static_cast<QWidget*>(toolBar2_),
                       static_cast<QWidget*>(toolBar3_), static_cast<QWidget*>(commandWindow_)})
        w->setVisible(bl);
}

void TFrameDrawing::MakeNewDrawing()
{
    controller_->FileNew();
    // Both marks are cleared after FileNew, so that nothing done while emptying the document
    // counts as a change.
    doc_->setModified(false);
    userChanged_ = false;
    // This name stands for a drawing never saved: CheckFileDrawing and SaveASVeCAD1 compare
    // against it, so all three places must use the same text.
    FileNameDWG = QStringLiteral("Drawing.dwg");
    TransformSourceName.clear();
    view_->regen();
    Q_EMIT fileNameChanged(FileNameDWG);
}

void TFrameDrawing::OpenCAD1()
{
    // Changes in the present drawing are not asked about here; that is the work of
    // CheckFileDrawing, which has to run before this.
    const DrawingFileChoice c = chooseFile(
        {QStringLiteral("Mở tệp bản vẽ"), QString::fromLatin1(kDrawingFilter), 1, QString()}, false);
    if (!c.path.isEmpty())
        OpenFile(c.path);
}

// A missing file returns false without a message, while a failed read shows one.
bool TFrameDrawing::OpenFile(const QString& fName)
{
    if (!QFileInfo::exists(fName))
        return false;
    QString error;
    // The name changes only once the drawing is read: a failed open leaves
    // the drawing shown, and its own name, as they were.
    if (!controller_->FileOpen(fName, &error)) {
        showError(QStringLiteral("BRELKO2019"), error);
        return false;
    }
    FileNameDWG = fName;
    TransformSourceName.clear();
    doc_->setModified(false);
    userChanged_ = false;
    AfterOpen(fName);
    controller_->zoomExtents();
    view_->regen();
    Q_EMIT fileNameChanged(FileNameDWG);
    if (!doc_->readNote().isEmpty())
        showMessage(QStringLiteral("BRELKO2019"), doc_->readNote());
    // The hook comes last, when name, marks, recent list and view are all those of the new
    // drawing.
    if (openedHook())
        openedHook()(*this);
    return true;
}

// The recent list is written out at once, so the entry does not depend on how the program ends.
void TFrameDrawing::AfterOpen(const QString& FileName1)
{
    recentFiles().RecentAdd(FileName1);
    recentFiles().save();
    doc_->PutReadOnly(false);
}

void TFrameDrawing::LoadBeMat()
{
    if (loadTerrain)
        loadTerrain(FileNameDWG);
}

// The common end of a successful save. It takes the name really written, so the terrain goes
// beside that file: plan.dxf gets plan.dtm.
void TFrameDrawing::savedAs(const QString& written)
{
    FileNameDWG = written;
    doc_->setModified(false);
    userChanged_ = false;
    if (saveTerrain)
        saveTerrain(ReplaceFileExt(written, QStringLiteral(".dtm")));
    Q_EMIT fileNameChanged(FileNameDWG);
}

bool TFrameDrawing::SaveTo(const QString& path, std::optional<DxfVersion> version)
{
    // What R12 cannot hold is asked about before anything is written.
    bool asked = false;
    // No version given means the document's own. An empty answer means that the user declined, and
    // the save ends with no file touched.
    version = drawing::confirmSaveVersion(*doc_, version.value_or(doc_->fileVersion()), &asked);
    if (!version)
        return false;
    QString error;
    QString written;
    QString note;
    // The written name can differ from path, as a DWG name is saved as DXF. On failure savedAs is
    // not reached, so the name and the modified mark stay.
    if (!controller_->FileSaveAs(path, &error, &written, &note, version)) {
        showError(QStringLiteral("BRELKO2019"), error);
        return false;
    }
    if (asked)   // the user chose to leave them out: only the DWG name is news
        note = path.endsWith(QLatin1String(".dwg"), Qt::CaseInsensitive) ? dwgSavedAsDxfMessage(written) : QString();
    if (!note.isEmpty())
        showMessage(QStringLiteral("BRELKO2019"), note);
    savedAs(written.isEmpty() ? path : written);
    return true;
}

bool TFrameDrawing::SaveASVeCAD1()
{
    // A drawing with a name is proposed as DXF beside its source: "plan.dwg" gives "plan.dxf".
    const QString suggested = FileNameDWG == QLatin1String("Drawing.dwg") ? QStringLiteral("Drawing.dxf")
                                                                          : SaveAsTarget(FileNameDWG, 1);
    const DrawingFileChoice c = chooseFile({QStringLiteral("Ghi tệp bản vẽ"), QString::fromLatin1(kDrawingSaveFilter),
                                            SaveFilterIndex(doc_->fileVersion()), suggested},
                                           true);
    if (c.path.isEmpty())
        return false;
    const QString target = SaveAsTarget(c.path, c.filterIndex);
    // A DWG name is written as DXF beside it: that is the file asked about.
    const QString written = ReplaceFileExt(target, QStringLiteral(".dxf"));
    // Anything but Yes gives up the save, and false tells CheckFileDrawing that the changes are
    // not on disk.
    if (QFileInfo::exists(written)
        && askQuestion(QStringLiteral("Ghi tệp bản vẽ"),
                       QStringLiteral("Tệp tin bản vẽ đã tồn tại, bạn muốn ghi đè vào tệp tin bản vẽ %1").arg(written),
                       DialogButtons::YesNoCancel)
               != DialogAnswer::Yes)
        return false;
    // The target keeps its DWG name here, because SaveTo looks at that extension to tell the user
    // that a DXF was written.
    return SaveTo(target, SaveFilterVersion(c.filterIndex));
}

// Returning normally means that the caller may replace the drawing: nothing had changed, the user
// said No, or the save succeeded.
void TFrameDrawing::CheckFileDrawing()
{
    if (!isModified())
        return;
    const DialogAnswer answer = Dialogs::current().ask(
        FileNameDWG, QStringLiteral("Bản vẽ có thay đổi, bạn có muốn thay đổi vào tệp \"%1\"?").arg(FileNameDWG),
        DialogButtons::YesNoCancel, DialogIcon::Question);
    // What follows counts on abandon() not returning; otherwise Cancel would run on into the save.
    if (answer == DialogAnswer::Cancel)
        abandon();
    if (answer == DialogAnswer::No)
        return;
    // A drawing without a file of its own has to go through Save As; a named one is written
    // straight over its file.
    const bool saved = (FileNameDWG == QLatin1String("Drawing.dwg") || FileNameDWG.isEmpty()) ? SaveASVeCAD1()
                                                                                              : SaveTo(FileNameDWG);
    // A save that did not happen must not let the caller throw the drawing away.
    if (!saved)
        abandon();
}

// Runs at the end of a successful OpenFile; MakeNewDrawing does not call it.
std::function<void(TFrameDrawing&)>& TFrameDrawing::openedHook()
{
    static std::function<void(TFrameDrawing&)> hook;
    return hook;
}

std::function<void(TFrameDrawing&)>& TFrameDrawing::commandEndedHook()
{
    static std::function<void(TFrameDrawing&)> hook;
    return hook;
}

std::function<void(TFrameDrawing&, int, int)>& TFrameDrawing::mouseMoveHook()
{
    static std::function<void(TFrameDrawing&, int, int)> hook;
    return hook;
}

// For drawing done by the program: shows the whole drawing and drops the modified mark, unless the
// user has changed something since the last new, open or save, in which case the mark must stay
// for CheckFileDrawing.
void TFrameDrawing::VecadUpdate()
{
    controller_->zoomExtents();
    view_->regen();
    if (!userChanged_)
        doc_->setModified(false);
}

// Mode 0 is loading, any other saving. Step 0 shows 0%, step 1 the percentage, and any other
// clears the pane, which the regen progress and the modified note share.
void TFrameDrawing::showLoadSave(int mode, int step, int percent)
{
    const QString what = mode == 0 ? QStringLiteral("Loading: ") : QStringLiteral("Saving: ");
    Q_EMIT statusText(1, step == 0   ? what + QStringLiteral("0%")
                         : step == 1 ? what + QString::number(percent) + QLatin1Char('%')
                                     : QString());
}

// ---- the tools' host ----

void TFrameDrawing::showPrompt(const QString& text)
{
    prompt_->shownhapdc(text, bottomStrip());
    // Noted at the time of showing, so that losing the focus can tell a running tool's prompt,
    // which stays, from a loose note, which closes.
    promptOfCommand_ = controller_->currentCommand() != 0;
}

void TFrameDrawing::closePrompt()
{
    prompt_->hide();
    // Cleared along with the strip, so that a later note is not held open on account of an earlier
    // command.
    promptOfCommand_ = false;
}

bool TFrameDrawing::showed() const { return prompt_->isVisible(); }

bool TFrameDrawing::askValue(const QString& prompt, int extraWidth, const QString& preset)
{
    // The prompt gives way first, since the value box is placed by the same bottomStrip() and
    // brings its own prompt text.
    closePrompt();
    return valueBox_->ShowModalTop(prompt, extraWidth, preset, bottomStrip());
}
