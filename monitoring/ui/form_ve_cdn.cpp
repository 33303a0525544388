/*
 * Runs the displacement window around one document, doc_: the grid edits doc_.GridTD directly,
 * while the text and combo boxes are copied across by controlsToDocument and documentToControls.
 * Commands pull the controls in first, work on the document, and push it back when they have
 * changed it. New, OpenFileName and ReadFolder pass through CheckFileSave before replacing data,
 * and its Abort stops them there. Enter in the grid reaches GridTDEnterKey through eventFilter; it
 * checks the number and adds a pair of columns at the right edge. The report and the drawing both
 * start from GetValues.
 */
#include "monitoring/ui/form_ve_cdn.h"

#include "ui_form_ve_cdn.h"

#include "common/a_string_list.h"
#include "common/names.h"
#include "drawing/ui/frame_drawing.h"
#include "platform/cad/document.h"
#include "platform/core/dialog_start.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/grid/ui/grid_view.h"
#include "shell/editor/frame_editors.h"
#include "shell/services/program_values.h"
#include "shell/services/result_tabs.h"
#include "shell/services/tab_creators.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <cmath>

// Null until a window is constructed; the constructor sets it and that window's destructor clears
// it.
TFormVeCDN* FormVeCDN = nullptr;

using namespace monitoring;

namespace {

const QString kCaption = QStringLiteral("VẼ BIỂU ĐỒ CHUYỂN DỊCH NGANG");

// Turns "name|pattern" pairs into Qt's form: "A|*.cdn|B|*.*" becomes "A (*.cdn);;B (*.*)". A last
// part without a partner is dropped.
QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out.append(parts[i].trimmed() + QStringLiteral(" (") + parts[i + 1].trimmed() + u')');
    return out.join(QStringLiteral(";;"));
}

} // namespace

// Returns a reference to a static function so that callers can assign their own. While it is empty
// it tests false and the commands fall back to Qt's dialog; the three hooks below work the same
// way.
std::function<QString(const QString&, const QString&, const QString&, bool)>& TFormVeCDN::fileDialog()
{
    static std::function<QString(const QString&, const QString&, const QString&, bool)> f;
    return f;
}
std::function<QString()>& TFormVeCDN::folderDialog()
{
    static std::function<QString()> f;
    return f;
}
std::function<TFrameDrawing*()>& TFormVeCDN::drawingTarget()
{
    static std::function<TFrameDrawing*()> f;
    return f;
}
std::function<void(const QString&)>& TFormVeCDN::reportShown()
{
    static std::function<void(const QString&)> f;
    return f;
}

TFormVeCDN::TFormVeCDN(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TFormVeCDN>())
{
    ui_->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    GridTD = new platform::GridView(&doc_.GridTD, ui_->GridArea);
    GridTD->setObjectName(QStringLiteral("GridTD"));
    GridTD->fixedChanged();
    GridTD->setDefaultAlignment(Qt::AlignCenter);
    // Coordinates of seven figures and four decimals show whole.
    GridTD->setDefaultColumnWidth(100);
    GridTD->setColumnWidth(0, 40);
    ui_->Etct->setMinimumWidth(360);
    auto* lay = new QHBoxLayout(ui_->GridArea);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(GridTD);
    GridTD->installEventFilter(this);
    // An open cell editor is a widget of its own and receives the key presses itself, so it needs
    // the filter as well as the grid.
    connect(GridTD, &platform::GridView::editorOpened, this, [this] {
        if (QWidget* e = GridTD->cellEditor())
            e->installEventFilter(this);
    });
    PopupOpen = new QMenu(this);
    Chnct1 = PopupOpen->addAction(QStringLiteral("Mở thư mục chứa tệp tọa độ các chu kỳ"));
    Chnct1->setObjectName(QStringLiteral("Chnct1"));
    Chndng1 = PopupOpen->addAction(QStringLiteral("Mở tệp số liệu chuyển dịch ngang"));
    Chndng1->setObjectName(QStringLiteral("Chndng1"));
    ui_->OPenBT->setMenu(PopupOpen);
    // Commands leave by exception, Abort on a cancel and Failure on a write error, and exceptions
    // must not escape into Qt's event loop; each slot therefore runs inside runGuarded.
    auto guarded = [](std::function<void()> fn) { return [fn] { platform::runGuarded(kCaption, fn); }; };
    connect(Chnct1, &QAction::triggered, this, guarded([this] { OpenFolder(); }));
    connect(Chndng1, &QAction::triggered, this, guarded([this] { OpenFile(); }));
    connect(ui_->NewBT, &QToolButton::clicked, this, guarded([this] { New(); }));
    connect(ui_->SaveBT, &QToolButton::clicked, this, guarded([this] { SaveAS(); }));
    connect(ui_->BTXuatKQ, &QToolButton::clicked, this, guarded([this] { SaveKQ(); }));
    connect(ui_->VeBDBT, &QToolButton::clicked, this, guarded([this] { VeBDBTClick(); }));
    // textEdited fires for typing only, not for setText, so the write-back by documentToControls
    // below does not start this handler again.
    for (QLineEdit* e : {ui_->sEdit1, ui_->sEdit2})
        connect(e, &QLineEdit::textEdited, this, [this] {
            controlsToDocument();
            ScaleChanged(doc_);
            documentToControls();
        });
    const double s = ScreenScaleFactor > 0 ? ScreenScaleFactor : 1.0;
    resize(int(std::lround(820 * s)), int(std::lround(550 * s)));
    documentToControls();
    if (!FormVeCDN)
        FormVeCDN = this;
}

TFormVeCDN::~TFormVeCDN()
{
    // The grid points into doc_.GridTD. Left to QWidget's destructor it would be deleted after
    // doc_ is already gone, so it has to go here.
    delete GridTD;
    if (FormVeCDN == this)
        FormVeCDN = nullptr;
}

void TFormVeCDN::controlsToDocument()
{
    // While documentToControls is half way through, the controls hold a mix of old and new values
    // that must not flow back into the document.
    if (syncing_)
        return;
    doc_.Etct = ui_->Etct->text();
    doc_.sEdit1 = ui_->sEdit1->text();
    doc_.sEdit2 = ui_->sEdit2->text();
    doc_.sEdit3 = ui_->sEdit3->text();
    doc_.CBoxCkcs = ui_->CBoxCkcs->currentText();
    doc_.CBoxCKi = ui_->CBoxCKi->currentText();
    doc_.CBoxCKJ = ui_->CBoxCKJ->currentText();
}

void TFormVeCDN::documentToControls()
{
    syncing_ = true;
    ui_->Etct->setText(doc_.Etct);
    ui_->sEdit1->setText(doc_.sEdit1);
    ui_->sEdit1->setToolTip(doc_.sEdit1Hint);
    ui_->sEdit2->setText(doc_.sEdit2);
    ui_->sEdit3->setText(doc_.sEdit3);
    // Refilling a combo box loses its choice, so the three choices are set again from the document
    // only after the lists are complete.
    for (QComboBox* b : {ui_->CBoxCkcs, ui_->CBoxCKi, ui_->CBoxCKJ}) {
        b->clear();
        b->addItems(doc_.cycles.toList());
    }
    ui_->CBoxCkcs->setCurrentText(doc_.CBoxCkcs);
    ui_->CBoxCKi->setCurrentText(doc_.CBoxCKi);
    ui_->CBoxCKJ->setCurrentText(doc_.CBoxCKJ);
    GridTD->fixedChanged();
    syncing_ = false;
}

// Asks only when the grid was modified. "No" returns normally and lets the caller go on to discard
// the data.
void TFormVeCDN::CheckFileSave()
{
    if (!doc_.GridTD.modified())
        return;
    const platform::DialogAnswer a = platform::askQuestion(
        kCaption, QStringLiteral("Số liệu có thay đổi, lưu thay đổi vào tệp tin %1?").arg(doc_.filename),
        platform::DialogButtons::YesNoCancel);
    // Throwing, rather than returning, also stops the caller, so New never reaches doc_.clear()
    // after a cancel.
    if (a == platform::DialogAnswer::Cancel)
        throw platform::Abort();
    if (a == platform::DialogAnswer::Yes) {
        if (doc_.filename.isEmpty())
            SaveAS();
        else
            SaveFile(doc_.filename);
    }
}

void TFormVeCDN::New()
{
    // The controls go into the document first, because a save requested in CheckFileSave writes
    // doc_.
    controlsToDocument();
    CheckFileSave();
    doc_.clear();
    documentToControls();
}

void TFormVeCDN::OpenFile()
{
    const QString filter = QStringLiteral("Định dạng số liệu chuyển dịch ngang (*.cdn)|*.cdn|Tất cả tệp (*.*)|*.*");
    const QString path = fileDialog() ? fileDialog()(QStringLiteral("Mở tệp"), filter, doc_.filename, false)
                                      : QFileDialog::getOpenFileName(this, QStringLiteral("Mở tệp"),
                                                                     platform::dialogStartPath(doc_.filename), qtFilter(filter));
    if (path.isEmpty())
        return;
    platform::rememberDialogChoice(path);
    OpenFileName(path);
}

// Starts from an empty document, after the question about unsaved changes. A path with no file
// behind it is no error: the result is an empty document that already carries that name.
void TFormVeCDN::OpenFileName(const QString& path)
{
    New();
    doc_.filename = path;
    if (QFileInfo(path).isFile()) {
        QString error;
        if (!LoadCdnFile(doc_, path, &error))
            platform::showError(kCaption, QStringLiteral("Không đọc được tệp ") + path + QStringLiteral(": ") + error);
        else
            showCurrentFileName(path);
    }
    documentToControls();
}

void TFormVeCDN::OpenFolder()
{
    const QString folder = folderDialog() ? folderDialog()()
                                          : QFileDialog::getExistingDirectory(this, QStringLiteral("Mở thư mục"),
                                                                              platform::dialogStartPath(doc_.filename));
    if (folder.isEmpty())
        throw platform::Abort();
    ReadFolder(folder);
}

// Takes the path of a file and reads the folder that holds it: "D:/a/k1.oxy" reads "D:/a". Nothing
// happens when that folder does not exist.
void TFormVeCDN::OpenFolderName(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir())
        ReadFolder(folder);
}

void TFormVeCDN::ReadFolder(const QString& folder)
{
    controlsToDocument();
    CheckFileSave();
    // On failure the controls are not refreshed; the user gets a message and the window stays as
    // it was.
    if (!ReadOxyFolder(doc_, folder)) {
        platform::showMessage(kCaption, QStringLiteral("Thư mục ") + folder + QStringLiteral(" không có tệp tọa độ chu kỳ (*.oxy)."));
        return;
    }
    documentToControls();
}

bool TFormVeCDN::SaveAS()
{
    controlsToDocument();
    const QString filter = QStringLiteral("Tệp số liệu chuyển dịch ngang(*.cdn)|*.cdn");
    const QString proposed = QFileInfo(doc_.filename).completeBaseName();
    const QString chosen = fileDialog() ? fileDialog()(QStringLiteral("Ghi tệp"), filter, proposed, true)
                                        : QFileDialog::getSaveFileName(this, QStringLiteral("Ghi tệp"),
                                                                       platform::dialogStartPath(proposed, doc_.filename), qtFilter(filter));
    if (chosen.isEmpty())
        return false;
    platform::rememberDialogChoice(chosen);
    const QFileInfo info(chosen);
    // The extension is forced: "a.txt" is written as "a.cdn", and only what follows the last dot
    // is replaced.
    const QString target = info.dir().filePath(info.completeBaseName()) + QStringLiteral(".cdn");
    // The question concerns the final name, which can differ from the one picked in the dialog.
    // Any answer but "Yes" counts as cancelled.
    if (QFileInfo::exists(target)
        && platform::askQuestion(kCaption, QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin %1").arg(target),
                                 platform::DialogButtons::YesNoCancel)
               != platform::DialogAnswer::Yes)
        return false;
    SaveFile(target);
    return true;
}

// A failed write throws, so a caller such as New, which saves by way of CheckFileSave, stops
// before it clears data that did not reach the disk.
void TFormVeCDN::SaveFile(const QString& path)
{
    controlsToDocument();
    QString error;
    if (!SaveCdnFile(doc_, path, &error))
        throw platform::Failure(QStringLiteral("Không ghi được tệp ") + path + QStringLiteral(": ") + error);
    showCurrentFileName(path);
}

void TFormVeCDN::SaveKQ()
{
    controlsToDocument();
    // The report goes beside the data: a document without a name is saved first.
    if (doc_.filename.isEmpty()) {
        // Explains why a save dialog follows; cancelling that dialog ends the whole command.
        platform::showMessage(kCaption, QStringLiteral("Số liệu chưa có tên tệp: hãy ghi tệp số liệu (*.cdn) trước khi xuất kết quả."));
        if (!SaveAS())
            throw platform::Abort();
    }
    const std::vector<Tdatcdn> list = GetValues(doc_);
    QString path, error;
    if (!WriteReport(doc_, list, &path, &error))
        throw platform::Failure(QStringLiteral("Không ghi được tệp ") + path + QStringLiteral(": ") + error);
    CurrentReportPath = path;
    // With a hook set the report tab is not created or touched; the hook gets the path and the
    // command ends.
    if (reportShown()) {
        reportShown()(path);
        return;
    }
    CreadFrameEditorBSMB();
    if (EditorFramePlaneNet) {
        EditorFramePlaneNet->OPenFileName(path);
        EditorFramePlaneNet->FileNameDoc = path;
    }
    showCurrentFileName(path);
}

// Finds a drawing frame first, then computes and draws. Without a frame nothing is computed, and
// with an empty list the drawing stays untouched.
void TFormVeCDN::VeBDBTClick()
{
    controlsToDocument();
    TFrameDrawing* frame = nullptr;
    if (drawingTarget()) {
        frame = drawingTarget()();
    } else {
        CreadFrameDrawBSMB();
        frame = ActiveDrawingFrame;
    }
    if (!frame)
        return;
    const std::vector<Tdatcdn> list = GetValues(doc_);
    // Stored before DrawVectors runs, since that function receives the document along with the
    // list.
    doc_.dMax = GetdMax(list);
    if (list.empty())
        return;
    MakeLayers(*frame->document());
    DrawVectors(*frame->document(), doc_, list);
    frame->VecadUpdate();
    // Only the name is set here, "x.cdn" giving "x.dwg"; no drawing file is written by this step.
    if (!doc_.filename.isEmpty()) {
        frame->FileNameDWG = StripFileExt(doc_.filename) + QStringLiteral(".dwg");
        showCurrentFileName(frame->FileNameDWG);
    }
}

// Handles Enter at the current cell: checks the number, widens the table when the cell is in the
// last column, then moves one column right.
void TFormVeCDN::GridTDEnterKey()
{
    platform::GridModel& g = doc_.GridTD;
    // Rows 0 and 1 hold headings, so a current cell there is treated as the first data row, 2.
    const int c = g.col(), r = std::max(2, g.row());
    if (c >= 2) {
        const QString t = g.cell(c, r).trimmed();
        bool ok = false;
        platform::parseDouble(t, &ok);
        // An empty cell is accepted; other text that is not a number keeps the cursor on the cell.
        if (!t.isEmpty() && !ok) {
            GridTD->setCurrentCell(c, r);
            platform::showError(QStringLiteral("Nhập tọa độ điểm"),
                                QStringLiteral("Nhập tọa độ ") + g.cell(c, 1) + QStringLiteral(" không đúng số thực"));
            return;
        }
    }
    if (c == g.columnCount() - 1 && c >= 2) {
        // Coordinates come in pairs of columns, so the new count is rounded up to even: 4 columns
        // become 6, and 3 become 4.
        int cols = g.columnCount() + 1;
        if (cols % 2)
            ++cols;
        // Read before the table grows, while columnCount() - 2 still points at the last existing
        // pair.
        const QString previous = g.cell(g.columnCount() - 2, 0);
        g.setColumnCount(cols);
        const QStringList w = previous.split(u' ', Qt::SkipEmptyParts);
        // The new number follows the last word of the previous heading: one ending in "1" gives 2.
        // The first pair, at 4 columns, is numbered 1, as is one after a heading without a number.
        const int n = cols == 4 ? 1 : (w.isEmpty() ? 0 : w.last().toInt()) + 1;
        SetPairHeader(g, cols - 2, QString::number(n));
        if (!doc_.cycles.contains(QString::number(n)))
            doc_.cycles.append(QString::number(n));
        // The choices on screen are saved first, otherwise refilling the combo boxes with the new
        // cycle would reset them to older values.
        controlsToDocument();
        documentToControls();
    }
    if (c + 1 < g.columnCount())
        GridTD->setCurrentCell(c + 1, r);
}

bool TFormVeCDN::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* e = static_cast<QKeyEvent*>(event);
    const bool inEditor = GridTD->cellEditor() && watched == GridTD->cellEditor();
    if ((watched == GridTD || inEditor) && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // The editor is closed before the check because GridTDEnterKey reads the text from the
        // grid model, not from the editor.
        if (inEditor)
            GridTD->finishEditing();
        platform::runGuarded(kCaption, [this] { GridTDEnterKey(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

TFormVeCDN* CreateFormVeCDN(QWidget* parent)
{
    // The constructor registers the window in FormVeCDN, so the result of new is not kept here.
    // `parent` matters only on the call that creates it.
    if (!FormVeCDN)
        new TFormVeCDN(parent);
    return FormVeCDN;
}

TFormVeCDN* ShowFormVeCDN(QWidget* parent)
{
    TFormVeCDN* f = CreateFormVeCDN(parent);
    // Only a minimized window is restored to normal; a maximized one keeps its size.
    if (f->isMinimized())
        f->showNormal();
    f->show();
    f->raise();
    return f;
}
