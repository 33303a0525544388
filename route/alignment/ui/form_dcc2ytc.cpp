/*
 * Runs the dialog that edits, loads, saves and computes either of two tables in one grid, control
 * points (mode 1) or apexes with curve elements (mode 2), and then inserts the table into a
 * drawing. ShowID selects the mode and governs columns, file formats and key movement, so it has
 * to be set before anything is loaded, saved or shown. File access and curve arithmetic are left
 * to the table functions; the dialog decides when to call them. Insertion outlives the dialog: it
 * closes, a drawing tool starts, and clicks come back through the global form pointer.
 */
#include "route/alignment/ui/form_dcc2ytc.h"

#include "route/alignment/table_form_data.h"
#include "route/alignment/ui/centerline_page_run.h"

#include "common/names.h"
#include "drawing/tool_protocol.h"
#include "drawing/ui/frame_drawing.h"
#include "platform/core/app_paths.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/grid/ui/grid_view.h"
#include "platform/xls/xls_grid.h"
#include "shell/services/result_tabs.h"

#include "ui_form_dcc2ytc.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

// Points at the first form constructed and is cleared by that form's destructor, so code that runs
// later, such as a drawing click, has to test it for null.
TDCC2YTC* DCC2YTC = nullptr;

namespace {

const QString kCaption = QStringLiteral("BRELKO2019");
const QString kTitle1 = QStringLiteral("Bảng khống chế mặt bằng và độ cao");
const QString kTitle2 = QStringLiteral("Bảng tọa độ đỉnh và các yếu tố đường cong");

QString fromQtFilter(const QString& filter, int* index, const QString& chosen)
{
    // "text|*.a|text|*.b" → the index of the pair whose pattern the chosen file matches.
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Patterns sit at the odd positions, so k = 1 gives index 1 and k = 3 gives index 2. For
    // "*.tdd; *.bdc" the trim drops the blank after the semicolon and mid(1) the star, leaving
    // ".bdc" to compare. With no match, or an empty name after a cancel, the caller's preset index
    // stays.
    for (int k = 1; k < parts.size(); k += 2)
        for (const QString& p : parts[k].split(QLatin1Char(';')))
            if (chosen.endsWith(p.trimmed().mid(1), Qt::CaseInsensitive))
                *index = k / 2 + 1;
    return chosen;
}

// Builds the filter string Qt expects: "Text|*.xyh|Excel|*.xls" becomes "Text (*.xyh);;Excel
// (*.xls)". Semicolons between patterns turn into blanks, because Qt separates the patterns of one
// filter that way. A last label without a pattern is dropped.
QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int k = 0; k + 1 < parts.size(); k += 2)
        out << parts[k] + QStringLiteral(" (") + QString(parts[k + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
    return out.join(QStringLiteral(";;"));
}

} // namespace

TDCC2YTC::TDCC2YTC(QWidget* parent) : QDialog(parent), ui_(new Ui::TDCC2YTC)
{
    setObjectName(QStringLiteral("DCC2YTC"));
    setWindowTitle(kTitle1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget(this);
    ui_->setupUi(body);
    layout->addWidget(body);
    Taomoi = ui_->Taomoi, Motep = ui_->Motep, Ghitep = ui_->Ghitep, Ghitepkhac = ui_->Ghitepkhac, Tinhytc = ui_->Tinhytc;
    CheckBox1 = ui_->CheckBox1, sCheckBox1 = ui_->sCheckBox1, CheckBox2 = ui_->CheckBox2;
    RadioButton1 = ui_->RadioButton1, RadioButton2 = ui_->RadioButton2, RadioButton3 = ui_->RadioButton3;
    Edit1 = ui_->Edit1, Edit2 = ui_->Edit2, Edit3 = ui_->Edit3;
    Chen = ui_->Chen, Thoat = ui_->Thoat;
    Grid1.setFixedRows(1);
    Grid1.setFixedColumns(1);
    gridView_ = new platform::GridView(&Grid1, ui_->GridHost);
    auto* host = new QVBoxLayout(ui_->GridHost);
    host->setContentsMargins(0, 0, 0, 0);
    host->addWidget(gridView_);
    setFixedSize(994, 429);

    // Wraps a member function as a slot that runs under platform::runGuarded with the form's
    // caption. Both lambdas copy the member pointer, so the slot stays usable after the
    // constructor returns.
    const auto guarded = [this](void (TDCC2YTC::*f)()) {
        return [this, f] { platform::runGuarded(kCaption, [this, f] { (this->*f)(); }); };
    };
    connect(Taomoi, &QToolButton::clicked, this, guarded(&TDCC2YTC::TaomoiClick));
    connect(Motep, &QToolButton::clicked, this, guarded(&TDCC2YTC::MotepClick));
    connect(Ghitep, &QToolButton::clicked, this, guarded(&TDCC2YTC::Save1));
    connect(Ghitepkhac, &QToolButton::clicked, this, guarded(&TDCC2YTC::SaveAS1));
    connect(Tinhytc, &QToolButton::clicked, this, guarded(&TDCC2YTC::TinhYTDC));
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(sCheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(Chen, &QPushButton::clicked, this, guarded(&TDCC2YTC::ChenClick));
    connect(Thoat, &QPushButton::clicked, this, &QDialog::reject);
    connect(gridView_, &platform::GridView::keyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Down) {
            // Keeps a spare row below the cursor: with 25 rows, reaching row 23 already adds one.
            // The current row and the next are then numbered if their first cell is blank.
            if (Grid1.row() >= Grid1.rowCount() - 2)
                Grid1.setRowCount(Grid1.rowCount() + 1);
            const int r = Grid1.row();
            if (Grid1.cell(0, r).trimmed().isEmpty())
                Grid1.setCell(0, r, QString::number(r));
            if (r + 1 < Grid1.rowCount() && Grid1.cell(0, r + 1).trimmed().isEmpty())
                Grid1.setCell(0, r + 1, QString::number(r + 1));
        } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            NhapGrid(ShowID);
        }
    });
    connect(gridView_, &platform::GridView::wheelDown, this, [this] {
        if (Grid1.row() >= Grid1.rowCount() - 2)
            Grid1.setRowCount(Grid1.rowCount() + 1);
        numberRows();
    });
    GridShow(ShowID);
    // A second instance would leave the global pointer at the first one.
    if (!DCC2YTC)
        DCC2YTC = this;
}

TDCC2YTC::~TDCC2YTC()
{
    if (DCC2YTC == this)
        DCC2YTC = nullptr;
}

void TDCC2YTC::numberRows()
{
    // Only blank cells are numbered, so numbers loaded from a file or typed by hand survive.
    for (int r = 1; r < Grid1.rowCount(); ++r)
        if (Grid1.cell(0, r).trimmed().isEmpty())
            Grid1.setCell(0, r, QString::number(r));
}

void TDCC2YTC::setCaption()
{
    setWindowTitle(FileName.isEmpty() ? Scaption : Scaption + QStringLiteral(" - ") + FileName);
}

// Lays the grid out for a mode: headings, column count, widths, title and which controls show. It
// leaves the data rows' contents to others, apart from numbering blank cells in rows 1 to 24, and
// it runs again at each show, so it must stay repeatable.
void TDCC2YTC::GridShow(int Id)
{
    Grid1.setCell(0, 0, QStringLiteral("Thứ tự"));
    gridView_->setDefaultRowHeight(24);
    for (int r = 1; r < std::min(25, Grid1.rowCount()); ++r)
        if (Grid1.cell(0, r).trimmed().isEmpty())
            Grid1.setCell(0, r, QString::number(r));
    Scaption = Id == 1 ? kTitle1 : kTitle2;
    setCaption();
    static const char* const h1[] = {"Tên điểm", "X-North(m)", "Y-East(m)", "H-Elev(m)"};
    static const char* const h2[] = {"Tên đỉnh", "Lý trình(m)", "X-North(m)", "Y-East(m)", "Hướng rẽ", "Góc A",
                                     "R(m)", "L(m)", "T(m)", "PG(m)", "KT(m)"};
    static const int w2[] = {90, 90, 90, 90, 80, 90, 74, 74, 74, 74, 74};
    if (Id == 1) {
        Grid1.setColumnCount(5);
        for (int c = 1; c <= 4; ++c) {
            Grid1.setCell(c, 0, QString::fromUtf8(h1[c - 1]));
            gridView_->setColumnWidth(c, 100);
        }
    } else {
        Grid1.setColumnCount(12);
        for (int c = 1; c <= 11; ++c) {
            Grid1.setCell(c, 0, QString::fromUtf8(h2[c - 1]));
            gridView_->setColumnWidth(c, w2[c - 1]);
        }
    }
    gridView_->setColumnWidth(0, 60);
    Tinhytc->setVisible(Id == 2);
    CheckBox1->setVisible(Id == 2);
    CheckBox2->setVisible(Id == 2);
    Tinhytc->setEnabled(Id == 2 && CheckBox1->isChecked());
    // Remembers the mode the grid was last laid out for; ShowMode compares against it to decide
    // whether unsaved data is at stake.
    lastMode_ = Id;
}

void TDCC2YTC::CheckBox1Click()
{
    Tinhytc->setEnabled(CheckBox1->isChecked());
    CheckBox2->setVisible(ShowID == 2 && CheckBox1->isChecked());
}

void TDCC2YTC::showEvent(QShowEvent* event)
{
    gridView_->setFocus();
    GridShow(ShowID);
    // Proposes the next range after an earlier insertion, with En as the last row drawn. For En =
    // 10 and Idon = 25 the boxes become 11 and 25; once En has reached Idon the start box is left
    // alone.
    if (En > 0) {
        if (En < Idon)
            Edit2->setText(QString::number(En + 1));
        Edit3->setText(QString::number(Idon > 0 ? Idon : En + 1));
    }
    QDialog::showEvent(event);
}

void TDCC2YTC::newLine()
{
    int r = Grid1.row();
    // The row must exist before the cursor moves to it: with 25 rows and the cursor in row 24, the
    // grid grows to 26 so that index 25 is valid.
    if (r >= Grid1.rowCount() - 1)
        Grid1.setRowCount(Grid1.rowCount() + 1);
    ++r;
    Grid1.setCurrentCell(1, r);
    gridView_->setCurrentCell(1, r);
    if (Grid1.cell(0, r).trimmed().isEmpty())
        Grid1.setCell(0, r, QString::number(r));
    // The name is continued from the row above through NextPointName, unless the cell already
    // holds one. Since r was raised from the current row, r - 1 is the row just left.
    if (Grid1.cell(1, r).trimmed().isEmpty())
        Grid1.setCell(1, r, NextPointName(Grid1.cell(1, r - 1).trimmed()));
    ++Idon;
    Edit2->setText(QStringLiteral("1"));
    Edit3->setText(QString::number(Idon));
}

// Moves the cursor on Enter to the next cell to be typed, or to a new row after the last one. Mode
// 1 ends a row at column 4, and a full curve table at column 11.
void TDCC2YTC::NhapGrid(int Id)
{
    if (Grid1.row() >= Grid1.rowCount() - 2)
        Grid1.setRowCount(Grid1.rowCount() + 1);
    const int c = Grid1.col(), r = Grid1.row();
    int next = c + 1;
    bool line = false;
    if (Id == 1) {
        line = c >= 4;
    } else if (!CheckBox1->isChecked()) {
        line = c >= 11;
    } else {
        // With coordinates-only entry the computed columns are skipped. Row 1, the start point,
        // goes 1, 2, 3, 4 and then to a new row, since it takes a chainage but no R or L; later
        // rows go 1, 3, 4, 7, 8. Column 2 moves to 3 by the default step.
        switch (c) {
        case 1: next = r == 1 ? 2 : 3; break;
        case 4: line = r == 1; next = 7; break;
        case 7: next = 8; break;
        case 8: line = true; break;
        case 11: line = true; break;
        default: break;
        }
    }
    if (line) {
        newLine();
        return;
    }
    Grid1.setCurrentCell(next, r);
    gridView_->setCurrentCell(next, r);
}

void TDCC2YTC::LoadXYHgoc(platform::GridModel& Grid, const QString& fName)
{
    // A line or cell that cannot be read is shown; the rows before it stay.
    const route_alignment::TableRead read = route_alignment::LoadTableFile(Grid, ShowID, fName);
    // An apex file has only coordinates, R and L, so its curve elements are computed straight
    // away. CheckBox1 is set first because TinhYTDC tests it. The computation works on Grid1, so
    // in mode 2 the grid passed in has to be Grid1, as both callers do.
    if (ShowID == 2) {
        if (!read.title.isEmpty())
            TCT = read.title;
        CheckBox1->setChecked(read.apexes);
        Tinhytc->setEnabled(read.apexes);
        CheckBox2->setVisible(read.apexes);
        if (read.apexes)
            TinhYTDC();
    }
    numberRows();
    // Cleared last, because numbering and computing write cells too and a freshly loaded table
    // should not count as edited.
    Grid.setModified(false);
}

void TDCC2YTC::MoXLS(const QString& fName)
{
    if (!QFileInfo::exists(fName))
        return;
    QString error;
    if (!platform::xls::importGrid(Grid1, fName, {}, &error))
        throw platform::Failure(error);
    // Laid out again after the import so that the headings and column count are those of the mode,
    // whatever the sheet brought.
    GridShow(ShowID);
    if (ShowID == 2) {
        // The first five rows at most decide what the sheet holds. A value in column 11, the curve
        // length, means a finished curve table, which is kept as it is. Otherwise it is taken as
        // an apex table and computed.
        const int n = std::min(5, Grid1.rowCount() - 1);
        int i = 0, k = 0;
        for (int r = 1; r <= n; ++r) {
            i += !Grid1.cell(11, r).trimmed().isEmpty();
            k += !Grid1.cell(2, r).trimmed().isEmpty();
        }
        if (i >= 1) {
            CheckBox1->setChecked(false);
            CheckBox2->setVisible(false);
            Tinhytc->setEnabled(false);
        } else {
            // In the grid's own apex layout only the start point has a chainage, so two or more
            // values in column 2 mean the compact layout of name, X, Y, R, L. A row A, 100, 200,
            // 50, 20 ends with 100 in column 3, 200 in column 4, 50 in column 7 and 20 in column
            // 8. R and L must be copied out first, and Y before X, or they would be overwritten.
            if (k >= 2)
                for (int r = 1; route_alignment::FilledRow(Grid1, r); ++r) {
                    Grid1.setCell(7, r, Grid1.cell(4, r));
                    Grid1.setCell(8, r, Grid1.cell(5, r));
                    Grid1.setCell(4, r, Grid1.cell(3, r));
                    Grid1.setCell(3, r, Grid1.cell(2, r));
                    Grid1.setCell(5, r, QString());
                    Grid1.setCell(2, r, QString());
                }
            CheckBox1->setChecked(true);
            CheckBox2->setVisible(true);
            Tinhytc->setEnabled(true);
            TinhYTDC();
        }
    }
    Grid1.setModified(false);
}

void TDCC2YTC::Ghitext(const QString& fName)
{
    route_alignment::WriteTableFile(Grid1, ShowID, fName, TCT);
    // Records the format for the next plain save, 1 for text and 2 for a workbook. A failed write
    // throws before this line, so the earlier format and the modified flag stay.
    SaveIP = 1;
    Grid1.setModified(false);
}

void TDCC2YTC::GhiXLS(const QString& fName)
{
    QFile::remove(fName);
    QString error;
    const QString sheet = ShowID == 1 ? QStringLiteral("Bảng tọa độ độ cao điểm KC") : QStringLiteral("Bảng tọa độ đỉnh và YTC");
    if (!platform::xls::exportGrid(Grid1, fName, sheet, &error))
        throw platform::Failure(QStringLiteral("Chương trình khác đang mở, hoặc có lỗi trong việc ghi dữ liệu vào tệp tin: \"") + fName
                                + QStringLiteral("\""));
    SaveIP = 2;
    Grid1.setModified(false);
}

void TDCC2YTC::Save1()
{
    if (FileName.isEmpty())
        SaveAS1();
    else if (SaveIP == 1)
        Ghitext(FileName);
    else if (SaveIP == 2)
        GhiXLS(FileName);
}

void TDCC2YTC::SaveAS1()
{
    QString title, filter, ext;
    if (ShowID == 1) {
        title = QStringLiteral("Lưu tọa độ, độ cao khống chế mặt bằng và độ cao");
        filter = QStringLiteral("Định dạng Text (*.xyh)|*.xyh|Định dạng Microsoft Excel 97 - 2003 (*.xls)|*.xls");
        ext = QStringLiteral(".xyh");
    } else {
        title = QStringLiteral("Lưu tọa độ đỉnh và các yếu tố đường cong");
        bool direction = false;
        // A turn side in any of the first five rows marks a table with curve elements, saved as
        // ".bdc"; without one only the apexes are saved, as ".tdd".
        for (int r = 1; r <= std::min(5, Grid1.rowCount() - 1); ++r)
            direction |= !Grid1.cell(5, r).trimmed().isEmpty();
        ext = direction ? QStringLiteral(".bdc") : QStringLiteral(".tdd");
        filter = QStringLiteral("Định dạng Text (*%1)|*%1|Định dạng Microsoft Excel 97 - 2003 (*.xls)|*.xls").arg(ext);
    }
    int index = 1;
    QString name = chooseSaveFile ? chooseSaveFile(title, filter, &index) : QString();
    if (!name.isEmpty()) {
        // The extension follows the chosen filter, replacing whatever was typed.
        name = StripFileExt(name) + (index == 2 ? QStringLiteral(".xls") : ext);
        if (QFileInfo::exists(name)
            && platform::Dialogs::current().ask(kCaption, QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin %1").arg(name),
                                                platform::DialogButtons::YesNoCancel, platform::DialogIcon::Question)
                   != platform::DialogAnswer::Yes)
            return;
        if (index == 2)
            GhiXLS(name);
        else
            Ghitext(name);
        // Taken over only after the write returned, so a failed save leaves the form on its
        // earlier file.
        FileName = name;
    }
    setCaption();
}

void TDCC2YTC::CheckFileSave()
{
    // An untouched grid passes without a question. Otherwise Yes saves, No lets the caller carry
    // on and drop the changes, and Cancel goes to platform::abandon().
    if (!Grid1.modified())
        return;
    const auto a = platform::Dialogs::current().ask(
        kCaption, QStringLiteral("Dữ liệu bảng tọa độ, yếu tố đương cong để chèn lên bản vẽ; có thay đổi, lưu thay đổi vào tệp tin %1?").arg(FileName),
        platform::DialogButtons::YesNoCancel, platform::DialogIcon::Question);
    if (a == platform::DialogAnswer::Cancel)
        platform::abandon();
    if (a == platform::DialogAnswer::Yes)
        Save1();
}

void TDCC2YTC::TaomoiClick()
{
    CheckFileSave();
    Idon = 0;
    FileName.clear();
    // Starts at row 1 and column 1, which keeps the headings and the row numbers.
    for (int r = 1; r < Grid1.rowCount(); ++r)
        for (int c = 1; c < Grid1.columnCount(); ++c)
            Grid1.setCell(c, r, QString());
    Grid1.setModified(false);
}

void TDCC2YTC::MotepClick()
{
    const QString title = ShowID == 1 ? QStringLiteral("Mở tệp tọa độ, độ cao các điểm khống chế")
                                      : QStringLiteral("Mở tệp số liệu tọa độ đỉnh và các yếu tố cong");
    const QString filter = ShowID == 1
                               ? QStringLiteral("Định dạng Text(*.xyh)|*.xyh|Định dạng Microsoft Excel 97 - 2003 (*.xls)|*.xls")
                               : QStringLiteral("Định dạng Text(*.tdd, *.bdc)|*.tdd; *.bdc|Định dạng Microsoft Excel 97 - 2003 (*.xls)|*.xls");
    int index = 1;
    const QString name = chooseOpenFile ? chooseOpenFile(title, filter, &index) : QString();
    if (name.isEmpty())
        return;
    // Called only once a file has been picked, so cancelling the file dialog leaves the table
    // alone. It also empties FileName, which is why the new name is assigned afterwards.
    TaomoiClick();
    FileName = name;
    if (index == 2) {
        SaveIP = 2;
        MoXLS(FileName);
    } else {
        SaveIP = 1;
        LoadXYHgoc(Grid1, FileName);
    }
    setCaption();
    Idon = 0;
    // Counts the filled rows from the top and stops at the first gap, so rows below a gap fall
    // outside the proposed insertion range.
    while (route_alignment::FilledRow(Grid1, Idon + 1))
        ++Idon;
    if (Idon > 0) {
        Edit2->setText(QStringLiteral("1"));
        Edit3->setText(QString::number(Idon));
    }
}

void TDCC2YTC::TinhYTDC()
{
    // Loading calls this directly as well as the button, so mode 2 with CheckBox1 ticked is enough
    // even if the button is disabled.
    if (!Tinhytc->isEnabled() && !(ShowID == 2 && CheckBox1->isChecked()))
        return;
    route_alignment::ComputeCurveTable(Grid1, [](const QString& apex) {
        platform::Dialogs::current().ask(kCaption, route_alignment::TinhCClothoidText(apex), platform::DialogButtons::Ok,
                                         platform::DialogIcon::Error);
    });
}

route_alignment::FormTableOptions TDCC2YTC::insertOptions() const
{
    route_alignment::FormTableOptions o;
    o.mode = ShowID;
    o.language = RadioButton2->isChecked() ? 1 : RadioButton3->isChecked() ? 2 : 0;
    o.scale = Scale;
    // Text that is no number gives 0, and a fraction is cut off, so "2.7" becomes 2.
    o.from = int(platform::parseDoubleOr(Edit2->text().trimmed(), 0));
    o.to = int(platform::parseDoubleOr(Edit3->text().trimmed(), 0));
    o.allRows = CheckBox2->isChecked();
    o.directionSymbols = sCheckBox1->isChecked();
    return o;
}

void TDCC2YTC::ChenVebang(platform::cad::CadDocument& doc, double x, double y)
{
    // Be and En go in by address; En is read at the next show to propose where the following
    // insertion starts.
    route_alignment::DrawFormTable(doc, Grid1, insertOptions(), x, y, platform::programPath(QStringLiteral("Support")), &Be, &En);
}

void TDCC2YTC::ChenClick()
{
    // The form runs modally through exec(), so it has to close before clicks can reach the
    // drawing. Its widgets remain, and the scale is still read from them below.
    close();
    ChenB = 0;
    bool ok = false;
    const double s = platform::parseDouble(Edit1->text().trimmed(), &ok);
    Scale = ok && s > 0 ? s : 1; // an insertion scale that is no number inserts at 1
    if (startInsertTool)
        startInsertTool();
}

void TDCC2YTC::ShowMode(int mode)
{
    // Asked only when the mode changes, and before ShowID does: saving picks columns and format by
    // ShowID, so the old table must be saved under its old mode.
    if (Grid1.modified() && lastMode_ != mode)
        CheckFileSave();
    ShowID = mode;
    exec();
}

namespace route_alignment_ui {

namespace {

QString insertPrompt()
{
    return DCC2YTC && DCC2YTC->ShowID == 2 ? QStringLiteral("Chèn bảng tọa độ đỉnh và yếu tố đường cong...")
                                           : QStringLiteral("Chèn bảng tọa độ, độ cao điểm khống chế...");
}

} // namespace

void CreateDCC2YTC(QWidget* mainWindow)
{
    // One form serves the whole program; a repeated call leaves it and its callbacks untouched.
    if (DCC2YTC)
        return;
    auto* f = new TDCC2YTC(mainWindow);
    f->chooseOpenFile = [f](const QString& title, const QString& filter, int* index) {
        return fromQtFilter(filter, index, QFileDialog::getOpenFileName(f, title, QString(), qtFilter(filter)));
    };
    f->chooseSaveFile = [f](const QString& title, const QString& filter, int* index) {
        return fromQtFilter(filter, index, QFileDialog::getSaveFileName(f, title, QString(), qtFilter(filter)));
    };
    f->startInsertTool = [] {
        if (!ActiveDrawingFrame)
            return false;
        drawing::ToolMode m;
        m.mode = 1001;
        m.command = 201;
        // The prompt is a text fixed at registration, so the mode is registered anew at each start
        // to match the table now shown.
        m.startPrompt = insertPrompt();
        m.click = [](drawing::ToolContext& ctx) {
            // Goes through the global pointer because the tool can still receive clicks after the
            // form is destroyed.
            if (!DCC2YTC)
                return;
            DCC2YTC->ChenVebang(ctx.doc, ctx.p.x, ctx.p.y);
            ++DCC2YTC->ChenB;
            if (DCC2YTC->ChenB >= 1)
                ctx.prompt(insertPrompt());
        };
        drawing::toolProtocol().registerMode(m);
        return drawing::toolProtocol().startTool(*ActiveDrawingFrame, 1001);
    };
    // The centreline run hands its curve-element table to the form.
    CurveTableHook() = [f](const QString& bdc) {
        // Set before loading, because LoadXYHgoc reads the file by the current mode; exec() then
        // lays the grid out in showEvent.
        f->ShowID = 2;
        f->LoadXYHgoc(f->Grid1, bdc);
        f->exec();
    };
}

void InsertControlPointTableCommand()
{
    if (DCC2YTC)
        DCC2YTC->ShowMode(1);
}

void InsertCurveTableCommand()
{
    if (DCC2YTC)
        DCC2YTC->ShowMode(2);
}

} // namespace route_alignment_ui
