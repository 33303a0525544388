/*
 * A tool window for editing a table of points known in two coordinate systems and for fitting a
 * transformation to them. build() creates the controls around a seven-column grid, which is the
 * one store of the table: picks, saving and the fit work on it through a TGridTable. FileNameTrf
 * and the grid's modified flag together decide how a save goes and whether the user is asked
 * first. Failed saves and fits are thrown, so the title actions made by add and the Enter handling
 * run inside runGuarded.
 */
#include "datum/ui/common_points_window.h"

#include "common/grid_cells.h"
#include "datum/zones.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/ui/grid_view.h"
#include "platform/report/rtf_document.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace datum_ui {

using datum::FitModel;

const QString kCommonPointEntryCaption = QStringLiteral("ĐANG NHẬP SỐ LIỆU CHUYỂN TỌA ĐỘ");
const QString kCommonPointReportCaption = QStringLiteral("TÍNH CHUYỂN HỆ TỌA ĐỘ");
const QString kCommonPointOpenTitle = QStringLiteral("Mở tệp tọa độ các điểm song trùng ");
const QString kNoCommonPointsInFile = QStringLiteral("Tệp tin không có điểm song trùng nào: \"%1\"");

// Turns caption and pattern pairs separated by bars into Qt's filter form. The bracket in the
// caption is cut off and rebuilt from the second part: "Tables (*.sl)|*.sl;*.rpt" becomes "Tables
// (*.sl *.rpt)". Several pairs are joined with ";;", and a last part without a partner is dropped.
QString qtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts[i].trimmed();
        const int paren = caption.lastIndexOf(u'(');
        if (paren > 0)
            caption = caption.left(paren).trimmed();
        QString pattern = parts[i + 1];
        pattern.replace(u';', u' ');
        out << caption + QStringLiteral(" (") + pattern.simplified() + u')';
    }
    return out.join(QStringLiteral(";;"));
}

TCommonPointWindow::TCommonPointWindow(const QString& app, int rows, const std::array<int, 7>& widths, bool headerPanel,
                                       QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), app_(app)
{
    setObjectName(QStringLiteral("FDiemSongTrung"));
    setWindowTitle(QStringLiteral("BẢNG TỌA ĐỘ SONG TRÙNG"));
    build(rows, widths, headerPanel);
}

TCommonPointWindow::~TCommonPointWindow() = default;

void TCommonPointWindow::build(int rows, const std::array<int, 7>& widths, bool headerPanel)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->setSpacing(4);

    titleBar_ = new QToolBar(this);
    titleBar_->setObjectName(QStringLiteral("sTitleBar1"));
    titleBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The bar shows short labels; the full texts are the hints.
    auto add = [&](int item, const char* text, const char* label, void (TCommonPointWindow::*slot)()) {
        QAction* a = titleBar_->addAction(QString::fromUtf8(text));
        a->setIconText(QString::fromUtf8(label));
        a->setToolTip(QString::fromUtf8(text));
        // The member pointer is captured by value, as add has long returned when the action fires.
        // Exceptions must not pass through Qt's event loop, hence runGuarded.
        connect(a, &QAction::triggered, this, [this, slot] { platform::runGuarded(app_, [&] { (this->*slot)(); }); });
        items_[item] = a;
    };
    add(0, "Tạo mới", "Tạo mới", &TCommonPointWindow::titleNew);
    add(1, "Mở tệp điểm song trùng", "Mở", &TCommonPointWindow::titleOpen);
    add(2, "Lưu tệp điểm song trùng", "Lưu", &TCommonPointWindow::titleSave);
    add(3, "Lưu tệp điểm song trùng tên khác", "Lưu tên khác", &TCommonPointWindow::titleSaveAs);
    swapButton_ = new QToolButton(titleBar_);
    swapButton_->setText(QStringLiteral("Đổi hệ, đổi cột"));
    swapButton_->setToolTip(QStringLiteral("Đổi hệ tọa độ cho nhau, Đổi cột X Y"));
    swapButton_->setPopupMode(QToolButton::InstantPopup);
    swapMenu_ = new QMenu(swapButton_);
    QAction* d1 = swapMenu_->addAction(QStringLiteral("Đổi cột tọa độ X<->Y"));
    d1->setObjectName(QStringLiteral("MenuD1"));
    connect(d1, &QAction::triggered, this, [this] { titleSwapXY(); });
    QAction* d2 = swapMenu_->addAction(QStringLiteral("Đổi tọa độ Hệ 1 <-> Hệ 2"));
    d2->setObjectName(QStringLiteral("MenuD2"));
    connect(d2, &QAction::triggered, this, [this] { titleSwapSystems(); });
    swapButton_->setMenu(swapMenu_);
    swapAction_ = titleBar_->addWidget(swapButton_);
    caption_ = new QLabel(QStringLiteral("  BẢNG TỌA ĐỘ SONG TRÙNG  "), titleBar_);
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    titleBar_->addWidget(caption_);
    add(4, "Tính chuyển", "Tính chuyển", &TCommonPointWindow::titleRun);
    lay->addWidget(titleBar_);

    QWidget* header = this;
    QHBoxLayout* top = nullptr;
    if (headerPanel) {
        header = new QWidget(this);
        header->setObjectName(QStringLiteral("PanelHeader"));
        top = new QHBoxLayout(header);
        top->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(header);
    } else {
        top = new QHBoxLayout;
        lay->addLayout(top);
    }
    auto* picks = new QVBoxLayout;
    btnHe1_ = new QPushButton(QStringLiteral("Lấy tọa độ điểm trùng Hệ 1"), header);
    btnHe1_->setObjectName(QStringLiteral("BtnLaydiemHe1"));
    btnHe2_ = new QPushButton(QStringLiteral("Lấy tọa độ điểm trùng Hệ 2"), header);
    btnHe2_->setObjectName(QStringLiteral("BtnLaydiemHe2"));
    picks->addWidget(btnHe1_);
    picks->addWidget(btnHe2_);
    province_ = new QComboBox(header);
    province_->setObjectName(QStringLiteral("ComboBox12"));
    province_->addItems(datum::provinceNames());
    province_->setCurrentIndex(datum::kDefaultProvinceIndex);
    province_->setEnabled(false);
    picks->addWidget(province_);
    top->addLayout(picks);

    auto* methods = new QGroupBox(QStringLiteral("Phương pháp tính"), header);
    methods->setObjectName(QStringLiteral("GBoxPPtinhsongtrung"));
    auto* ml = new QGridLayout(methods);
    // The order must match the FitModel values 0 to 5, because model() and setModel() convert
    // directly between button index and enum.
    const char* names[6] = {"Helmert", "Affine bậc 1", "Affine bậc 2", "Affine bậc 3", "Affine bậc 4", "Affine bậc 5"};
    for (int i = 0; i < 6; ++i) {
        radios_[i] = new QRadioButton(QString::fromUtf8(names[i]), methods);
        radios_[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        ml->addWidget(radios_[i], i % 3, i / 3);
        // keepScale_ does not exist yet at this point. The slot first runs when a button is
        // checked, so the setChecked call below has to stay after the creation of the box.
        connect(radios_[i], &QRadioButton::toggled, this, [this] { keepScale_->setEnabled(model() == FitModel::Helmert); });
    }
    keepScale_ = new QCheckBox(QStringLiteral("Giữ nguyên tỷ lệ chiều dài"), methods);
    keepScale_->setObjectName(QStringLiteral("CheckBox2"));
    ml->addWidget(keepScale_, 3, 0, 1, 2);
    radios_[0]->setChecked(true);
    top->addWidget(methods);

    auto* right = new QVBoxLayout;
    buttonRun_ = new QPushButton(QStringLiteral("Tính chuyển"), header);
    buttonRun_->setObjectName(QStringLiteral("ButtonRun"));
    right->addWidget(buttonRun_);
    angleBox_ = new QGroupBox(QStringLiteral("Định dạng góc số liệu"), header);
    angleBox_->setObjectName(QStringLiteral("GBoxDinhdangSL"));
    auto* al = new QVBoxLayout(angleBox_);
    angleFormat_ = new QComboBox(angleBox_);
    angleFormat_->setObjectName(QStringLiteral("CBoxDinhdanggocSL"));
    angleFormat_->addItems({QStringLiteral("DDDMMSS.xxx...(\")"), QStringLiteral("DDD.xxx...(˚)"),
                            QStringLiteral("DDD˚MM'SS\"N DDD˚MM'SS\"E"), QStringLiteral("Radial.xxx...(ra)")});
    al->addWidget(angleFormat_);
    angleBox_->hide();
    right->addWidget(angleBox_);
    right->addStretch();
    top->addLayout(right);

    grid_ = new platform::GridView(7, rows, this);
    grid_->setObjectName(QStringLiteral("GridDiemTrung"));
    grid().setFixedRows(2);
    grid().setFixedColumns(1);
    // The fixed rows and the fixed column were set on the model, so the view has to be told.
    grid_->fixedChanged();
    for (int c = 0; c < 7; ++c)
        grid_->setColumnWidth(c, widths[size_t(c)]);
    grid_->installEventFilter(this);
    lay->addWidget(grid_, 1);
    // Covers changes that reach the table model, such as typed text; pick() and clearTable() call
    // updateRun() themselves.
    connect(grid_->tableModel(), &QAbstractItemModel::dataChanged, this, [this] { updateRun(); });
}

platform::GridModel& TCommonPointWindow::grid() const { return grid_->grid(); }

// The index of the checked button is the enum value; Helmert stands in when none is checked.
FitModel TCommonPointWindow::model() const
{
    for (int i = 0; i < 6; ++i)
        if (radios_[i]->isChecked())
            return FitModel(i);
    return FitModel::Helmert;
}

void TCommonPointWindow::setModel(FitModel m) { radios_[int(m)]->setChecked(true); }

// A tick left over from Helmert has no effect while another model is chosen, although the disabled
// box keeps it.
bool TCommonPointWindow::keepScale() const { return keepScale_->isChecked() && model() == FitModel::Helmert; }

int TCommonPointWindow::angleFormat() const { return angleFormat_->currentIndex(); }

bool TCommonPointWindow::runEnabled() const { return buttonRun_->isEnabled(); }

void TCommonPointWindow::updateRun()
{
    const datum::TGridTable t(grid());
    buttonRun_->setEnabled(datum::NotEmptyGrid(t));
}

void TCommonPointWindow::setGridTitles(const QString& c1, const QString& c2, datum::CommonPointMode mode)
{
    datum::TGridTable t(grid());
    datum::SetTitleGrid(t, c1, c2, mode);
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 2; ++r)
            grid_->setCellAlignment(c, r, Qt::AlignCenter);
}

// Tells whether a file is worth opening by counting its points, without touching the table. The
// extension picks the counter: rpt and tpt, in any letter case, are read as point lists,
// everything else as sl text. An unreadable file and one without points both show their message
// here, so false needs no further message.
bool TCommonPointWindow::holdsCommonPoints(const QString& path, const QString& caption)
{
    platform::DecodedText text;
    QString error;
    if (!platform::readTextFile(path, &text, &error)) {
        platform::showError(caption, error);
        return false;
    }
    const QString ext = QFileInfo(path).suffix().toUpper();
    const bool list = ext == QLatin1String("RPT") || ext == QLatin1String("TPT");
    if ((list ? datum::CountRptPoints(text.text) : datum::CountSlPoints(text.text)) == 0) {
        platform::showError(caption, kNoCommonPointsInFile.arg(path));
        return false;
    }
    return true;
}

// False means that the user cancelled. After a yes, a write that fails throws out of here instead
// of returning, so the caller does not go on to replace the unsaved table.
bool TCommonPointWindow::askSaveChanges()
{
    if (!grid().modified())
        return true;
    const auto a = platform::askQuestion(
        app_, QStringLiteral("Số liệu chuyển đổi các hệ tọa độ có thay đổi, lưu thay đổi vào tệp tin %1?").arg(FileNameTrf),
        platform::DialogButtons::YesNoCancel);
    if (a == platform::DialogAnswer::Cancel)
        return false;
    if (a == platform::DialogAnswer::Yes)
        saveTable();
    return true;
}

void TCommonPointWindow::clearTable()
{
    // This relative name makes the next saveTable() ask for a file.
    FileNameTrf = QStringLiteral("Transfer.sl");
    for (int r = 2; r < grid().rowCount(); ++r)
        for (int c = 1; c < grid().columnCount(); ++c)
            grid().setCell(c, r, QString());
    ClearGridErrorMarks(grid());
    // Comes after the cells are emptied, so that the clearing itself does not count as a change to
    // be saved.
    grid().setModified(false);
    keepScale_->setEnabled(model() == FitModel::Helmert);
    updateRun();
}

// Throws when the file cannot be written. The callers reset the modified flag and take over a new
// file name only after it returns, so a failed save leaves both as they were.
void TCommonPointWindow::SaveGridToSl(const QString& path)
{
    const datum::TGridTable t(grid());
    QString error;
    if (!platform::writeTextFile(path, datum::SaveSlText(t), platform::TextEncoding::Utf8Bom, &error))
        platform::fail(datum::saveFailedMessage(path));
}

void TCommonPointWindow::saveTable()
{
    // A point list (".rpt", ".tpt") or a KML is never overwritten with the table's layout.
    const QFileInfo fi(FileNameTrf);
    // Writing without a question needs an absolute path to a named sl file: "A.SL" with its folder
    // is written at once, while "A.rpt", a bare "A.sl" or a Transfer.sl in any folder goes to the
    // save dialog.
    if (FileNameTrf.isEmpty() || fi.completeBaseName() == QLatin1String("Transfer") || !fi.isAbsolute() ||
        fi.suffix().compare(QLatin1String("sl"), Qt::CaseInsensitive) != 0) {
        saveTableAs();
        return;
    }
    SaveGridToSl(FileNameTrf);
    grid().setModified(false);
}

void TCommonPointWindow::saveTableAs()
{
    const QString title = QStringLiteral("Ghi tệp tọa độ điểm tính chuyển tọa độ phẳng");
    const QString filter = QStringLiteral("Định dạng số liệu tọa độ phẳng X Y (*.sl)|*.sl");
    QString path = chooseFile(title, filter, QFileInfo(FileNameTrf).completeBaseName(), true);
    if (path.isEmpty())
        return;
    const QFileInfo chosen(path);
    // Whatever extension was chosen, the file becomes sl: "A.txt" is saved as "A.sl". The test for
    // an existing file has to follow this line, as it must ask about the final name.
    path = chosen.dir().filePath(chosen.completeBaseName() + QStringLiteral(".sl"));
    if (QFileInfo::exists(path) &&
        platform::askQuestion(app_, QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin %1").arg(path),
                              platform::DialogButtons::YesNoCancel) != platform::DialogAnswer::Yes)
        return;
    SaveGridToSl(path);
    grid().setModified(false);
    FileNameTrf = path;
}

QString TCommonPointWindow::chooseFile(const QString& title, const QString& filter, const QString& name, bool save)
{
    // When dialogFn() is set it replaces both dialogs and receives the filter in its bar form, not
    // in Qt's. An empty answer counts as a cancel in saveTableAs().
    if (dialogFn())
        return dialogFn()(title, filter, name, save);
    if (!save)
        return QFileDialog::getOpenFileName(this, title, QFileInfo(FileNameTrf).path(), qtFileFilter(filter));
    const QFileInfo fi(FileNameTrf);
    // Qt's own overwrite question is switched off because saveTableAs() asks after it has settled
    // the extension.
    return QFileDialog::getSaveFileName(this, title, fi.isAbsolute() ? fi.dir().filePath(name) : name, qtFileFilter(filter),
                                        nullptr, QFileDialog::DontConfirmOverwrite);
}

void TCommonPointWindow::GetHe1(double X, double Y) { pick(1, X, Y); }

void TCommonPointWindow::GetHe2(double X, double Y) { pick(2, X, Y); }

// Each system has its own counter, so picks may alternate or come in blocks: the third pick of a
// system is its number 3, however many the other has.
void TCommonPointWindow::pick(int system, double X, double Y)
{
    int& count = system == 1 ? PickCountHe1 : PickCountHe2;
    ++count;
    // Two title rows come before the points, so number 3 needs five rows. The grid has to grow
    // before the point is written.
    if (grid().rowCount() < count + 2)
        grid().setRowCount(count + 2);
    datum::TGridTable t(grid());
    if (system == 1)
        datum::GetHe1(t, count, X, Y);
    else
        datum::GetHe2(t, count, X, Y);
    grid().setModified(true);
    updateRun();
}

// Runs the fit on the table with the options read from the controls; the result goes to fit_.
// Cells marked on the way are shown after a normal return and after a general failure alike, so
// the user sees which ones were meant. Exceptions are passed on to the caller.
bool TCommonPointWindow::fitTable(datum::CommonPointMode mode, const platform::StopFlag* stop, bool moveToMark)
{
    ClearGridErrorMarks(grid());
    datum::TGridTable t(grid());
    datum::TCellMarks marks;
    datum::FitOptions o;
    o.model = model();
    o.keepScale = keepScale();
    datum::TCommonReadOptions r;
    r.mode = mode;
    r.angleFormat = angleFormat();
    r.stop = stop;
    r.rangeQuestion = [this](const QString& q) {
        if (!platform::askYesNo(QStringLiteral("Cảnh báo"), q))
            return false;
        angleFormat_->setFocus();
        return true;
    };
    auto show = [&] {
        datum::ApplyCellMarks(marks, grid());
        // Without marks the focus stays where it is. moveToMark also takes the view to the model's
        // current cell.
        if (marks.list.isEmpty())
            return;
        grid_->setFocus();
        if (moveToMark)
            grid_->setCurrentCell(grid().col(), grid().row());
    };
    bool done = false;
    try {
        done = datum::FitCommonPoints(t, fit_, marks, o, r);
    } catch (const datum::ModelSwitchFailure& e) {
        // This failure carries the model to change to: the radio button is switched before the
        // exception goes on, and no cells are marked. Its handler has to stand before the general
        // one, which would otherwise take it.
        setModel(e.model());
        throw;
    } catch (...) {
        show();
        throw;
    }
    show();
    return done;
}

// lastReport_ changes only when a save succeeded. If the first save fails, one other name in the
// same folder is offered: "A.rtf" leads to "A1.rtf". When the user declines or that save fails
// too, lastReport_ keeps its former value.
void TCommonPointWindow::saveReport(const platform::report::ReportDocument& doc, const QString& name, const QString& gap)
{
    QString error;
    if (doc.save(name, &error)) {
        lastReport_ = name;
        return;
    }
    const QFileInfo fi(name);
    const QString other = fi.dir().filePath(fi.completeBaseName() + QStringLiteral("1.rtf"));
    if (platform::askYesNo(kCommonPointReportCaption, QStringLiteral("Tệp kết quả: [") + name +
                                                          QStringLiteral("], Word đang mở không ghi đè lên được") + gap +
                                                          QStringLiteral("\"Ghi sang tên khác: [") + other + QStringLiteral("]\"?")) &&
        doc.save(other, &error))
        lastReport_ = other;
}

bool TCommonPointWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Enter with no editor open is consumed, so the grid does not act on it as well. With an
    // editor open the event passes on to the grid, and the check waits until the text is stored.
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !grid_->editorOpen()) {
            platform::runGuarded(app_, [this] { enterPressed(); });
            return true;
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && grid_->editorOpen()) {
            // Enter in an open cell: the grid puts the text in and closes the
            // editor (its queued close follows); then the text typed is
            // checked on its own cell as Enter on a closed cell checks it, in
            // place of the grid's own move to the next column.
            const int c = grid().col(), r = grid().row();
            // The cell is noted before the grid moves on. By the time the timer fires the editor
            // may still be open or the table may have shrunk, and then nothing is done. With this
            // as context, the call is dropped if the window is destroyed first.
            QTimer::singleShot(0, this, [this, c, r] {
                if (grid_->editorOpen() || c >= grid().columnCount() || r >= grid().rowCount())
                    return;
                grid_->setCurrentCell(c, r);
                platform::runGuarded(app_, [this] { enterPressed(); });
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Closing only hides the window, so the table and the chosen settings are still there when it is
// shown again.
void TCommonPointWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

} // namespace datum_ui
