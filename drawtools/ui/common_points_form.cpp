/*
 * Collects pairs of points known in two coordinate systems, fits a transformation to them and
 * moves the drawing in front into the second system. Pairs are typed, loaded from a file or picked
 * in drawings through tools 7000 and 7001, whose clicks AddCommonPointCommands routes back to the
 * single form. Mode, grid and fit result are shared: ShowMode sets the mode that decides headings,
 * files and buttons, Giainghiem fits the grid, and RunTC applies that fit to the drawing. In
 * WGS-84 mode the run belongs to the KML form instead, and the second pick button opens a map
 * view.
 */
#include "drawtools/ui/common_points_form.h"

#include "common/grid_cells.h"
#include "datum/zones.h"
#include "drawing/tool_protocol.h"
#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"
#include "drawtools/common_points_transform.h"
#include "drawtools/kml_common_points.h"
#include "drawtools/ui/kml_form.h"
#include "shell/services/run_keys.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"
#include "platform/core/shell_ops.h"
#include "platform/core/ui/window_fit.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/ui/grid_view.h"

#include <QAction>
#include <QApplication>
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
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>

namespace drawtools_ui {

using datum::CommonPointMode;
using datum::FitModel;


// Returned by reference, so that another source of the frame can be put in. The default asks
// TFormDrawing at each call rather than once, and gives null while no source is set there.
std::function<TFrameDrawing*()>& TFDiemSongTrung::activeFrame()
{
    static std::function<TFrameDrawing*()> f = [] {
        return TFormDrawing::activeFrame() ? TFormDrawing::activeFrame()() : nullptr;
    };
    return f;
}

TFDiemSongTrung::FileDialogFn& TFDiemSongTrung::fileDialog()
{
    static FileDialogFn f;
    return f;
}

// Made at first use under the window active at that moment.
TFDiemSongTrung& TFDiemSongTrung::instance()
{
    // The window it was made under may close before the program ends: a form
    // gone with it is made anew.
    static QPointer<TFDiemSongTrung> form;
    if (!form) {
        form = new TFDiemSongTrung(QApplication::activeWindow());
        // Closing only hides the form, so its table is still there when it is shown again.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        // Deletes the form while the application object still exists, not during static
        // destruction. Each form made anew adds a connection; the later ones find a null pointer,
        // and deleting null does nothing.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
            delete form;
            form = nullptr;
        });
    }
    return *form;
}

TFDiemSongTrung::TFDiemSongTrung(QWidget* parent)
    : TCommonPointWindow(QStringLiteral("BRELKO"), 10, {36, 80, 170, 110, 80, 170, 110}, false, parent)
{
    build();
    setTitles(datum::kCaptionPlane1, datum::kCaptionPlane2);
    // Rows 0 and 1 are headings, so numbering starts with 1 in row 2; row 9 gets 8.
    for (int r = 2; r < grid().rowCount(); ++r)
        grid().setCell(0, r, QString::number(r - 1));
    // The numbering is not the user's data and must not lead to a question about saving.
    grid().setModified(false);
    updateRun();
}

TFDiemSongTrung::~TFDiemSongTrung() = default;

void TFDiemSongTrung::build()
{
    const char* names[5] = {"sTitleBar1Items0", "sTitleBar1Items1", "sTitleBar1Items2", "sTitleBar1Items3", "sTitleBar1Items6"};
    for (int i = 0; i < 5; ++i)
        items_[i]->setObjectName(QString::fromLatin1(names[i]));
    // Click handlers run inside runGuarded, because Qt does not support exceptions leaving a slot,
    // and RunTC passes them on.
    connect(btnHe1_, &QPushButton::clicked, this, [this] { platform::runGuarded(QStringLiteral("BRELKO"), [this] { BtnLaydiemHe1Click(); }); });
    connect(btnHe2_, &QPushButton::clicked, this, [this] { platform::runGuarded(QStringLiteral("BRELKO"), [this] { BtnLaydiemHe2Click(); }); });
    province_->setEditable(true);
    // lookAt uses the index of the box, so a typed name has to be turned into a list item. A name
    // not found after the correction leaves the index unchanged.
    connect(province_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString fixed = datum::fixTypedProvince(province_->currentText());
        const int i = province_->findText(fixed);
        if (i >= 0)
            province_->setCurrentIndex(i);
    });
    buttonRun_->setToolTip(QStringLiteral("Chạy tính chuyển (F9)"));
    connect(buttonRun_, &QPushButton::clicked, this, [this] { platform::runGuarded(QStringLiteral("BRELKO"), [this] { RunTC(); }); });
    resize(800, 330);
}

void TFDiemSongTrung::setTitles(const QString& c1, const QString& c2) { setGridTitles(c1, c2, mode_); }

// Stays enabled during a run whatever the table holds, since the same button then stops it.
void TFDiemSongTrung::updateRun()
{
    const datum::TGridTable t(grid());
    buttonRun_->setEnabled(running_ || datum::NotEmptyGrid(t));
}

// Full path of the drawing without its last suffix: /work/plan.v2.dwg gives /work/plan.v2. A name
// that is not absolute has no folder to search, and an empty string is returned.
QString TFDiemSongTrung::drawingBase() const
{
    TFrameDrawing* f = activeFrame() ? activeFrame()() : nullptr;
    if (!f)
        return {};
    const QFileInfo fi(f->FileNameDWG);
    if (!fi.isAbsolute())
        return {};
    return fi.dir().filePath(fi.completeBaseName());
}

void TFDiemSongTrung::ShowMode(CommonPointMode mode)
{
    // Set before anything else, because setTitles and OpenTrfFile below read it.
    mode_ = mode;
    const datum::TGridTable t(grid());
    const bool filled = datum::NotEmptyGrid(t);
    const bool wgs = mode == CommonPointMode::ToWgs84;
    const QString c1 = wgs ? datum::kCaptionDrawing : datum::kCaptionPlane1;
    const QString c2 = wgs ? datum::kCaptionWgs84 : datum::kCaptionPlane2;
    // Points already in the table are kept and only their headings change; files beside the
    // drawing are looked for only when the table is empty.
    if (filled) {
        setTitles(c1, c2);
    } else {
        setTitles(c1, c2);
        const QString base = drawingBase();
        if (!base.isEmpty()) {
            // The first file found wins: .sl, then .rpt, then .tpt. The last two are for plane
            // systems, so WGS-84 mode tries .sl alone.
            if (QFileInfo(base + QStringLiteral(".sl")).isFile())
                OpenTrfFile(base + QStringLiteral(".sl"));
            else if (!wgs && QFileInfo(base + QStringLiteral(".rpt")).isFile())
                OpenTrfFile(base + QStringLiteral(".rpt"));
            else if (!wgs && QFileInfo(base + QStringLiteral(".tpt")).isFile())
                OpenTrfFile(base + QStringLiteral(".tpt"));
        }
    }
    // One button serves both modes; BtnLaydiemHe2Click tests the mode again to choose between the
    // pick and the map view.
    btnHe2_->setText(wgs ? QStringLiteral("Mở Google Earth TĐ B L") : QStringLiteral("Lấy tọa độ điểm trùng Hệ 2"));
    angleBox_->setVisible(wgs);
    buttonRun_->setVisible(!wgs);
    province_->setEnabled(wgs);
    updateRun();
    show();
    raise();
}

void TFDiemSongTrung::NewDiemTrung()
{
    // Clears only when askSaveChanges agrees; otherwise the table stays.
    if (askSaveChanges())
        clearTable();
}

// The suffix alone chooses the reader: KML and KMZ, RPT and TPT, and anything else as the plain
// .sl text. Each branch fills the same grid, and the shared end records the file name.
bool TFDiemSongTrung::OpenTrfFile(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toUpper();
    datum::TGridTable t(grid());
    if (ext == QLatin1String("KML") || ext == QLatin1String("KMZ")) {
        setTitles(datum::kCaptionDrawing, datum::kCaptionWgs84);
        const int filled = LoadKMLDiemTrung(t, path);
        // Moves the angle format from its first entry only; another choice made by the user is
        // kept.
        if (filled > 0 && angleFormat_->currentIndex() == 0)
            angleFormat_->setCurrentIndex(1);
    } else {
        platform::DecodedText text;
        QString error;
        // Read before the grid is touched, so an unreadable file leaves the table as it was.
        if (!platform::readTextFile(path, &text, &error)) {
            platform::showError(QStringLiteral("BRELKO"), error);
            return false;
        }
        ClearGridErrorMarks(grid());
        if (ext == QLatin1String("RPT") || ext == QLatin1String("TPT")) {
            // RPT and TPT hold the same two systems in opposite order, so the headings are swapped
            // between them. In WGS-84 mode the headings set by ShowMode stay.
            if (mode_ != CommonPointMode::ToWgs84)
                ext == QLatin1String("RPT") ? setTitles(datum::kCaptionHN72, datum::kCaptionVN2000)
                                            : setTitles(datum::kCaptionVN2000, datum::kCaptionHN72);
            const size_t points = datum::CountRptPoints(text.text);
            // Two heading rows come on top of the points: 3 points need 5 rows.
            grid().setRowCount(int(points) + 2);
            datum::FillRptText(t, text.text, 0);
            // Two points give four equations, just enough for the four parameters of a plane
            // Helmert fit.
            if (points <= 2)
                setModel(FitModel::Helmert);
        } else {
            if (mode_ != CommonPointMode::ToWgs84)
                setTitles(datum::kCaptionPlane1, datum::kCaptionPlane2);
            const size_t points = datum::CountSlPoints(text.text);
            // Leaves room for typing: a count of 4 still gives 10 rows, a count of 12 gives 15.
            // The number added and the limit below differ from the RPT branch, so the two counts
            // cannot be exchanged.
            grid().setRowCount(std::max(10, int(points) + 3));
            datum::FillSlText(t, text.text, 10);
            if (points <= 1)
                setModel(FitModel::Helmert);
        }
    }
    // Giainghiem later names the report after this file.
    FileNameTrf = path;
    grid().setModified(false);
    updateRun();
    return true;
}

// The file is chosen and checked first and the question about unsaved changes comes last, so
// nobody gives up a table for a file that is then refused.
void TFDiemSongTrung::OpenTrf()
{
    const bool wgs = mode_ == CommonPointMode::ToWgs84;
    const QString filter =
        wgs ? QStringLiteral("Định dạng số liệu điểm song trùng (*.sl, *.kml, *.kmz)|*.sl; *.kml; *.kmz|Tất cả định dạng Tên điểm X1 Y1 X2 Y2(*.*)|*.*")
            : QStringLiteral("Định dạng số liệu điểm song trùng (*.sl, *.rpt, *.tpt)|*.sl;*.rpt;*.tpt |Tất cả định dạng Tên điểm X1 Y1 X2 Y2(*.*)|*.*");
    const QString path = chooseFile(datum_ui::kCommonPointOpenTitle, filter, QString(), false);
    if (path.isEmpty())
        return;
    // A file of no common points (empty, or of other lines) is refused before
    // the table is left: it would empty the table.
    const QString ext = QFileInfo(path).suffix().toUpper();
    // The text check does not apply to KML and KMZ, which have a reader of their own.
    if (ext != QLatin1String("KML") && ext != QLatin1String("KMZ") && !holdsCommonPoints(path, QStringLiteral("BRELKO")))
        return;
    keepScale_->setEnabled(model() == FitModel::Helmert);
    if (!askSaveChanges())
        return;
    OpenTrfFile(path);
}

bool TFDiemSongTrung::SaveDiemTrungTo(const QString& path)
{
    SaveGridToSl(path);
    grid().setModified(false);
    return true;
}

void TFDiemSongTrung::SaveDiemTrung() { saveTable(); }

void TFDiemSongTrung::SaveDiemTrungAs() { saveTableAs(); }

// Exchanges columns 2 and 3 and columns 5 and 6, the coordinate pairs of the two systems, in all
// rows below the headings. The names in columns 1 and 4 stay.
void TFDiemSongTrung::SwapXY()
{
    for (int r = 2; r < grid().rowCount(); ++r)
        for (int c : {2, 5}) {
            const QString x = grid().cell(c, r);
            grid().editCell(c, r, grid().cell(c + 1, r));
            grid().editCell(c + 1, r, x);
        }
}

// Exchanges column 2 with 5 and 3 with 6, so each pair moves across whole and keeps its inner
// order. The names and the headings are not moved.
void TFDiemSongTrung::SwapSystems()
{
    for (int r = 2; r < grid().rowCount(); ++r)
        for (int c : {2, 3}) {
            const QString a = grid().cell(c, r);
            grid().editCell(c, r, grid().cell(c + 3, r));
            grid().editCell(c + 3, r, a);
        }
}

// Leaves its result in fit_, which RunTC then applies. False means that there is no usable fit,
// and no report is written.
bool TFDiemSongTrung::Giainghiem()
{
    if (!fitTable(mode_, &stop_, true))
        return false;
    // The report beside the common-point file, else beside the drawing.
    TFrameDrawing* f = activeFrame() ? activeFrame()() : nullptr;
    QString drawing = f ? f->FileNameDWG : QString();
    // A drawing name without a folder gives the report no place, so it counts as none, as does
    // such a table file name below.
    if (!QFileInfo(drawing).isAbsolute())
        drawing.clear();
    QString name = datum::CommonPointReportName(QFileInfo(FileNameTrf).isAbsolute() ? FileNameTrf : QString(), drawing);
    // Emptied first, so that the report of an earlier run is not taken for this one. With no name
    // the fit still succeeds, just without a report.
    lastReport_.clear();
    if (!name.isEmpty())
        saveReport(datum::CommonPointReport(fit_, model()), name, QStringLiteral("  "));
    return true;
}

// Switches the button between start and stop. Each way out of RunTC after the start has to call it
// with false, or the next click would be taken as a stop request.
void TFDiemSongTrung::setRunning(bool on)
{
    running_ = on;
    buttonRun_->setText(on ? QStringLiteral("Dừng tính") : QStringLiteral("Tính chuyển"));
    buttonRun_->setToolTip(on ? QStringLiteral("Dừng tính chuyển...(F9)") : QStringLiteral("Tính chuyển bản vẽ...(F9)"));
    platform::setStatusText(3, on ? QStringLiteral("Đang chạy...ấn STOP để dừng") : QString());
    if (!on)
        platform::setProgress(0, 100);
    updateRun();
}

void TFDiemSongTrung::RunTC()
{
    // A second call arrives while the first is still working, from the button or F9. It only
    // leaves a request in stop_, which was passed to the fit and to ChangeTD, and returns.
    if (running_) {
        stop_.request();
        return;
    }
    TFrameDrawing* f = activeFrame() ? activeFrame()() : nullptr;
    if (!f || !f->document())
        return;
    // The name is set only when system 1 points were picked in a drawing; for typed or loaded
    // points it is empty and nothing is asked. Answering no ends the run before anything changes.
    if (!System1DrawingName.isEmpty() && System1DrawingName != f->FileNameDWG) {
        if (!platform::askYesNo(QStringLiteral("Thông báo"), QStringLiteral("Bản vẽ tính chuyển phải là bản vẽ có tọa độ Hệ 1. Tên tệp: ") +
                                                               System1DrawingName + QStringLiteral(" \" Mở tệp cần tính chuyển \"?")))
            return;
        if (QFileInfo(System1DrawingName).isFile())
            f->OpenFile(System1DrawingName);
    }
    // A request left from an earlier run would otherwise stop this one at once.
    stop_.reset();
    setRunning(true);
    try {
        if (!Giainghiem()) {
            setRunning(false);
            return;
        }
        // Taken from the frame only now, because OpenFile above may have put another drawing into
        // it.
        platform::cad::CadDocument& doc = *f->document();
        const FitModel m = model();
        drawtools::ChangeTD(doc, drawtools::fitTransform(fit_, m), &stop_, [](int p) { platform::setProgress(p, 100); });
        f->VecadUpdate();
        // The coordinates are no longer those of the source file, so frame and document both take
        // the new name, and the document is marked as having changes to save.
        f->FileNameDWG = drawtools::he2FileName(f->FileNameDWG);
        doc.setFileName(f->FileNameDWG);
        doc.setModified(true);
    } catch (...) {
        // Puts button and status back before the exception goes on to runGuarded; without this the
        // form would stay in its running state.
        setRunning(false);
        throw;
    }
    setRunning(false);
    // Points picked in the old drawing belong to its old name.
    System1DrawingName.clear();
    hide();
}

void TFDiemSongTrung::TitleBarRun()
{
    // The drawing is moved only between plane systems; with WGS-84 points the
    // item runs the KML export, and the import has nothing to run here.
    if (mode_ == CommonPointMode::Plane)
        RunTC();
    else if (mode_ == CommonPointMode::ToWgs84)
        TFCADtoKML::instance().RunTC();
}

namespace {

// Starts the pick of `mode` on the drawing in front, after the warning when
// the other system's points came from this same drawing.
void startPick(TFrameDrawing* f, QString& mine, const QString& other, int& count, int mode, const QString& warning)
{
    // mine and count refer to members of the form: the drawing the points come from and the number
    // picked so far, which starts again at 0.
    mine = f->FileNameDWG;
    count = 0;
    if (!other.isEmpty() && mine == other) {
        platform::showMessage(QStringLiteral("Cảnh báo"), warning);
        // The user can open another drawing here, so the name is read again afterwards. The check
        // is skipped while the other system has no drawing.
        f->OpenCAD1();
        mine = f->FileNameDWG;
    }
    drawing::toolProtocol().startTool(*f, mode);
}

} // namespace

void TFDiemSongTrung::BtnLaydiemHe1Click()
{
    TFrameDrawing* f = activeFrame() ? activeFrame()() : nullptr;
    if (!f)
        return;
    // Clicks of tool 7000 reach GetHe1 through the handler set in AddCommonPointCommands; 7001
    // does the same for GetHe2.
    startPick(f, System1DrawingName, System2DrawingName, PickCountHe1, 7000,
              QStringLiteral("Bản vẽ đang mở lấy điểm song trùng Hệ 1, trùng với bản vẽ lấy điểm song trùng Hệ 2"));
}

void TFDiemSongTrung::BtnLaydiemHe2Click()
{
    if (mode_ == CommonPointMode::ToWgs84) {
        lookAt();
        return;
    }
    TFrameDrawing* f = activeFrame() ? activeFrame()() : nullptr;
    if (!f)
        return;
    startPick(f, System2DrawingName, System1DrawingName, PickCountHe2, 7001,
              QStringLiteral("Bản vẽ đang mở lấy điểm song trùng Hệ 2, trùng với bản vẽ lấy điểm song trùng Hệ 1"));
}

// Writes a small KML that points the map at the chosen province and hands it to the desktop's
// program for such files. The same file is replaced at each use, so they do not pile up.
void TFDiemSongTrung::lookAt()
{
    const QString text = datum::provinceLookAtText(province_->currentIndex());
    const QStringList parts = text.split(u',');
    // A folder of the program's own: nothing of the user's is written over.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/brelko-lookat");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/doc.kml");
    QString error;
    // value() gives an empty string for a part that is not there, so text without a comma causes
    // no bad index.
    if (!platform::writeFileAtomically(path, datum::GoogleEarthLookAtKml(parts.value(0).trimmed(), parts.value(1).trimmed()), &error)) {
        platform::showError(QStringLiteral("BRELKO"), error);
        return;
    }
    platform::openWithDesktop(path);
}

// Moves on from the current cell in the order of typing. With name columns 1 and 4, column 1
// copies its name to 4 and goes to 2; 2 goes to 3; 3 goes down one row in the same column; 4 and
// beyond go right, then to column 1 of the next row. A coordinate that is empty or no number shows
// an error and keeps the cell. Without two name columns far enough apart it does nothing.
void TFDiemSongTrung::NextCell()
{
    const auto [n1, n2] = datum::FineColName(datum::TGridTable(grid()).header());
    if (!n1 || n2 <= 3)
        return;
    const int c = grid().col(), r = grid().row();
    // Adds a row only when the cursor is in the last one. From row 9 the table grows to 11 rows,
    // and the new row 10 is numbered 9, in line with 1 in row 2.
    auto appendRowIfLast = [&] {
        if (r == grid().rowCount() - 1) {
            grid().setRowCount(r + 2);
            grid().setCell(0, r + 1, QString::number(r));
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
        grid().editCell(n2, r, grid().cell(n1, r));
        grid_->setCurrentCell(c + 1, r);
    } else if (c > n1 && c < n2) {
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
        if (c == n1 + 1) {
            grid_->setCurrentCell(c + 1, r);
        } else {
            appendRowIfLast();
            grid_->setCurrentCell(c, r + 1);
        }
    }
}

namespace {

// From the drawing page's ribbon the window opens over the drawing, below the
// ribbon and its page tabs, which stay in reach; inside the screen.
void placeBelowRibbon(QWidget& form)
{
    // Without a parent window or the ribbon, or with a ribbon page other than index 2 in front,
    // the form stays where it is.
    QWidget* main = form.parentWidget() ? form.parentWidget()->window() : nullptr;
    const auto* ribbon = main ? main->findChild<QTabWidget*>(QStringLiteral("sPageControl1")) : nullptr;
    if (!ribbon || ribbon->currentIndex() != 2)
        return;
    const QRect frame = main->frameGeometry();
    form.move(frame.left() + 29, frame.top() + ribbon->height() + 62);
    if (const QScreen* screen = main->screen())
        platform::fitWindowInto(&form, screen->availableGeometry());
}

} // namespace

void AddCommonPointCommands(std::map<QString, std::function<void()>>& commands)
{
    // Clicks count only while the form is visible, so a tool left active after it was hidden adds
    // no points. The drawing's y goes first, as X in surveying points north.
    drawing::toolProtocol().setClick(7000, [](drawing::ToolContext& c) {
        auto& form = TFDiemSongTrung::instance();
        if (form.isVisible())
            form.GetHe1(c.p.y, c.p.x);
    });
    drawing::toolProtocol().setClick(7001, [](drawing::ToolContext& c) {
        auto& form = TFDiemSongTrung::instance();
        if (form.isVisible())
            form.GetHe2(c.p.y, c.p.x);
    });
    commands[QStringLiteral("CBV4")] = [] {
        TFDiemSongTrung& form = TFDiemSongTrung::instance();
        // Placed before ShowMode, which shows the form, so it does not appear in one spot and then
        // jump.
        placeBelowRibbon(form);
        form.ShowMode(CommonPointMode::Plane);
    };
    AddKmlCommands(commands);
    // F9 runs the shown window's run.
    shell::registerRunKeyWindow(
        QStringLiteral("FDiemSongTrung"),
        [] { auto& f = TFDiemSongTrung::instance(); return f.isVisible() && f.runEnabled() && f.mode() == CommonPointMode::Plane; },
        [] { platform::runGuarded(QStringLiteral("BRELKO"), [] { TFDiemSongTrung::instance().RunTC(); }); });
    // The first function tells whether the window can run now, the second starts it. The entry
    // above also asks for plane mode, as in WGS-84 mode its run button is hidden and this KML form
    // does the work.
    shell::registerRunKeyWindow(
        QStringLiteral("FCADtoKML"), [] { auto& f = TFCADtoKML::instance(); return f.isVisible() && f.runEnabled(); },
        [] { platform::runGuarded(QStringLiteral("BRELKO"), [] { TFCADtoKML::instance().RunTC(); }); });
}

} // namespace drawtools_ui
