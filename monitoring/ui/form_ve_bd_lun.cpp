/*
 * Runs the settlement chart window: it lets the user type or load cycles, benchmarks and axes,
 * saves them, and draws the charts. The data live in doc_, whose three grids are shown directly by
 * the grid views, while the other controls are copied by controlsToDocument and
 * documentToControls. An action therefore copies the controls in before it uses doc_ and copies
 * them back after changing it. Handlers stop by throwing platform::Abort or platform::Failure, and
 * the buttons, menu actions and grid keys run them through platform::runGuarded. Enter, Space and
 * Esc in the grids are caught by an event filter and turned into moves between cycles and values.
 */
#include "monitoring/ui/form_ve_bd_lun.h"

#include "ui_form_ve_bd_lun.h"

#include "monitoring/settlement_charts.h"
#include "monitoring/settlement_files.h"

#include "common/names.h"
#include "drawing/ui/frame_drawing.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/core/progress.h"
#include "platform/core/dialog_start.h"
#include "platform/grid/ui/grid_view.h"
#include "shell/services/program_values.h"
#include "shell/services/result_tabs.h"
#include "shell/services/tab_creators.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <cmath>

// The constructor sets this when it is null and the destructor clears it, so it points to a living
// window or to nothing.
TFormVeBDLun* FormVeBDLun = nullptr;

using namespace monitoring;

namespace {

const QString kCaption = QStringLiteral("VẼ BIỂU ĐỒ LÚN");

// "caption|pattern|caption|pattern" as a Qt filter.
QString qtFilter(const QString& filter)
{
    // Captions and patterns alternate, and a caption left without a pattern is dropped. "A|*.lun;
    // *.sl" becomes "A (*.lun *.sl)", because Qt separates patterns by spaces and filters by two
    // semicolons.
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1].trimmed();
        pattern.replace(u';', u' ');
        out.append(parts[i].trimmed() + QStringLiteral(" (") + pattern.simplified() + u')');
    }
    return out.join(QStringLiteral(";;"));
}

bool isNumber(const QString& s)
{
    bool ok = false;
    platform::parseDouble(s.trimmed(), &ok);
    return ok;
}

// offset is the number of heading rows beyond the first. GridCK and GridDC pass 0, so row 5 is
// numbered 5; GridT has two heading rows and passes 1, so its row 2 is numbered 1.
void appendNumberedRow(platform::GridModel& g, int offset)
{
    g.setRowCount(g.rowCount() + 1);
    g.setCell(0, g.rowCount() - 1, QString::number(g.rowCount() - 1 - offset));
}

} // namespace

// A replaceable file dialog, called with title, filter, proposed name, whether it is for saving,
// and the filter index counted from 1. While it is empty the Qt dialogs are used.
std::function<QString(const QString&, const QString&, const QString&, bool, int*)>& TFormVeBDLun::fileDialog()
{
    static std::function<QString(const QString&, const QString&, const QString&, bool, int*)> f;
    return f;
}

std::function<QString()>& TFormVeBDLun::folderDialog()
{
    static std::function<QString()> f;
    return f;
}

// Supplies the frame to draw in. While it is empty, ButtonRunClick opens a drawing tab instead.
std::function<TFrameDrawing*()>& TFormVeBDLun::drawingTarget()
{
    static std::function<TFrameDrawing*()> f;
    return f;
}

TFormVeBDLun::TFormVeBDLun(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TFormVeBDLun>())
{
    ui_->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    GridCK = new platform::GridView(&doc_.GridCK, ui_->GridArea);
    GridCK->setObjectName(QStringLiteral("GridCK"));
    GridDC = new platform::GridView(&doc_.GridDC, ui_->GridArea);
    GridDC->setObjectName(QStringLiteral("GridDC"));
    GridT = new platform::GridView(&doc_.GridT, ui_->GridArea);
    GridT->setObjectName(QStringLiteral("GridT"));
    GridCK->setMaximumWidth(200);
    GridDC->setDefaultColumnWidth(90);
    GridCK->setColumnWidth(1, 100);
    auto* lay = new QHBoxLayout(ui_->GridArea);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(GridCK);
    lay->addWidget(GridDC, 1);
    lay->addWidget(GridT, 1);
    // Keys go to the grid while no cell is being edited and to the cell editor otherwise, so both
    // need the filter. The editor exists only once it is opened, hence the connection to
    // editorOpened below.
    for (platform::GridView* g : {GridCK, GridDC, GridT})
        g->installEventFilter(this);
    for (platform::GridView* g : {GridCK, GridDC, GridT})
        connect(g, &platform::GridView::editorOpened, this, [this, g] {
            if (QWidget* e = g->cellEditor())
                e->installEventFilter(this);
        });
    connect(GridCK, &platform::GridView::clicked, this, [this] {
        platform::setStatusText(3, QStringLiteral("Gõ Enter hoặc SPACE nhập ô; Ấn ESC chuyển nhập độ cao"));
        gridRowFollows(-1);
    });
    connect(GridDC, &platform::GridView::clicked, this, [this] {
        platform::setStatusText(3, QStringLiteral("Gõ Enter hoặc SPACE nhập ô; Ấn ESC chuyển nhập thời gian chu kỳ"));
        // Clicking a value selects its cycle: column 4 is cycle 3 for heights and cycle 4 for
        // settlements. Missing cycle rows are added first so that the row to select exists.
        const int col = doc_.GridDC.col();
        if (GridCK->isVisible() && (doc_.input == InputKind::Settlement || col > 0)) {
            const int row = doc_.input == InputKind::Height ? col - 1 : col;
            while (doc_.GridCK.rowCount() <= row)
                appendNumberedRow(doc_.GridCK, 0);
            if (row >= 1)
                GridCK->setCurrentCell(1, row);
        }
    });

    PopupOpen = new QMenu(this);
    Chnct1 = PopupOpen->addAction(QStringLiteral("Mở thư mục chứa tệp chu kỳ"));
    Chnct1->setObjectName(QStringLiteral("Chnct1"));
    Chndng1 = PopupOpen->addAction(QStringLiteral("Mở tệp số liệu độ lún"));
    Chndng1->setObjectName(QStringLiteral("Chndng1"));
    ui_->OPenBT->setMenu(PopupOpen);
    // The handlers throw to stop or to report, and an exception must not escape from a Qt slot
    // into the event loop.
    auto guarded = [](std::function<void()> fn) { return [fn] { platform::runGuarded(kCaption, fn); }; };
    connect(Chnct1, &QAction::triggered, this, guarded([this] { OpenFolder(); }));
    connect(Chndng1, &QAction::triggered, this, guarded([this] { OpenFile(); }));
    connect(ui_->NewBT, &QToolButton::clicked, this, guarded([this] { New(); }));
    connect(ui_->BSaveAs, &QToolButton::clicked, this, guarded([this] { SaveAS(); }));
    connect(ui_->ButtonRun, &QPushButton::clicked, this, guarded([this] { ButtonRunClick(); }));
    // activated comes only from a choice by the user, so documentToControls can set the index
    // without coming back here. The item order in the form must match the InputKind values, and
    // likewise ChartKind for sComboBox1.
    connect(ui_->ComboBox1, &QComboBox::activated, this, [this](int i) {
        doc_.input = InputKind(i);
        controlsToDocument();
        ArrangeGrids();
    });
    connect(ui_->sComboBox1, &QComboBox::activated, this, [this](int i) {
        doc_.chart = ChartKind(i);
        controlsToDocument();
        ArrangeGrids();
    });
    // The scale step follows the vertical scale at ten times its value: typing 2 puts 20 in
    // sEdit3. textEdited ignores setText, so loading a document keeps the step stored in it.
    connect(ui_->sEdit1, &QLineEdit::textEdited, this, [this](const QString& t) {
        bool ok = false;
        const double v = platform::parseDouble(t.trimmed(), &ok);
        if (ok)
            ui_->sEdit3->setText(QString::number(platform::roundToInt(10 * v)));
    });
    // Unlike textEdited and activated, valueChanged also fires when the program sets the value.
    // syncing_ keeps documentToControls from rebuilding the axis blocks of a document it is only
    // showing.
    connect(ui_->PEditTruc, &QSpinBox::valueChanged, this, [this](int n) {
        if (syncing_)
            return;
        SetAxisCount(doc_, n);
        doc_.GridT.setModified(true);
    });
    // Ticking the box frees the two heading rows so that axis titles can be edited; clearing it
    // fixes them again. The current cell moves to the first row that can then be used.
    connect(ui_->CheckBoxFRowsGridT, &QCheckBox::clicked, this, [this](bool on) {
        doc_.GridT.setFixedRows(on ? 0 : 2);
        GridT->fixedChanged();
        GridT->setCurrentCell(1, on ? 0 : 2);
    });

    // The window is placed relative to the parent's corner, with offset and size both multiplied
    // by the screen scale; an unset scale counts as 1.
    const QWidget* main = parentWidget();
    const double s = ScreenScaleFactor > 0 ? ScreenScaleFactor : 1.0;
    const QPoint origin = main ? main->geometry().topLeft() : QPoint();
    setGeometry(origin.x() + int(std::lround(212 * s)), origin.y() + int(std::lround(124 * s)),
                int(std::lround(900 * s)), int(std::lround(550 * s)));
    documentToControls();
    if (!FormVeBDLun)
        FormVeBDLun = this;
}

// As child widgets the views would otherwise be deleted by the QWidget base, which runs after doc_
// and its grids are already gone.
TFormVeBDLun::~TFormVeBDLun()
{
    // The views go before the grids they show.
    delete GridCK;
    delete GridDC;
    delete GridT;
    if (FormVeBDLun == this)
        FormVeBDLun = nullptr;
}

// Call this before anything that reads doc_, since typing in these controls does not reach it by
// itself. A combo box without a selection reports -1, which is taken as the first item.
void TFormVeBDLun::controlsToDocument()
{
    doc_.input = InputKind(std::max(0, ui_->ComboBox1->currentIndex()));
    doc_.chart = ChartKind(std::max(0, ui_->sComboBox1->currentIndex()));
    doc_.sEdit1 = ui_->sEdit1->text();
    doc_.sEdit2 = ui_->sEdit2->text();
    doc_.sEdit3 = ui_->sEdit3->text();
    doc_.EditTCT = ui_->EditTCT->text();
    doc_.EditCK = ui_->EditCK->text();
    doc_.PEditTruc = ui_->PEditTruc->value();
    doc_.CBoxVetren1dothi = ui_->CBoxVetren1dothi->isChecked();
}

// Also decides which controls show: axis charts use GridT and its settings, the others GridCK and
// GridDC.
void TFormVeBDLun::documentToControls()
{
    syncing_ = true;
    const bool axis = doc_.chart == ChartKind::Axis;
    ui_->ComboBox1->setCurrentIndex(int(doc_.input));
    ui_->sComboBox1->setCurrentIndex(int(doc_.chart));
    ui_->sEdit1->setText(doc_.sEdit1);
    ui_->sEdit2->setText(doc_.sEdit2);
    ui_->sEdit3->setText(doc_.sEdit3);
    ui_->EditTCT->setText(doc_.EditTCT);
    ui_->EditCK->setText(doc_.EditCK);
    ui_->PEditTruc->setValue(doc_.PEditTruc);
    ui_->CBoxVetren1dothi->setChecked(doc_.CBoxVetren1dothi);
    ui_->CBoxVetren1dothi->setVisible(doc_.chart == ChartKind::Cycle);
    setWindowTitle(axis ? QStringLiteral("VẼ BIỂU ĐỒ LÚN THEO TRỤC") : QStringLiteral("VẼ BIỂU ĐỒ LÚN THEO THỜI GIAN"));
    GridCK->setVisible(!axis);
    GridDC->setVisible(!axis);
    ui_->EditTCT->setVisible(!axis);
    GridT->setVisible(axis);
    ui_->EditCK->setVisible(axis);
    ui_->PEditTruc->setVisible(axis);
    ui_->LabelTruc->setVisible(axis);
    ui_->CheckBoxFRowsGridT->setVisible(axis);
    // Leaving the axis chart puts the heading rows back to fixed. It is done by hand because
    // setChecked does not emit clicked, the signal that handles the box.
    if (!axis && ui_->CheckBoxFRowsGridT->isChecked()) {
        ui_->CheckBoxFRowsGridT->setChecked(false);
        doc_.GridT.setFixedRows(2);
    }
    GridT->fixedChanged();
    syncing_ = false;
}

void TFormVeBDLun::ArrangeGrids()
{
    // The qualifier is needed: inside the class the plain name means this method, not the function
    // that arranges the document.
    monitoring::ArrangeGrids(doc_);
    documentToControls();
}

// Must come before anything that empties the grids. Cancel throws, which takes New and ReadFolder
// out before they lose data; No simply carries on.
void TFormVeBDLun::CheckFileSave()
{
    if (!doc_.modified())
        return;
    const platform::DialogAnswer a = platform::askQuestion(
        kCaption, QStringLiteral("Số liệu có thay đổi, lưu thay đổi vào tệp tin %1?").arg(doc_.filename),
        platform::DialogButtons::YesNoCancel);
    if (a == platform::DialogAnswer::Cancel)
        throw platform::Abort();
    // A document without a name has no file to write to, so it goes through SaveAS to get one.
    if (a == platform::DialogAnswer::Yes) {
        if (doc_.filename.isEmpty())
            SaveAS();
        else
            Save();
    }
}

void TFormVeBDLun::New()
{
    controlsToDocument();
    CheckFileSave();
    doc_.clear();
    ArrangeGrids();
}

void TFormVeBDLun::OpenFile()
{
    int index = 1;
    const QString path = fileDialog() ? fileDialog()(QStringLiteral("Mở tệp"),
                                                     QStringLiteral("Định dạng số liệu vẽ biểu đồ lún (*.lun, *.sl, *.dca)|*.lun; *.sl; *.dca|Tất cả tệp (*.*)|*.*"),
                                                     doc_.filename, false, &index)
                                      : QFileDialog::getOpenFileName(this, QStringLiteral("Mở tệp"),
                                                                     platform::dialogStartPath(doc_.filename),
                                                                     qtFilter(QStringLiteral("Định dạng số liệu vẽ biểu đồ lún (*.lun, *.sl, *.dca)|*.lun; *.sl; *.dca|Tất cả tệp (*.*)|*.*")));
    if (path.isEmpty())
        return;
    platform::rememberDialogChoice(path);
    OpenFileName(path);
}

// New runs first because it offers to save the old data under the old name; only then is the new
// name set.
void TFormVeBDLun::OpenFileName(const QString& path)
{
    New();
    doc_.filename = path;
    // A path that is no file leaves an empty document carrying that name, so a later Save writes
    // to it.
    if (!QFileInfo(path).isFile()) {
        documentToControls();
        return;
    }
    ReadNotes notes;
    QString error;
    if (!ReadSettlementFile(doc_, path, &notes, &error)) {
        platform::showError(kCaption, QStringLiteral("Không đọc được tệp ") + path + QStringLiteral(": ") + error);
        return;
    }
    documentToControls();
    // Date errors do not undo the reading. They are shown after the data, so the user sees the
    // grids they refer to.
    for (const QString& e : notes.dateErrors)
        platform::showError(DateErrorCaption(), e);
    showCurrentFileName(path);
}

void TFormVeBDLun::OpenFolder()
{
    const QString folder = folderDialog() ? folderDialog()()
                                          : QFileDialog::getExistingDirectory(this, QStringLiteral("Mở thư mục"),
                                                                              platform::dialogStartPath(doc_.filename));
    if (folder.isEmpty())
        throw platform::Abort();
    ReadFolder(folder);
}

// Takes the path of a file and reads the folder around it: for "D:/a/CK_1.hh" that is "D:/a". A
// folder that does not exist is passed over without a message.
void TFormVeBDLun::OpenFolderName(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir())
        ReadFolder(folder);
}

void TFormVeBDLun::ReadFolder(const QString& folder)
{
    controlsToDocument();
    // The grids are emptied for the folder's cycles: ask before anything typed goes.
    CheckFileSave();
    ReadNotes notes;
    // On false the document is untouched, so the controls need no refresh.
    if (!ReadCycleFolder(doc_, folder, &notes)) {
        platform::showMessage(kCaption, QStringLiteral("Thư mục ") + folder + QStringLiteral(" không có tệp chu kỳ (*.hh)."));
        return;
    }
    documentToControls();
    for (const QString& e : notes.dateErrors)
        platform::showError(DateErrorCaption(), e);
}

void TFormVeBDLun::SaveAS()
{
    controlsToDocument();
    // index counts the filters from 1: 1 is ".dca", 2 is ".lun". The current extension decides
    // which one is proposed.
    int index = QFileInfo(doc_.filename).suffix().toUpper() == QLatin1String("LUN") ? 2 : 1;
    const QString filter = QStringLiteral("Tệp số liệu dạng độ cao(*.dca)|*.dca |Tệp số liệu dạng lún(*.lun)|*.lun");
    const QString proposed = QFileInfo(doc_.filename).completeBaseName();
    QString chosen;
    if (fileDialog()) {
        chosen = fileDialog()(QStringLiteral("Ghi tệp"), filter, proposed, true, &index);
    } else {
        QString selected;
        const QStringList filters = qtFilter(filter).split(QStringLiteral(";;"));
        selected = filters.value(index - 1);
        chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Ghi tệp"),
                                              platform::dialogStartPath(proposed, doc_.filename),
                                              qtFilter(filter), &selected);
        // Qt returns the chosen filter as text, so its place in the list gives the index back.
        // Text not found there gives 0, which is treated as ".dca" below.
        index = int(filters.indexOf(selected)) + 1;
    }
    if (chosen.isEmpty())
        return;
    platform::rememberDialogChoice(chosen);
    const QFileInfo info(chosen);
    // The filter, not the typed extension, decides the layout: "x.lun" chosen with the first
    // filter is saved as "x.dca".
    const QString target = info.dir().filePath(info.completeBaseName()) + (index == 2 ? QStringLiteral(".lun") : QStringLiteral(".dca"));
    // The extension may have changed since the dialog closed, so the final name is checked here.
    // Any answer but Yes leaves the document with its old name.
    if (QFileInfo::exists(target)
        && platform::askQuestion(kCaption, QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin %1").arg(target),
                                 platform::DialogButtons::YesNoCancel)
               != platform::DialogAnswer::Yes)
        return;
    doc_.filename = target;
    Save();
}

void TFormVeBDLun::Save()
{
    controlsToDocument();
    if (doc_.filename.isEmpty())
        return;
    QString error;
    // Throwing matters when New or ReadFolder saves first: the failure leaves them before the old
    // data are cleared.
    if (!WriteSettlementFile(doc_, doc_.filename, &error))
        throw platform::Failure(QStringLiteral("Không ghi được tệp ") + doc_.filename + QStringLiteral(": ") + error);
    showCurrentFileName(doc_.filename);
}

void TFormVeBDLun::ButtonRunClick()
{
    // The run reads the scales and options from doc_, so the controls go in first.
    controlsToDocument();
    TFrameDrawing* frame = nullptr;
    if (drawingTarget()) {
        frame = drawingTarget()();
    } else {
        CreadFrameDrawBSDC();
        frame = ActiveDrawingFrame;
    }
    if (!frame || !frame->isVisible())
        return;
    SettlementRun run;
    // VeBieudoData changes the document even when it fails, by dropping empty cycle rows or
    // marking a bad cell. The controls are refreshed on both paths, and the exception then goes on
    // to the caller.
    try {
        run = VeBieudoData(doc_);
    } catch (...) {
        documentToControls();
        throw;
    }
    documentToControls();
    // Drawing starts only once the whole run has been computed, so a bad cell or date leaves the
    // drawing as it was.
    DrawSettlementCharts(*frame->document(), run);
    frame->VecadUpdate();
    lastStatus = run.skipped.isEmpty() ? QString()
                                       : QStringLiteral("Bỏ qua các mốc không có số liệu: ") + run.skipped.join(QStringLiteral(", "));
    if (!lastStatus.isEmpty())
        platform::setStatusText(3, lastStatus);
    // Only hidden, not closed for good: the data are still there when ShowFormVeBDLun brings the
    // window back.
    hide();
}

// The reverse of the click in GridDC: cycle 3 selects column 4 for heights and column 3 for
// settlements. Column 1 holds the names, so the first cycle of settlement input moves nothing.
void TFormVeBDLun::gridRowFollows(int)
{
    const int row = doc_.GridCK.row();
    const int col = doc_.input == InputKind::Height ? row + 1 : row;
    if (col >= 2 && col < doc_.GridDC.columnCount())
        GridDC->setCurrentCell(col, std::max(1, doc_.GridDC.row()));
}

void TFormVeBDLun::GridCKEnterKey()
{
    platform::GridModel& g = doc_.GridCK;
    const int r = std::max(1, g.row());
    // Taken before a row is added, since the test would no longer hold afterwards.
    const bool last = r == g.rowCount() - 1;
    const QString text = g.cell(1, r).trimmed();
    if (!text.isEmpty()) {
        const QString t = NormalizeDateText(text);
        QString err;
        const double v = TextToDate(t, &err);
        // The tidied text goes back into the cell and the cursor stays on it, so the user can
        // correct the date at once.
        if (v == kNoDate) {
            g.editCell(1, r, t);
            GridCK->setCurrentCell(1, r);
            platform::showError(DateErrorCaption(), err);
            return;
        }
        g.editCell(1, r, DateToText(v));
    }
    if (last)
        appendNumberedRow(g, 0);
    GridCK->setCurrentCell(1, r + 1);
    // The value columns are brought up to date before gridRowFollows, which ignores a column the
    // grid does not have.
    if (last)
        SetValueColumns(doc_);
    gridRowFollows(-1);
}

// Goes to the last value column at the first benchmark, ready to enter the latest cycle from the
// top.
void TFormVeBDLun::GridCKEscKey()
{
    GridDC->setCurrentCell(doc_.GridDC.columnCount() - 1, 1);
    GridDC->setFocus();
}

void TFormVeBDLun::GridDCEnterKey()
{
    platform::GridModel& g = doc_.GridDC;
    const int c = g.col(), r = std::max(1, g.row());
    // In a value column the cursor moves down only from a valid number; an empty cell keeps it in
    // place. A row is added when the last one is reached, so entry can go on.
    if (c >= 2) {
        const QString t = g.cell(c, r).trimmed();
        if (t.isEmpty())
            return;
        if (!isNumber(t)) {
            GridDC->setCurrentCell(c, r);
            platform::showError(QStringLiteral("Nhập độ cao điểm"), QStringLiteral("Nhập độ cao không đúng số thực"));
            return;
        }
        if (r == g.rowCount() - 1)
            appendNumberedRow(g, 0);
        GridDC->setCurrentCell(c, r + 1);
        return;
    }
    if (r == g.rowCount() - 1)
        appendNumberedRow(g, 0);
    GridDC->setCurrentCell(1, r + 1);
    // A name typed before is never overwritten.
    const QString prev = g.cell(1, r).trimmed();
    // In the name column the next row is offered a name made from this one.
    if (c == 1 && !prev.isEmpty() && g.cell(1, r + 1).trimmed().isEmpty())
        g.editCell(1, r + 1, NextPointName(prev));
}

void TFormVeBDLun::GridDCEscKey()
{
    platform::GridModel& dc = doc_.GridDC;
    // Esc in the last value column means that cycle is finished, so a row for another one is added
    // to GridCK. The cursor then goes to the cycle of the current column.
    if (dc.col() == dc.columnCount() - 1)
        appendNumberedRow(doc_.GridCK, 0);
    const int row = doc_.input == InputKind::Height ? dc.col() - 1 : dc.col();
    if (row >= 1 && row < doc_.GridCK.rowCount())
        GridCK->setCurrentCell(1, row);
    GridCK->setFocus();
}

void TFormVeBDLun::GridTEnterKey()
{
    platform::GridModel& g = doc_.GridT;
    // Rows 0 and 1 are the axis title and the column labels, so points start at row 2. The label
    // in row 1 tells whether the column holds names, settlements or distances.
    const int c = g.col(), r = std::max(2, g.row());
    const QString label = g.cell(c, 1).trimmed();
    if (c >= 1 && label != QStringLiteral("Tên điểm")) {
        const QString t = g.cell(c, r).trimmed();
        if (t.isEmpty())
            return;
        if (!isNumber(t)) {
            GridT->setCurrentCell(c, r);
            if (label == QStringLiteral("Kh.cách(m)"))
                platform::showError(QStringLiteral("Nhập khoảng cách điểm"), QStringLiteral("Nhập khoảng cách (m) không đúng số thực"));
            else
                platform::showError(QStringLiteral("Nhập độ lún điểm"), QStringLiteral("Nhập độ lún (mm) không đúng số thực"));
            return;
        }
        if (r == g.rowCount() - 1)
            appendNumberedRow(g, 1);
        GridT->setCurrentCell(c, r + 1);
        return;
    }
    if (r == g.rowCount() - 1)
        appendNumberedRow(g, 1);
    GridT->setCurrentCell(c, r + 1);
    const QString prev = g.cell(c, r).trimmed();
    // A name that is already there is kept; only an empty cell gets the proposed one.
    if (!prev.isEmpty() && g.cell(c, r + 1).trimmed().isEmpty())
        g.editCell(c, r + 1, NextPointName(prev));
}

bool TFormVeBDLun::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the key, so neither the grid nor its editor handles it a second
    // time.
    if (event->type() == QEvent::KeyPress && filterKey(watched, static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

// Finds which grid the key belongs to, directly or through its open editor, and reports whether
// the key is used up.
bool TFormVeBDLun::filterKey(QObject* watched, QKeyEvent* e)
{
    platform::GridView* grid = nullptr;
    bool inEditor = false;
    for (platform::GridView* g : {GridCK, GridDC, GridT}) {
        if (watched == g)
            grid = g;
        else if (g->cellEditor() && watched == g->cellEditor()) {
            grid = g;
            inEditor = true;
        }
    }
    if (!grid)
        return false;
    const int key = e->key();
    // Space moves on only when no cell is being edited; inside an editor it is a character to
    // type.
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter || (key == Qt::Key_Space && !inEditor);
    if (!enter && key != Qt::Key_Escape)
        return false;
    // Editing ends first because the handlers read the cell from the grid model, where the text
    // being typed has to arrive before they run.
    if (inEditor)
        grid->finishEditing();
    platform::runGuarded(kCaption, [&] {
        if (grid == GridCK)
            enter ? GridCKEnterKey() : GridCKEscKey();
        else if (grid == GridDC)
            enter ? GridDCEnterKey() : GridDCEscKey();
        else if (enter)
            GridTEnterKey();
    });
    // GridT has no Esc action, so that key is passed on for the usual handling; the others stop
    // here.
    return enter || grid != GridT;
}

TFormVeBDLun* CreateFormVeBDLun(QWidget* parent)
{
    // The result of new is not kept because the constructor stores the window in FormVeBDLun.
    // There is one shared window, and parent counts only for the call that creates it.
    if (!FormVeBDLun)
        new TFormVeBDLun(parent);
    return FormVeBDLun;
}

TFormVeBDLun* ShowFormVeBDLun(QWidget* parent)
{
    TFormVeBDLun* f = CreateFormVeBDLun(parent);
    if (f->isMinimized())
        f->showNormal();
    // The grids are arranged only when the window comes out of hiding; one already on screen is
    // just brought to the front.
    if (!f->isVisible()) {
        f->show();
        f->ArrangeGrids();
    }
    f->raise();
    f->activateWindow();
    return f;
}
