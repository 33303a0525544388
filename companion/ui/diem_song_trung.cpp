/*
 * Lets the user fill, arrange and solve a table of points known in two systems. Rows 0 and 1 are
 * headings, so points start at row 2, and row r is numbered r - 1 in column 0. Files, pasted cells
 * or KML points fill the grid; Giainghiem() fits it and may save a report, and GetthongsoKML()
 * wraps that for the KML page. kmlPage_ selects headings, file formats and fit mode, so it must be
 * right before a table is loaded or solved. Drawings are reached through host callbacks, tested
 * before use because they may be empty.
 */
#include "companion/ui/diem_song_trung.h"

#include "common/grid_cells.h"
#include "common/names.h"
#include "companion/drawing_conversion.h"
#include "companion/kml_import.h"
#include "datum/zones.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"
#include "platform/core/shell_ops.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/ui/grid_view.h"
#include "platform/skin/skin_tables.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QStyle>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>

namespace companion_ui {

using datum::FitModel;

namespace {

const QString kVostel = QStringLiteral("VOSTEL");

} // namespace

TFDiemSongTrung::TFDiemSongTrung(Host host, QWidget* parent)
    : TCommonPointWindow(kVostel, 17, {40, 81, 130, 100, 79, 130, 100}, true, parent), host_(std::move(host))
{
    FileNameTrf = QStringLiteral("Transfer.sl");
    build();
    setHeaders(datum::kCaptionPlane1, datum::kCaptionPlane2);
    for (int r = 2; r < grid().rowCount(); ++r) {
        grid().setCell(0, r, QString::number(r - 1));
        grid_->setCellAlignment(0, r, Qt::AlignCenter);
    }
    // A new table counts as unchanged: FormShow() loads the drawing's own ".sl" file only while
    // this flag is down.
    grid().setModified(false);
    updateRun();
}

TFDiemSongTrung::~TFDiemSongTrung() = default;

void TFDiemSongTrung::build()
{
    // The names pair with items_ by position, so their order must follow that of the actions
    // already in it.
    const char* names[5] = {"TacNew", "TacOpen", "TacSave", "TacSaveas", "TacRun"};
    for (int i = 0; i < 5; ++i)
        items_[i]->setObjectName(QString::fromLatin1(names[i]));
    swapButton_->setObjectName(QStringLiteral("TacDoicot"));
    swapMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    caption_->setObjectName(QStringLiteral("TacTileAplication"));
    connect(btnHe1_, &QPushButton::clicked, this, [this] { platform::runGuarded(kVostel, [this] { BtnLaydiemHe1Click(); }); });
    // What the click throws, such as a failed save of the look-at file, ends in runGuarded(); an
    // exception must not travel out through Qt's signal delivery.
    connect(btnHe2_, &QPushButton::clicked, this, [this] { platform::runGuarded(kVostel, [this] { BtnLaydiemHe2Click(); }); });
    // Never shown: its state is the table's "ready" flag.
    buttonRun_->hide();
    grid_->setDefaultAlignment(Qt::AlignCenter);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                // There is no previous cell at first; -1 then makes GetColorRowHeader() skip the
                // old heading.
                GetColorRowHeader(grid(), now.column(), now.row(), before.isValid() ? before.column() : -1,
                                  before.isValid() ? before.row() : -1);
            });
    connect(grid_, &platform::GridView::pasted, this, [this] { PasteArranged(); });
    // The pop-up menu of the grid.
    auto* popup = new QMenu(grid_);
    popup->setObjectName(QStringLiteral("PopupMenuG"));
    auto item = [&](QMenu* m, const char* name, const char* text, QKeySequence key, std::function<void()> f) {
        QAction* a = m->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // The key works only while the grid or a child of it has the focus. That context goes
            // by the widgets holding the action, so the action is added to the grid as well as to
            // the menu.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            grid_->addAction(a);
        }
        // The function is captured by value, since the parameter is gone by the time the entry is
        // chosen.
        connect(a, &QAction::triggered, this, [f] { platform::runGuarded(kVostel, f); });
    };
    QMenu* rows = popup->addMenu(QStringLiteral("Chèn dòng"));
    item(rows, "InsertLineT", "Lên trên", {}, [this] { InsertLines(true); });
    item(rows, "InsertLineD", "Xuống dưới", {}, [this] { InsertLines(false); });
    QMenu* cols = popup->addMenu(QStringLiteral("Chèn cột"));
    item(cols, "InsColL", "Sang trái", {}, [this] { InsertColumns(true); });
    item(cols, "InsColR", "Sang phải", {}, [this] { InsertColumns(false); });
    item(popup, "DelLine", "Xóa dòng", {}, [this] { DelLine(); });
    item(popup, "DelCol", "Xóa cột", {}, [this] { DelCol(); });
    popup->addSeparator();
    item(popup, "CutG", "Cắt", QKeySequence::Cut, [this] { grid_->cutSelection(); });
    item(popup, "CopyG", "Sao chép", QKeySequence::Copy, [this] { grid_->copySelection(); });
    item(popup, "PasteG", "Dán", QKeySequence::Paste, [this] {
        if (grid_->pasteClipboard())
            PasteArranged();
    });
    item(popup, "DeleteArea", "Xóa vùng chọn", QKeySequence::Delete, [this] { DeleteArea(); });
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [popup, this](const QPoint& at) { popup->popup(grid_->viewport()->mapToGlobal(at)); });
    connect(grid_, &platform::GridView::clicked, this, [this] {
        pageHeaders();
        updateRun();
    });
    resize(700, 421);
}

void TFDiemSongTrung::setRunning(bool on) { buttonRun_->setProperty("imageIndex", on ? 6 : 2); }

void TFDiemSongTrung::setHeaders(const QString& c1, const QString& c2)
{
    setGridTitles(c1, c2, kmlPage_ ? datum::CommonPointMode::ToWgs84 : datum::CommonPointMode::Plane);
    // A system's caption stands over the middle one of its three columns,
    // which grows to hold it whole ("Hệ tọa độ trắc địa WGS-84" is wider than
    // the column's first width); a column the user widened stays so.
    QFont bold = grid_->fixedFont();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // With a header margin of 4 this is 2 * 4 + 4 = 12, so a caption 180 pixels wide needs a
    // column of 192.
    const int margin = 2 * grid_->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid_) + 4;
    for (const auto& [col, caption] : {std::pair{2, c1}, std::pair{5, c2}}) {
        const int need = fm.horizontalAdvance(caption) + margin;
        if (grid_->columnWidthOf(col) < need)
            grid_->setColumnWidth(col, need);
    }
}

void TFDiemSongTrung::pageHeaders()
{
    // The captions of a ".rpt" or ".tpt" stay while their table is shown.
    const QString caption1 = grid().cell(2, 0).trimmed().isEmpty() ? grid().cell(1, 0) : grid().cell(2, 0);
    // Only system 1's heading is read, from column 2 or, when that is blank, from column 1. On the
    // KML page the answer is not used.
    const bool pointList = caption1.contains(QLatin1String("HN-72")) || caption1.contains(QLatin1String("VN-2000"));
    if (kmlPage_)
        setHeaders(datum::kCaptionDrawing, datum::kCaptionWgs84);
    else if (!pointList)
        setHeaders(datum::kCaptionPlane1, datum::kCaptionPlane2);
    swapAction_->setEnabled(!kmlPage_);
    angleBox_->setEnabled(kmlPage_);
}

void TFDiemSongTrung::FormShow(bool kmlPage)
{
    // Set first, because pageHeaders() and LoadFileTrf() below both branch on it.
    kmlPage_ = kmlPage;
    pageHeaders();
    btnHe2_->setText(kmlPage ? QStringLiteral("Mở Google Earth TĐ B L") : QStringLiteral("Lấy tọa độ điểm trùng Hệ 2"));
    angleBox_->setVisible(kmlPage);
    province_->setEnabled(kmlPage);
    // The host's province is taken only while the box stands at its default, so another choice
    // survives a new showing. An index outside the list is ignored.
    if (kmlPage && province_->currentIndex() == datum::kDefaultProvinceIndex && host_.province) {
        const int p = host_.province();
        if (p >= 0 && p < province_->count())
            province_->setCurrentIndex(p);
    }
    // A common-point file named as the drawing is taken when the table is empty.
    const QString drawing = host_.fileName ? host_.fileName() : QString();
    const datum::TGridTable t(grid());
    // The modified flag matters besides emptiness: a table the user has just cleared with
    // DeleteArea() is empty but changed, and is not refilled behind their back.
    if (!drawing.isEmpty() && !datum::NotEmptyGrid(t) && !grid().modified()) {
        const QString sl = StripFileExt(drawing) + QStringLiteral(".sl");
        if (QFileInfo(sl).isFile())
            LoadFileTrf(sl);
    }
    updateRun();
    show();
    raise();
}

void TFDiemSongTrung::NewFileTrf()
{
    if (askSaveChanges())
        clearTable();
}

// The text is read before the grid is touched, so a failed read returns false with the old table
// whole. On the KML page even a ".rpt" or ".tpt" is read as ".sl" text. Unsaved changes are not
// asked about here; OpenFileTrf() does that before it calls.
bool TFDiemSongTrung::LoadFileTrf(const QString& path)
{
    platform::DecodedText text;
    QString error;
    if (!platform::readTextFile(path, &text, &error)) {
        platform::showError(kVostel, error);
        return false;
    }
    const QString ext = QFileInfo(path).suffix().toUpper();
    keepScale_->setEnabled(model() == FitModel::Helmert);
    ClearGridErrorMarks(grid());
    datum::TGridTable t(grid());
    if (!kmlPage_ && (ext == QLatin1String("RPT") || ext == QLatin1String("TPT"))) {
        ext == QLatin1String("RPT") ? setHeaders(datum::kCaptionHN72, datum::kCaptionVN2000)
                                    : setHeaders(datum::kCaptionVN2000, datum::kCaptionHN72);
        const size_t points = datum::CountRptPoints(text.text);
        // Two heading rows are added and the table keeps at least 12 rows: 5 points give 12, 15
        // points give 17. The size is set before the fill so that the rows exist.
        grid().setRowCount(std::max(12, int(points) + 2));
        datum::FillRptText(t, text.text, 0);
        // Two points or fewer select Helmert; a longer list leaves the model as it stands.
        if (points <= 2)
            setModel(FitModel::Helmert);
    } else {
        pageHeaders();
        const size_t points = datum::CountSlPoints(text.text);
        grid().setRowCount(std::max(12, int(points) + 2));
        datum::FillSlText(t, text.text, 10);
        if (points <= 1)
            setModel(FitModel::Helmert);
        // System-2 latitudes below 90 read as degrees, others as packed angles.
        if (kmlPage_)
            for (const auto& p : datum::ReadSlText(text.text)) {
                bool ok = false;
                const double b = platform::parseDouble(p.x2.trimmed(), &ok);
                // A latitude of 21.03 under index 0 switches to 1, and 210312.5 under index 1
                // switches back to 0. Exactly 90, or a text that is no number, changes nothing. In
                // a mixed file the last row that counts decides.
                if (ok && b < 90 && angleFormat_->currentIndex() == 0)
                    angleFormat_->setCurrentIndex(1);
                else if (ok && b > 90 && angleFormat_->currentIndex() == 1)
                    angleFormat_->setCurrentIndex(0);
            }
    }
    for (int r = 2; r < grid().rowCount(); ++r) {
        // A number that came with the file is kept; only blank cells are filled.
        if (grid().cell(0, r).trimmed().isEmpty())
            grid().setCell(0, r, QString::number(r - 1));
        grid_->setCellAlignment(0, r, Qt::AlignCenter);
    }
    // Giainghiem() passes this path on when it asks for the report's name, so it changes only once
    // the table holds the new file.
    FileNameTrf = path;
    grid().setModified(false);
    updateRun();
    return true;
}

void TFDiemSongTrung::OpenFileTrf()
{
    const QString filter =
        kmlPage_ ? QStringLiteral("Định dạng số liệu điểm song trùng (*.sl, *.kml, *.kmz)|*.sl; *.kml; *.kmz|Tất cả định dạng Tên điểm X1 Y1 X2 Y2(*.*)|*.*")
                 : QStringLiteral("Định dạng số liệu điểm song trùng (*.sl, *.rtp, *.tpt)|*.sl;*.rpt;*.tpt |Tất cả định dạng Tên điểm X1 Y1 X2 Y2(*.*)|*.*");
    const QString path = chooseFile(datum_ui::kCommonPointOpenTitle, filter, QString(), false);
    if (path.isEmpty())
        return;
    const QString ext = QFileInfo(path).suffix().toUpper();
    // KML points are merged into the present table rather than replacing it, so this way skips the
    // question about unsaved changes.
    if (kmlPage_ && (ext == QLatin1String("KML") || ext == QLatin1String("KMZ"))) {
        platform::runGuarded(QStringLiteral("Google Earth KML/KMZ"), [&] { LoadFileKMLHe2(path); });
        return;
    }
    // The file is tested first, so the user is not asked to save the table for a file that is then
    // refused.
    if (!holdsCommonPoints(path, kVostel) || !askSaveChanges())
        return;
    LoadFileTrf(path);
}

// Moves the highlight from the old cell's headings to the new one's: row 1 for the column, column
// 0 for the row. Going from column 2 to 3 within row 5 repaints two column headings and leaves the
// row heading alone.
void GetColorRowHeader(platform::GridModel& g, int col, int row, int oldCol, int oldRow)
{
    const auto mark = [&g](int c, int r, bool on) {
        // Besides the -1 of a missing old cell, this catches an old index that lies past the end
        // after rows or columns were removed.
        if (c < 0 || r < 0 || c >= g.columnCount() || r >= g.rowCount())
            return;
        g.setCellColor(c, r, on ? platform::kGridHighlight : platform::kGridWindow);
        g.setFontColor(c, r, on ? platform::kGridWhite : platform::kGridWindowText);
    };
    if (col != oldCol) {
        mark(oldCol, 1, false);
        mark(col, 1, true);
    }
    if (row != oldRow) {
        mark(0, oldRow, false);
        mark(0, row, true);
    }
}

// Fills system 2 from the named points of a KML and leaves the system 1 coordinates alone. The
// rows are described to AssignKmlPoints(), whose answer i belongs to grid row i + 2; a negative
// entry leaves that row as it is.
void TFDiemSongTrung::LoadFileKMLHe2(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return;
    const std::vector<companion::TKmlNamedPoint> entries = companion::LoadKmlNamedPoints(path);
    std::vector<companion::TCommonRowKey> rows;
    for (int r = 2; r < grid().rowCount(); ++r) {
        companion::TCommonRowKey k;
        k.name1 = grid().cell(1, r);
        // A row counts as filled only with a name and both system 1 coordinates; a name alone is
        // not enough.
        k.filled = !k.name1.trimmed().isEmpty() && !grid().cell(2, r).trimmed().isEmpty() &&
                   !grid().cell(3, r).trimmed().isEmpty();
        rows.push_back(k);
    }
    const std::vector<companion::TKmlRowFill> fills = companion::AssignKmlPoints(rows, entries);
    // The table grows when there are more answers than rows, so 14 answers need 16 rows; it is not
    // shortened here.
    if (int(fills.size()) + 2 > grid().rowCount())
        grid().setRowCount(int(fills.size()) + 2);
    for (size_t i = 0; i < fills.size(); ++i) {
        if (fills[i].entry < 0)
            continue;
        const int r = int(i) + 2;
        const companion::TKmlNamedPoint& e = entries[size_t(fills[i].entry)];
        // Without this flag the row keeps the name already typed and receives only the
        // coordinates.
        if (fills[i].takesName) {
            grid().setCell(0, r, QString::number(r - 1));
            grid().setCell(1, r, e.name);
        }
        grid().setCell(5, r, platform::formatGeneral(e.B));
        grid().setCell(6, r, platform::formatGeneral(e.L));
    }
    // Index 0 would read the new values as packed angles; KML gives decimal degrees, which is
    // index 1.
    if (angleFormat_->currentIndex() == 0)
        angleFormat_->setCurrentIndex(1);
    // The table keeps its own file: saving it never writes over the KML.
    grid().setModified(true);
    updateRun();
}

void TFDiemSongTrung::SaveFileTrf() { saveTable(); }

void TFDiemSongTrung::SaveAsFileTrf() { saveTableAs(); }

// Exchanges X and Y within each system, for a table typed in the other axis order. The four
// columns are found by their headings, and nothing is changed unless all of them are found.
void TFDiemSongTrung::MenuD1Click()
{
    const datum::TPlaneColumns c = datum::FineColXY(datum::TGridTable(grid()).header());
    if (!c.CX || !c.CY || !c.CX1 || !c.CY1)
        return;
    for (int r = 2; r < grid().rowCount(); ++r)
        for (auto [x, y] : {std::pair{c.CX, c.CY}, std::pair{c.CX1, c.CY1}}) {
            const QString a = grid().cell(x, r);
            grid().editCell(x, r, grid().cell(y, r));
            grid().editCell(y, r, a);
        }
}

// Exchanges the two systems, X with X and Y with Y. A row 10, 20, 30, 40 becomes 30, 40, 10, 20,
// where MenuD1Click() would give 20, 10, 40, 30. The headings in rows 0 and 1 stay.
void TFDiemSongTrung::MenuD2Click()
{
    const datum::TPlaneColumns c = datum::FineColXY(datum::TGridTable(grid()).header());
    if (!c.CX || !c.CY || !c.CX1 || !c.CY1)
        return;
    for (int r = 2; r < grid().rowCount(); ++r)
        for (auto [one, two] : {std::pair{c.CX, c.CX1}, std::pair{c.CY, c.CY1}}) {
            const QString a = grid().cell(one, r);
            grid().editCell(one, r, grid().cell(two, r));
            grid().editCell(two, r, a);
        }
}

void TFDiemSongTrung::BtnLaydiemHe1Click()
{
    if (host_.setPickMode)
        host_.setPickMode(1);
    PickCountHe1 = 0;
    DrawingHe1 = host_.fileName ? host_.fileName() : QString();
    // Two empty names do not count as the same drawing. The message warns without forbidding, and
    // the name is read again afterwards because another drawing may have been opened.
    if (!DrawingHe1.isEmpty() && DrawingHe1 == DrawingHe2) {
        platform::showMessage(QStringLiteral("Cảnh báo"),
                              QStringLiteral("Bản vẽ đang mở lấy điểm song trùng Hệ 1, trùng với bản vẽ lấy điểm song trùng Hệ 2"));
        if (host_.openDrawing)
            host_.openDrawing();
        DrawingHe1 = host_.fileName ? host_.fileName() : QString();
    }
}

// On the KML page this opens the earth viewer and returns before any picking state changes. On the
// other page it mirrors BtnLaydiemHe1Click() for system 2.
void TFDiemSongTrung::BtnLaydiemHe2Click()
{
    if (kmlPage_) {
        // The province's look-at in the earth viewer, from a file of the
        // program's own cache folder.
        const auto [lon, lat] = datum::provinceLookAt(province_->currentIndex());
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        // The cache location is only a path and may not exist yet; QSaveFile does not create
        // folders.
        QDir().mkpath(dir);
        const QString path = QDir(dir).filePath(QStringLiteral("doc.kml"));
        // QSaveFile puts the file in place only at commit(), so the viewer never gets a
        // half-written one. A failed write also makes commit() return false, which is why write()
        // is not tested by itself.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            platform::fail(datum::saveFailedMessage(path));
        // QString::number() writes a decimal point whatever the locale, as KML needs: 105.8
        // becomes "105.800000".
        f.write(datum::GoogleEarthLookAtKml(QString::number(lon, 'f', 6), QString::number(lat, 'f', 6)));
        if (!f.commit())
            platform::fail(datum::saveFailedMessage(path));
        platform::openWithDesktop(path);
        return;
    }
    if (host_.setPickMode)
        host_.setPickMode(2);
    PickCountHe2 = 0;
    DrawingHe2 = host_.fileName ? host_.fileName() : QString();
    if (!DrawingHe2.isEmpty() && DrawingHe2 == DrawingHe1) {
        platform::showMessage(QStringLiteral("Cảnh báo"),
                              QStringLiteral("Bản vẽ đang mở lấy điểm song trùng Hệ 2, trùng với bản vẽ lấy điểm song trùng Hệ 1"));
        if (host_.openDrawing)
            host_.openDrawing();
        DrawingHe2 = host_.fileName ? host_.fileName() : QString();
    }
}

void TFDiemSongTrung::endPicking()
{
    // Mode 0 ends picking; 1 and 2 name the system being picked.
    if (host_.setPickMode)
        host_.setPickMode(0);
}

// Returns false as soon as the fit does not succeed, before the last report is cleared. With a fit
// in hand, an empty report name only skips the saving and the result is still true.
bool TFDiemSongTrung::Giainghiem(bool report, const QStringList& batch, const platform::StopFlag* stop)
{
    if (!fitTable(kmlPage_ ? datum::CommonPointMode::ToWgs84 : datum::CommonPointMode::Plane, stop, false))
        return false;
    lastReport_.clear();
    if (report) {
        const QString drawing = host_.fileName ? host_.fileName() : QString();
        const QString name = companion::commonPointReportName(FileNameTrf, batch, drawing);
        if (!name.isEmpty())
            saveReport(datum::CommonPointReport(fit_, model()), name, QStringLiteral(" "));
    }
    return true;
}

// Returns true only with a fit made. A hidden window is shown and the call ends with false, so the
// user can enter points and start again. Success hides the window, so it has to be shown anew
// before the next fit.
bool TFDiemSongTrung::GetthongsoKML(bool report, const platform::StopFlag* stop)
{
    if (!isVisible()) {
        platform::showMessage(QStringLiteral("Thông báo"),
                              QStringLiteral("Bảng tọa độ điểm song trùng đang ẩn, phải bật bảng lên để nhập điểm song trùng."));
        FormShow(true);
        return false;
    }
    // The window may have been opened for the other page; Giainghiem() takes its fit mode from
    // this flag.
    kmlPage_ = true;
    if (!Giainghiem(report, {}, stop))
        return false;
    hide();
    return true;
}

void TFDiemSongTrung::SetStyleGrids7(const QString& skinName)
{
    StyleGrid = platform::skin::GetStyleGrid(skinName);
    grid_->setGridStyle(StyleGrid);
    grid_->setActiveCellShown(true);
}

void TFDiemSongTrung::renumber()
{
    // Overwrites whatever column 0 held, including numbers loaded from a file, so the count runs
    // from 1 without gaps after rows were added or removed.
    for (int r = 2; r < grid().rowCount(); ++r) {
        grid().setCell(0, r, QString::number(r - 1));
        grid_->setCellAlignment(0, r, Qt::AlignCenter);
    }
}

void TFDiemSongTrung::InsertLines(bool above)
{
    const platform::GridRect sel = grid().selection();
    // With rows 4 to 6 selected, three rows go in at row 4 when above, at row 7 when below. The
    // lower bound of 2 keeps the headings on top even when they are selected.
    const int row = std::max(2, above ? sel.top : sel.bottom + 1);
    grid().insertRows(std::min(row, grid().rowCount()), std::max(1, sel.height()));
    renumber();
    grid().setModified(true);
}

void TFDiemSongTrung::InsertColumns(bool left)
{
    const platform::GridRect sel = grid().selection();
    // Column 0 holds the row numbers, so nothing is inserted to its left.
    const int col = std::max(1, left ? sel.left : sel.right + 1);
    grid().insertColumns(std::min(col, grid().columnCount()), std::max(1, sel.width()));
    grid().setModified(true);
}

void TFDiemSongTrung::DelLine()
{
    if (grid().rowCount() < 3)
        return;
    const platform::GridRect sel = grid().selection();
    // Heading rows are cut out of the selection: rows 0 to 4 become 2 to 4, a count of 3, and a
    // selection within the headings gives a count of 0 or less and removes nothing.
    const int top = std::max(2, sel.top);
    const int count = std::min(sel.bottom, grid().rowCount() - 1) - top + 1;
    if (count <= 0)
        return;
    grid().removeRows(top, count);
    // When the last points went, one blank row is put back below the two headings so there is
    // still a place to type.
    if (grid().rowCount() < 3)
        grid().setRowCount(3);
    renumber();
    grid().setModified(true);
    updateRun();
}

void TFDiemSongTrung::DelCol()
{
    const platform::GridRect sel = grid().selection();
    const int left = std::max(1, sel.left);
    const int count = std::min(sel.right, grid().columnCount() - 1) - left + 1;
    // Column 0 and at least one other must remain. Of 7 columns, removing 2 to 6 leaves two and is
    // done; removing 1 to 6 would leave one, so it is refused whole.
    if (count <= 0 || grid().columnCount() - count < 2)
        return;
    grid().removeColumns(left, count);
    grid().setModified(true);
    updateRun();
}

void TFDiemSongTrung::DeleteArea()
{
    grid_->clearSelectedCells();
    grid().setModified(true);
    updateRun();
}

void TFDiemSongTrung::GridEnterNext()
{
    // Enter does nothing without a first name column, or when the second stands at column 3 or
    // lower, where a name, X and Y would not fit before it.
    const auto [n1, n2] = datum::FineColName(datum::TGridTable(grid()).header());
    if (!n1 || n2 <= 3)
        return;
    const int c = grid().col(), r = grid().row();
    auto appendRowIfLast = [&] {
        // Only the last row grows the table. With 12 rows r is 11, so the table gets 13 rows and
        // the new row 12 is numbered 11.
        if (r == grid().rowCount() - 1) {
            grid().setRowCount(r + 2);
            grid().setCell(0, r + 1, QString::number(r));
            grid_->setCellAlignment(0, r + 1, Qt::AlignCenter);
        }
    };
    if (c >= n2) {
        if (c < grid().columnCount() - 1) {
            grid_->setCurrentCell(c + 1, r);
        } else {
            appendRowIfLast();
            grid_->setCurrentCell(1, r + 1);
        }
    } else if (c == n1) {
        // Both systems share the point's name, so it is typed once; the copy replaces what the
        // second name column held.
        grid().editCell(n2, r, grid().cell(n1, r));
        grid_->setCurrentCell(c + 1, r);
    } else if (c > n1) {
        // Only the cells between the two name columns are checked. A blank or a text that is no
        // number leaves the cursor where it is, so the entry can be corrected at once.
        const QString text = grid().cell(c, r).trimmed();
        const QString heading = grid().cell(c, 1).trimmed();
        if (text.isEmpty()) {
            platform::showError(datum_ui::kCommonPointEntryCaption, QStringLiteral("Chưa nhập ") + heading);
            return;
        }
        bool ok = false;
        platform::parseDouble(text, &ok);
        if (!ok) {
            platform::showError(datum_ui::kCommonPointEntryCaption, heading + QStringLiteral("; nhập không đúng số thực"));
            return;
        }
        if (c < n2 - 1) {
            grid_->setCurrentCell(c + 1, r);
        } else {
            appendRowIfLast();
            grid_->setCurrentCell(c, r + 1);
        }
    }
}

void TFDiemSongTrung::PasteArranged()
{
    for (int r = 2; r < grid().rowCount(); ++r) {
        // A row is left alone when column 6 is filled or the two names agree, which also covers
        // blank rows. Since the shift below makes the names agree, running this twice after one
        // paste does no harm.
        if (!grid().cell(6, r).trimmed().isEmpty() || grid().cell(1, r).trimmed() == grid().cell(4, r).trimmed())
            continue;
        // Rows pasted with a single name are spread out from the right, so no cell is overwritten
        // before it is copied: A, 10, 20, 30, 40 in columns 1 to 5 becomes A, 10, 20, A, 30, 40.
        grid().editCell(6, r, grid().cell(5, r));
        grid().editCell(5, r, grid().cell(4, r));
        grid().editCell(4, r, grid().cell(1, r));
    }
    updateRun();
}

void TFDiemSongTrung::titleRun()
{
    if (host_.run)
        host_.run();
}

} // namespace companion_ui
