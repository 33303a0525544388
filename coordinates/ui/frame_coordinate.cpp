/*
 * Drives the coordinate page: kind_ names the current project kind and so decides which grids,
 * file name, reader, writer and computation are used. Opening a project generally sets the kind,
 * offers to save that kind's changes, empties its grids, fills them through coordinateFiles(),
 * then calls SolieuShow and clears the modified flags. Run checks the grids, has a project without
 * a folder saved first, and ends in the result grid, a report or a plugged-in route run; Raidiem
 * plots the result grid into the drawing. Polar and traverse projects share GridKhac and
 * FileNameK, and the two stake kinds share the stake grids and FileNameTDTN, so changing one
 * replaces the other. Readers and cell checks reach back to the page through hooks that the
 * constructor installs and the destructor takes away.
 */
#include "coordinates/ui/frame_coordinate.h"

#include "coordinates/detail_points.h"
#include "coordinates/entry_checks.h"
#include "coordinates/file_table.h"
#include "coordinates/plotting.h"
#include "coordinates/point_lists.h"
#include "coordinates/project_files.h"
#include "coordinates/section_files.h"
#include "coordinates/stake_list.h"
#include "coordinates/workbooks.h"
#include "coordinates/traverse.h"
#include "coordinates/ui/form_kbsld_mia.h"

#include "common/a_string_list.h"
#include "common/grid_cells.h"
#include "common/names.h"
#include "drawing/ui/frame_drawing.h"
#include "network/plane_engine/shared_adjustment_data.h"
#include "platform/core/app_paths.h"
#include "platform/core/dialog_start.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/core/progress.h"
#include "platform/grid/ui/grid_view.h"
#include "shell/editor/frame_editors.h"
#include "shell/services/page_frames.h"
#include "shell/services/result_tabs.h"
#include "shell/services/tab_creators.h"

#include "ui_frame_coordinate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

using namespace coordinates;
using platform::GridModel;
using platform::GridView;

namespace {

const QString kCaption = QStringLiteral("TÍNH TỌA ĐỘ");
// Differs on purpose from the report tab's "Kết quả": showPage and SolieuShow compare whole
// captions, so the result grid's tab is not taken for the report.
const QString kResultTab = QStringLiteral("Kết quả tọa độ");

// Returns the chosen path with the 1-based number of the filter in use. A cancelled dialog gives a
// default choice, which callers recognise by its empty path.
CoordinateFileChoice runFileDialog(const CoordinateFileRequest& r, bool save)
{
    QFileDialog d(QApplication::activeWindow(), r.title);
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setOption(QFileDialog::DontUseNativeDialog);
    // The filter text is the ";;" list that filterList builds. r.filterIndex counts from 1, so an
    // index outside the list leaves the dialog's first filter selected.
    const QStringList filters = r.filter.split(QStringLiteral(";;"));
    d.setNameFilters(filters);
    if (r.filterIndex >= 1 && r.filterIndex <= filters.size())
        d.selectNameFilter(filters[r.filterIndex - 1]);
    // The dialog wants the bare suffix: "*.tdd" becomes "tdd".
    d.setDefaultSuffix(QString(r.defaultExt).remove(QStringLiteral("*.")));
    // the proposed file's folder, else the last one chosen; never the program's by chance
    const QString start = platform::dialogStartPath(r.fileName);
    // With a proposed name, start ends in that file, so its folder is taken; without one, start is
    // used as the folder itself.
    d.setDirectory(r.fileName.isEmpty() ? start : QFileInfo(start).absolutePath());
    if (!r.fileName.isEmpty())
        d.selectFile(start);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    // The dialog hands back its filters with their blanks simplified: compare
    // them so, or a chosen filter would be none of ours.
    const QString chosen = d.selectedNameFilter().simplified();
    // 0 stands for "none of our filters"; the loop stops at the first match. Open treats 0 as a
    // wish to go by the extension alone.
    int index = 0;
    for (int i = 0; i < filters.size() && index == 0; ++i)
        if (filters[i].simplified() == chosen)
            index = i + 1;
    // Reached only for an accepted dialog, so a cancel does not move the folder the next dialog
    // starts in.
    platform::rememberDialogChoice(d.selectedFiles().front());
    return {d.selectedFiles().front(), index};
}

// Filter texts "description|pattern" as the file dialog takes them.
QString filterList(const QStringList& pairs)
{
    // The list alternates description and pattern; a last entry without a partner is dropped.
    // Semicolons become blanks, so "*.tdd; *.con" ends up as "(*.tdd *.con)" behind its
    // description.
    QStringList out;
    for (int i = 0; i + 1 < pairs.size(); i += 2)
        out << (pairs[i].simplified() + QStringLiteral(" (") + QString(pairs[i + 1]).replace(u';', u' ').simplified() + u')');
    return out.join(QStringLiteral(";;"));
}

// The total-station field files, by extension (a ".txt" may be one too: the
// Topcon reader tells by its content).
bool isFieldFileExt(const QString& E)
{
    // Compares exactly: E must be upper case and carry its dot, as upperExt returns it.
    return QStringList{".SDR", ".RAW", ".GSI", ".IDX", ".TOP", ".GT6"}.contains(E);
}

QString upperExt(const QString& path) { return PathExt(path).toUpper(); }

int radioCount(ProjectKind) { return 0; }

} // namespace

// Null when no coordinate page is set or the frame is of another class, so callers test the
// result, as the cell mark hook does.
TFrameCoordinate* CoordinateFrame() { return qobject_cast<TFrameCoordinate*>(FrameCoordinate); }

// The order matters: the designed widgets are looked up first, then tabs, form and grids are made,
// then the hooks and signals are connected, and the first project comes last because resetting it
// uses all of them.
TFrameCoordinate::TFrameCoordinate(QWidget* parent)
    : TWorkFrame(QStringLiteral("FrameCoordinate"), defaultDocumentName(ProjectKind::StaffPoints), parent),
      ui_(new Ui::TFrameCoordinate)
{
    (void)radioCount;
    auto* body = new QWidget(this);
    ui_->setupUi(body);
    // The base class has already placed the tab widget in its own layout. It is taken out and put
    // into the designed PageHost, so that the side bar can stand beside it.
    layout()->removeWidget(tabs());
    ui_->PageHost->layout()->addWidget(tabs());
    layout()->addWidget(body);
    tabs()->setObjectName(QStringLiteral("sPageControl1"));

    // The number at the end of the object name becomes the array index, and that index is the
    // value stored and passed on for the choice (see checkedIndex and setChecked).
    for (int i = 0; i < 4; ++i) {
        RadioGroup17[i] = body->findChild<QRadioButton*>(QStringLiteral("RadioGroup17_%1").arg(i));
        RGNhapgoc[i] = body->findChild<QRadioButton*>(QStringLiteral("RGNhapgoc_%1").arg(i));
    }
    for (int i = 0; i < 2; ++i) {
        RadioGroup22[i] = body->findChild<QRadioButton*>(QStringLiteral("RadioGroup22_%1").arg(i));
        RGBddung[i] = body->findChild<QRadioButton*>(QStringLiteral("RGBddung_%1").arg(i));
    }
    Edit6 = ui_->Edit6, Edit12 = ui_->Edit12;
    ComboBox1 = ui_->ComboBox1, ComboBox2 = ui_->ComboBox2, ComboBox3 = ui_->ComboBox3, ComboBox4 = ui_->ComboBox4;
    sCheckBox1 = ui_->sCheckBox1, sCheckBox2 = ui_->sCheckBox2, sCheckBox3 = ui_->sCheckBox3, CheckBoxNoiTM = ui_->CheckBoxNoiTM;
    BtTinhTD = ui_->BtTinhTD, BtRaidiem = ui_->BtRaidiem;
    Memo1 = ui_->Memo1, sButton1 = ui_->sButton1, sButton2 = ui_->sButton2;
    ui_->DateTimePicker2->setDate(QDate::currentDate());
    SupportFolder = platform::programPath(QStringLiteral("Support"));
    // On a small screen the side bar scrolls rather than squeezing its boxes.
    auto* sideScroll = new QScrollArea(body);
    sideScroll->setObjectName(QStringLiteral("SideBarScroll"));
    sideScroll->setFrameShape(QFrame::NoFrame);
    sideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideScroll->setWidgetResizable(true);
    // With the horizontal bar switched off, anything wider than the area would be cut, so 16
    // pixels are kept beyond the side bar's own maximum width for the vertical bar.
    sideScroll->setFixedWidth(ui_->SideBar->maximumWidth() + 16);
    // The scroll area takes the side bar's place while the side bar is still in the layout.
    // Calling setWidget first would reparent it out of the layout, and replaceWidget would find
    // nothing to replace.
    body->layout()->replaceWidget(ui_->SideBar, sideScroll);
    sideScroll->setWidget(ui_->SideBar);

    // Pages: the layout menu tab, the data page, the result coordinates; the
    // report ("Kết quả") and the drawing ("Bản vẽ") come when first used.
    layoutTab_ = new QWidget;
    // The layout tab must stay at index 0 and the data page at index 1: much of this class uses
    // these numbers directly. Tabs created later have to come after them.
    tabs()->addTab(layoutTab_, designedLayoutCaption());
    ui_->sTabSheet3->setParent(nullptr);
    tabs()->addTab(ui_->sTabSheet3, kindCaption(ProjectKind::StaffPoints));
    resultTab_ = new QWidget;
    new QVBoxLayout(resultTab_);
    resultTab_->layout()->setContentsMargins(0, 25, 0, 0);
    tabs()->addTab(resultTab_, kResultTab);
    tabs()->setCurrentIndex(1);

    // The form edits columns_ directly and has the page as its parent. Its two callbacks carry the
    // accepted layout description and the heights mode back to the page.
    form_ = new TFormKBSLDMia(columns_, this);
    form_->accepted = [this](const QString& description) {
        setLayoutCaption(description);
        SetTitleTDDM();
    };
    // The mode indexes the two height buttons, so it has to be 0 or 1. setChecked does not emit
    // clicked, so this does not run SetTitleKhac.
    form_->modeChanged = [this](int mode) {
        if (RadioGroup22[mode])
            RadioGroup22[mode]->setChecked(true);
    };

    // Grids come before the menu and the signals, because views_ is filled here and the title
    // methods and SolieuShow look their views up in it.
    buildGrids();
    buildLayoutMenu();
    // openDialog and saveAsGroup ask through these two members and never call runFileDialog
    // themselves, so another function assigned here answers their file questions.
    chooseOpenFile = [](const CoordinateFileRequest& r) { return runFileDialog(r, false); };
    chooseSaveFile = [](const CoordinateFileRequest& r) { return runFileDialog(r, true); };
    // Captures no page pointer: the page is looked up at each call and nothing happens when there
    // is none. The data tab is brought forward first, so that the marked cell is visible when its
    // grid takes the focus.
    SetCellMarkHook([](GridModel& grid, int col, int row) {
        if (TFrameCoordinate* f = CoordinateFrame()) {
            f->tabs()->setCurrentIndex(1);
            if (GridView* v = f->view(grid)) {
                v->setFocus();
                v->setCurrentCell(col, row);
            }
        }
    });
    connectControls();
    installFileFormats();

    // As the main window starts the page: staff points, the default layout.
    NewMia();
    Gridtridotd.setCell(1, 1, QStringLiteral("*"));
    SetTitleTDDM();
    SetTitleKhac();
    SetTitleLTDB();
    FillRowNumbers(Gridtoadod);
    hideStrip();
    // Cleared after the fills above, so that a page nobody has typed into does not ask to be
    // saved.
    SetKindModified(false);
    SolieuShow();
}

TFrameCoordinate::~TFrameCoordinate()
{
    // The hooks and file wrappers set up by the constructor must not be called once the page is
    // gone. InstallProjectFiles runs again here because installFileFormats had wrapped its readers
    // and writers in lambdas that hold this.
    SetCellMarkHook({});
    coordinates::resetCoordinatePage();
    coordinates::InstallProjectFiles();
}

// The project files' readers and writers, and what they set or ask of the
// page besides its grids: the layout caption, the radio groups, the layout
// form, the known-point dialog, the apex project's header fields.
void TFrameCoordinate::installFileFormats()
{
    // Has to run before the wrapping below: the wrappers copy the functions found in
    // coordinateFiles() at that moment. Run afterwards, it would replace the wrappers.
    coordinates::InstallProjectFiles();
    coordinates::CoordinatePageHooks& h = coordinates::coordinatePage();
    h.caption = [this] { return layoutCaption(); };
    h.setCaption = [this](const QString& c) { setLayoutCaption(c); };
    // These three setters go through setChecked, so a value outside the button group leaves the
    // present choice standing.
    h.setHeightsMode = [this](int v) { setChecked(RadioGroup22, 2, v); };
    h.setAngleFormat = [this](int v) { setChecked(RGNhapgoc, 4, v); };
    h.setVerticalCircle = [this](int v) { setChecked(RGBddung, 2, v); };
    h.columns = [this]() -> ObservationColumns& { return columns_; };
    // Does two things for the reader: fills the roles it passed in, and sets the page's kind,
    // caption and radio buttons from the same settings file.
    h.loadSideRoles = [this](const QString& ini, ColumnRoles& roles) { return LoadIniF(ini, roles); };
    // The filter arrives as "description|pattern" and is split into the alternating list that
    // openDialog expects; a cancelled dialog returns an empty path.
    h.chooseKnownPointFile = [this](const QString& title, const QString& ext, const QString& filter) {
        return openDialog(title, ext, filter.split(QLatin1Char('|'))).path;
    };
    h.showLayoutForm = [this] { form_->FormShow(window()->mapToGlobal(QPoint(10, 160))); };
    h.setFileName = [this](const QString& f) { FileName = f; };
    CoordinateFiles& f = coordinateFiles();
    // The WorkbookPage is built anew for each call, from pointers to this page's grids and names.
    // stakeRowShown follows because a workbook may have refilled the stake grids, and the
    // cross-section box's title would otherwise name the earlier stake.
    f.LoadFileXLS = [this](const QString& p) {
        coordinates::WorkbookPage w = workbookPage();
        coordinates::LoadFileXLS(w, p);
        stakeRowShown();
        return true;
    };
    f.SaveFileXLS = [this](const QString& p) {
        coordinates::WorkbookPage w = workbookPage();
        coordinates::SaveFileXLS(w, p);
    };
    // The installed reader is copied before it is replaced. Calling f.LoadFileTDTN inside the
    // lambda instead would call the wrapper itself without end.
    const auto loadStakes = f.LoadFileTDTN;
    f.LoadFileTDTN = [this, loadStakes](coordinates::TStakeGrids& s, const QString& p) {
        const bool ok = loadStakes(s, p);
        stakeRowShown();
        return ok;
    };
    const auto load = f.LoadFiletoadodinh;
    f.LoadFiletoadodinh = [this, load](GridModel& a, GridModel& sp, const QString& p) {
        const bool ok = load(a, sp, p);
        // apexHeader() is shared state that travels beside the grids, so it is read only after the
        // load has run. The edit fields are filled even when the load reports false.
        const coordinates::ApexHeader& head = coordinates::apexHeader();
        ui_->Edit47->setText(head.name);
        ui_->Edit48->setText(head.startChainage);
        ui_->Edit49->setText(head.interval);
        // 0 selects the X and Y columns and 1 the third button; any other value keeps the present
        // choice.
        if (head.specialChoice == 0)
            ui_->AdvOfficeRadioButton2->setChecked(true);
        else if (head.specialChoice == 1)
            ui_->AdvOfficeRadioButton3->setChecked(true);
        // Called by hand because setChecked emits no clicked signal, and the column count of
        // GridLTDB depends on the button just set.
        SetTitleLTDB();
        return ok;
    };
    const auto save = f.SaveFiletoadodinh;
    f.SaveFiletoadodinh = [this, save](GridModel& a, GridModel& sp, const QString& p) {
        // The header does not pass through the writer's arguments, so the edit fields are copied
        // into the shared header before the writer is called.
        coordinates::apexHeader() = {ui_->Edit47->text(), ui_->Edit48->text(), ui_->Edit49->text()};
        save(a, sp, p);
    };
}

GridView* TFrameCoordinate::view(const GridModel& grid) const
{
    // Models are compared by address: they are members of the page, and each was registered by
    // make in buildGrids. A grid without a view gives null.
    for (const auto& [m, v] : views_)
        if (m == &grid)
            return v;
    return nullptr;
}


void TFrameCoordinate::buildGrids()
{
    // Makes the view of one model, places it in its host and registers the pair in views_. The
    // reference to the model is kept by the click handler, so only models that live as long as the
    // page may be passed.
    const auto make = [this](GridModel& model, const char* name, QWidget* host) {
        auto* v = new GridView(&model, host);
        v->setObjectName(QString::fromLatin1(name));
        v->setDefaultColumnWidth(90);
        v->setColumnWidth(0, 45);
        v->installEventFilter(this);
        // While a cell is being edited, its editor widget receives the keys instead of the view.
        // Each editor therefore gets the event filter too, or Enter in an open editor would miss
        // gridEnter.
        connect(v, &GridView::editorOpened, this, [this, v] {
            if (QWidget* e = v->cellEditor())
                e->installEventFilter(this);
        });
        // The headings of these two grids depend on more than the layout, so a click writes them
        // again. In a traverse, for instance, the current row decides between coordinates and
        // measurements.
        connect(v, &GridView::clicked, this, [this, &model] {
            if (&model == &Gridtridotd && kind_ == ProjectKind::StaffPoints) {
                EntryContext x;
                x.layoutCaption = layoutCaption();
                x.columns = &columns_;
                SetObservationHeaders(Gridtridotd, x);
            }
            if (&model == &GridKhac && kind_ == ProjectKind::Traverse)
                SetTitleKhac();
        });
        host->layout()->addWidget(v);
        views_.push_back({&model, v});
        return v;
    };
    // Writes row 0 only, and stops at the shorter of the list and the grid.
    const auto headers = [](GridModel& g, const QStringList& h) {
        for (int c = 0; c < h.size() && c < g.columnCount(); ++c)
            g.setCell(c, 0, h[c]);
    };
    headers(Gridtoadogoc2, {"STT", "Tên điểm gốc ", "X(m) - Bắc", "Y(m) - Đông", "H(m) - Độ cao", "Chú ý"});
    headers(Gridtridotd, {"STT", "Điểm đặt máy", "Điểm định hướng", "Cao máy", "Góc bằng", "Góc đứng", "Mã điểm", "X(m)", "Y(m)", "H(m)", "Chú ý"});
    headers(Gridtoadod, {" STT", "Tên đỉnh", "Tọa độ X(m)", "Tọa độ Y(m)", "Bán kính R(m)", "Đoạn nối L(m)"});
    SetSectionStakeColumns(GridTracdoc);
    headers(TNTGrid, {"TT", "K/cách", "Độ cao", "Mô tả"});
    headers(TNPGrid, {"TT", "K/cách", "Độ cao", "Mô tả"});
    SetResultGridLayout(Gridtoado);
    make(Gridtoadogoc2, "Gridtoadogoc2", ui_->HostGridtoadogoc2)->setColumnWidth(1, 95);
    make(Gridtridotd, "Gridtridotd", ui_->HostGridtridotd)->setColumnWidth(1, 95);
    make(Gridtoadod, "Gridtoadod", ui_->HostGridtoadod);
    make(GridLTDB, "GridLTDB", ui_->HostGridLTDB);
    make(GridKhac, "GridKhac", ui_->HostGridKhac);
    make(GridTracdoc, "GridTracdoc", ui_->HostGridTracdoc);
    make(TNTGrid, "TNTGrid", ui_->HostTNTGrid);
    make(TNPGrid, "TNPGrid", ui_->HostTNPGrid);
    GridView* result = make(Gridtoado, "Gridtoado", resultTab_);
    result->setColumnWidth(1, 110);
    // These three columns keep this width: fitResultColumns measures only columns 1 to 5.
    for (int c = 6; c <= 8; ++c)
        result->setColumnWidth(c, 105);
    ui_->SplitterTDDM->setStretchFactor(0, 1);
    ui_->SplitterTDDM->setStretchFactor(1, 3);
    // Looks up the three stake views, so it has to follow the make calls. The empty stake project
    // comes after it, with the signals already connected.
    connectStakeGrids();
    stakes.NewTDO();
}

void TFrameCoordinate::buildLayoutMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const std::pair<const char*, ObservationLayout> items[] = {
        {"ItemDH7", ObservationLayout::DH7}, {"ItemDH1", ObservationLayout::DH1}, {"ItemDH2", ObservationLayout::DH2},
        {"ItemDH3", ObservationLayout::DH3}, {"ItemDH4", ObservationLayout::DH4}, {"ItemDH5", ObservationLayout::DH5},
        {"ItemDH6", ObservationLayout::DH6}};
    for (const auto& [name, layout] : items) {
        // The menu shows the caption trimmed, but the untrimmed text is what goes into the tab.
        // ViewItem compares against the untrimmed caption, so a trimmed one could match no layout
        // there.
        QAction* a = PopupMenu1->addAction(coordinates::layoutCaption(layout).trimmed());
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, layout = layout] {
            // DH6 has no fixed columns in ViewItem. The form is shown instead, and its accepted
            // callback sets the caption later; closing the form without accepting changes nothing
            // here.
            if (layout == ObservationLayout::DH6) {
                QWidget* top = window();
                form_->FormShow(top->mapToGlobal(QPoint(10, 160)));
                return;
            }
            setLayoutCaption(coordinates::layoutCaption(layout));
            ViewItem();
        });
    }
    // The layout tab serves as a menu button. The menu opens under it only for staff points, the
    // kind whose columns depend on a layout.
    connect(tabs()->tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
        if (index != 0 || kind_ != ProjectKind::StaffPoints)
            return;
        PopupMenu1->popup(tabs()->tabBar()->mapToGlobal(tabs()->tabBar()->tabRect(0).bottomLeft()));
    });
    // Tab 0 never stays in front: the handler goes straight back to lastPage_. That call re-enters
    // the handler with the real page, and since lastPage_ is stored only after the test for 0, the
    // bounce ends there.
    connect(tabs(), &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0) {
            tabs()->setCurrentIndex(lastPage_);
            return;
        }
        lastPage_ = page;
        showPage(page);
        // Back on the data page: the current kind with its file in the title,
        // whatever a report or result named meanwhile.
        if (page == 1)
            SolieuShow();
    });
}

void TFrameCoordinate::connectControls()
{
    // Run and Raidiem report trouble by throwing, and a Cancel leaves them the same way. An
    // exception must not travel through Qt's signal delivery, so runGuarded stands in between.
    connect(BtTinhTD, &QPushButton::clicked, this, [this] { platform::runGuarded(QStringLiteral("BRELKO"), [this] { Run(); }); });
    connect(BtRaidiem, &QPushButton::clicked, this, [this] { platform::runGuarded(QStringLiteral("BRELKO"), [this] { Raidiem(); }); });
    connect(sButton1, &QToolButton::clicked, this, [this] { hideStrip(); });
    // The path may outlive its file, so the button does nothing once the report is gone.
    connect(sButton2, &QToolButton::clicked, this, [this] {
        if (QFileInfo::exists(CurrentReportPath))
            showReport(CurrentReportPath);
    });
    // clicked fires for the user's own choice only. Code that sets these buttons through
    // setChecked has to refresh the titles itself.
    for (int i = 0; i < 2; ++i)
        connect(RadioGroup22[i], &QRadioButton::clicked, this, [this] { SetTitleKhac(); });
    for (QRadioButton* b : {ui_->AdvOfficeRadioButton1, ui_->AdvOfficeRadioButton2, ui_->AdvOfficeRadioButton3})
        connect(b, &QRadioButton::clicked, this, [this] { SetTitleLTDB(); });
}

// Gives the position of the checked button, or -1 when none is checked; null entries are passed
// over.
int TFrameCoordinate::checkedIndex(QRadioButton* const* buttons, int count)
{
    for (int i = 0; i < count; ++i)
        if (buttons[i] && buttons[i]->isChecked())
            return i;
    return -1;
}

// The counterpart of checkedIndex: a stored -1, or any other index outside the group, changes
// nothing, so settings saved with no choice can be read back.
void TFrameCoordinate::setChecked(QRadioButton* const* buttons, int count, int index)
{
    if (index >= 0 && index < count && buttons[index])
        buttons[index]->setChecked(true);
}

// ---- Kind, layout, names

void TFrameCoordinate::setKind(ProjectKind kind)
{
    // Changes the kind and its caption only. Grids, boxes and the file name in the title follow
    // when SolieuShow runs, so callers finish with that.
    kind_ = kind;
    // stakes.kind follows only the two stake kinds, so it keeps the last of them while the page
    // shows something else.
    if (kind == ProjectKind::SectionStakes || kind == ProjectKind::TwoSideStakes)
        stakes.kind = kind;
    if (kindCaptionChanged)
        kindCaptionChanged(kindCaption(kind));
}

// The text of tab 0 is the only place where the page keeps the current layout; ViewItem, the side
// settings and the save filter all read it back from there.
QString TFrameCoordinate::layoutCaption() const { return tabs()->tabText(0); }

void TFrameCoordinate::setLayoutCaption(const QString& caption) { tabs()->setTabText(0, caption); }

// Returns a reference so that saveAsGroup can assign the new name through it. Polar and traverse
// get the same variable, and so do both stake kinds.
QString& TFrameCoordinate::documentName(ProjectKind kind)
{
    switch (kind) {
    case ProjectKind::StaffPoints: return FileName;
    case ProjectKind::Apexes: return FileNameTDD;
    case ProjectKind::Polar:
    case ProjectKind::Traverse: return FileNameK;
    default: return FileNameTDTN;
    }
}

void TFrameCoordinate::writeTitle(const QString& path)
{
    // MainFileName is whatever the title shows, which may be a report. It is kept apart from the
    // per-kind names that saving uses.
    MainFileName = path;
    showCurrentFileName(path);
}

void TFrameCoordinate::nameDocument(const QString& path) { writeTitle(path); }

void TFrameCoordinate::hideStrip()
{
    Memo1->hide();
    sButton1->hide();
    sButton2->hide();
}

void TFrameCoordinate::showStrip(const QString& text)
{
    Memo1->setPlainText(text);
    Memo1->show();
    sButton1->show();
    sButton2->show();
}

// ---- New projects

void TFrameCoordinate::resetStaffGrids()
{
    // Row 0 holds the headings and column 0 the row numbers, so both loops start at 1. Colours are
    // reset along with the text, because station rows and rows with bad angles are painted.
    for (GridModel* g : {&Gridtoadogoc2, &Gridtridotd})
        for (int r = 1; r < g->rowCount(); ++r)
            for (int c = 1; c < g->columnCount(); ++c) {
                g->setCell(c, r, QString());
                g->setCellColor(c, r, platform::kGridWindow);
                g->setFontColor(c, r, platform::kGridWindowText);
            }
    // The first observation row starts as a station row: it gets the "*" mark and, below, the
    // station colours.
    Gridtridotd.setCell(1, 1, QStringLiteral("*"));
    // With heights, columns 0 to 6 are painted, without them 0 to 4, which is the row number plus
    // the six or four observation columns of the layout.
    const int last = RadioGroup22[1]->isChecked() ? 6 : 4;
    for (int c = 0; c <= last; ++c) {
        Gridtridotd.setCellColor(c, 1, kStationBackground);
        Gridtridotd.setFontColor(c, 1, kStationText);
    }
    // Last of all, so that the writes above do not count as the user's changes. The cursor then
    // starts beside the mark already set in column 1.
    Gridtoadogoc2.setModified(false);
    Gridtridotd.setModified(false);
    Gridtridotd.setCurrentCell(2, 1);
}

void TFrameCoordinate::newOf(ProjectKind kind, bool ask)
{
    // The kind changes first because CheckFileSave asks about kind_. A Cancel there leaves before
    // anything below is emptied. Callers that have already asked pass false, so the question does
    // not appear twice.
    if (kind_ != kind)
        setKind(kind);
    // Every new project asks before unsaved data of its kind goes.
    if (ask)
        CheckFileSave();
    // Empties the cells but keeps headings and row numbers, then takes back the modified mark.
    const auto empty = [](GridModel& g) {
        for (int r = 1; r < g.rowCount(); ++r)
            for (int c = 1; c < g.columnCount(); ++c)
                g.setCell(c, r, QString());
        g.setModified(false);
    };
    switch (kind) {
    case ProjectKind::StaffPoints:
        resetStaffGrids();
        FileName = defaultDocumentName(kind);
        hideStrip();
        break;
    case ProjectKind::Apexes:
        empty(Gridtoadod);
        empty(GridLTDB);
        FileNameTDD = defaultDocumentName(kind);
        break;
    case ProjectKind::Polar:
    case ProjectKind::Traverse:
        FileNameK = defaultDocumentName(kind);
        empty(GridKhac);
        break;
    case ProjectKind::SectionStakes:
    case ProjectKind::TwoSideStakes:
        stakes.kind = kind;
        // The columns are laid out before NewTDO starts the empty stake project in them.
        if (kind == ProjectKind::TwoSideStakes)
            SetTwoSideStakeColumns(GridTracdoc);
        else
            SetSectionStakeColumns(GridTracdoc);
        stakes.NewTDO();
        stakeRowShown();
        FileNameTDTN = defaultDocumentName(kind);
        // Modified is the page's own flag for stake data, raised by the edit signals of the stake
        // grids; it is separate from the grids' flags.
        Modified = false;
        break;
    }
    nameDocument(documentName(kind));
}

void TFrameCoordinate::New()
{
    // Asks here and passes false on, so the user sees one question. Open relies on this after
    // setKind: the question then concerns the kind about to be replaced.
    CheckFileSave();
    newOf(kind_, false);
    SolieuShow();
}

// Each new project asks about its own kind's unsaved data first.
void TFrameCoordinate::NewMia() { newOf(ProjectKind::StaffPoints, true); }
void TFrameCoordinate::NewTDD() { newOf(ProjectKind::Apexes, true); }
void TFrameCoordinate::NewTDCUC() { newOf(ProjectKind::Polar, true); }
void TFrameCoordinate::NewCTD() { newOf(ProjectKind::Traverse, true); }
void TFrameCoordinate::NewTDTN() { newOf(ProjectKind::SectionStakes, true); }
void TFrameCoordinate::NewTD2BEN() { newOf(ProjectKind::TwoSideStakes, true); }

void TFrameCoordinate::chooseKind(ProjectKind kind)
{
    setKind(kind);
    // Plotting needs a result grid, so it is switched off with the change of kind. loadResultGrid
    // and ShowResultGrid switch it on again.
    BtRaidiem->setEnabled(false);
    if (plotEnabled)
        plotEnabled(false);
    // The kind chosen is shown: its data page comes to the front (a kind
    // chosen over the results would leave the old kind's grid and caption
    // there, and its file in the title).
    if (tabs()->currentIndex() != 1)
        tabs()->setCurrentIndex(1);
    // Changing the tab already runs SolieuShow through currentChanged; this call covers the case
    // where the data page was in front all along.
    SolieuShow();
}

void TFrameCoordinate::TrutSolieu()
{
    chooseKind(ProjectKind::StaffPoints);
    throw platform::Failure(QStringLiteral("Chương trình chưa có cửa sổ trút số liệu từ máy toàn đạc"));
}

// ---- Unsaved changes

bool TFrameCoordinate::IsKindModified() const
{
    switch (kind_) {
    case ProjectKind::StaffPoints: return Gridtoadogoc2.modified() || Gridtridotd.modified();
    case ProjectKind::Apexes: return Gridtoadod.modified() || GridLTDB.modified();
    case ProjectKind::Polar:
    case ProjectKind::Traverse: return GridKhac.modified();
    case ProjectKind::SectionStakes: return Modified;
    case ProjectKind::TwoSideStakes: return GridTracdoc.modified();
    }
    return false;
}

bool TFrameCoordinate::IsAnyModified() const
{
    // The two entry grids are not asked: a stored edit in them raises Modified instead, which is
    // the answer when no grid here has changed.
    for (const GridModel* g : {&Gridtoadogoc2, &Gridtridotd, &Gridtoadod, &GridLTDB, &GridKhac, &GridTracdoc})
        if (g->modified())
            return true;
    return Modified;
}

void TFrameCoordinate::SetKindModified(bool value)
{
    // Works on kind_ alone. saveGroup and saveAsGroup therefore put the saved kind into kind_ for
    // a moment when they clear the flags of a group that may not be the current one.
    switch (kind_) {
    case ProjectKind::StaffPoints:
        Gridtoadogoc2.setModified(value);
        Gridtridotd.setModified(value);
        break;
    case ProjectKind::Apexes:
        Gridtoadod.setModified(value);
        GridLTDB.setModified(value);
        break;
    case ProjectKind::Polar:
    case ProjectKind::Traverse: GridKhac.setModified(value); break;
    default:
        GridTracdoc.setModified(value);
        TNTGrid.setModified(value);
        TNPGrid.setModified(value);
        Modified = value;
        break;
    }
}

// ---- Save questions

namespace {
QString questionOf(ProjectKind kind)
{
    switch (kind) {
    case ProjectKind::StaffPoints: return QStringLiteral("Số liệu tính tọa độ điểm mia có thay đổi, lưu thay đổi vào tệp tin %1?");
    case ProjectKind::Apexes: return QStringLiteral("Số liệu tính tọa độ điểm tim tuyến có thay đổi, lưu thay đổi vào tệp tin %1?");
    case ProjectKind::Polar:
    case ProjectKind::Traverse: return QStringLiteral("Số liệu tính tọa độ cực hoặc tính chuyền có thay đổi, lưu thay đổi vào tệp tin %1?");
    default: return QStringLiteral("Số liệu tính tọa độ trắc ngang hoặc tính tọa độ các cọc 2 bên có thay đổi, lưu thay đổi vào tệp tin %1?");
    }
}
} // namespace

void TFrameCoordinate::askGroup(ProjectKind kind)
{
    // Yes saves, No returns and lets the caller go on without saving, and Cancel goes through
    // abandon so that the caller's whole action stops.
    const QString name = documentName(kind);
    const auto a = platform::Dialogs::current().ask(QStringLiteral("BRELKO"), questionOf(kind).arg(name),
                                                    platform::DialogButtons::YesNoCancel, platform::DialogIcon::Question);
    if (a == platform::DialogAnswer::Cancel)
        platform::abandon();
    if (a != platform::DialogAnswer::Yes)
        return;
    // Each group is saved by its own writer under its own name.
    if (isNeverSaved(kind, name))
        saveAsGroup(kind);
    else
        saveGroup(kind);
}

void TFrameCoordinate::CheckFileSave()
{
    // Asks about the current kind only; the other kinds keep their data in their own grids and are
    // asked about when they are replaced or the page closes.
    if (IsKindModified())
        askGroup(kind_);
}

void TFrameCoordinate::CheckFileSaveClose()
{
    // The drawing and the report are asked first, then each changed group in turn. Unlike
    // CheckFileSave, this does not depend on the kind in front.
    if (DrawingFrameCoord)
        DrawingFrameCoord->CheckFileDrawing();
    if (EditorFrameCoord)
        EditorFrameCoord->CheckFileSave();
    if (!IsAnyModified())
        return;
    if (Gridtoadogoc2.modified() || Gridtridotd.modified())
        askGroup(ProjectKind::StaffPoints);
    if (Gridtoadod.modified() || GridLTDB.modified())
        askGroup(ProjectKind::Apexes);
    // kind_ may have moved on to another group, so the kind of the data in GridKhac is told from
    // its file name: a name in ".slg" means traverse, any other polar.
    if (GridKhac.modified())
        askGroup(isNeverSaved(ProjectKind::Polar, FileNameK) && FileNameK.endsWith(QLatin1String(".slg"), Qt::CaseInsensitive)
                         ? ProjectKind::Traverse
                     : PathExt(FileNameK).compare(QLatin1String(".slg"), Qt::CaseInsensitive) == 0 ? ProjectKind::Traverse
                                                                                                    : ProjectKind::Polar);
    // The same for the stakes: ".opex" means two-side stakes, and any other extension section
    // stakes.
    if (GridTracdoc.modified() || Modified)
        askGroup(PathExt(FileNameTDTN).compare(QLatin1String(".opex"), Qt::CaseInsensitive) == 0 ? ProjectKind::TwoSideStakes
                                                                                                  : ProjectKind::SectionStakes);
}

// ---- Save, Save As

void TFrameCoordinate::writeGroup(ProjectKind kind, const QString& path, bool excel)
{
    CoordinateFiles& f = coordinateFiles();
    // A workbook is written by one function for all kinds. It learns the kind from workbookPage(),
    // which reports kind_, and not from the argument given here.
    if (excel) {
        f.SaveFileXLS(path);
        return;
    }
    switch (kind) {
    case ProjectKind::StaffPoints:
        f.SaveFiletoadodiemmia(Gridtoadogoc2, Gridtridotd, path);
        // A staff-point file is accompanied by a settings file that holds the layout, the column
        // header and the radio choices; LoadIniF reads them back.
        SaveIniF(sideSettingsFileName(path));
        break;
    case ProjectKind::Apexes: f.SaveFiletoadodinh(Gridtoadod, GridLTDB, path); break;
    case ProjectKind::Polar: f.Ghiteptoadocuc(GridKhac, path); break;
    case ProjectKind::Traverse: f.SaveFiletinhchuyentoado(GridKhac, path); break;
    default: f.SaveFileTDTN(stakes, path); break;
    }
}

bool TFrameCoordinate::saveGroup(ProjectKind kind)
{
    // The flags are cleared only after the writer has returned. If it throws, the group still
    // counts as changed.
    writeGroup(kind, documentName(kind), false);
    const ProjectKind was = kind_;
    kind_ = kind;
    SetKindModified(false);
    kind_ = was;
    return true;
}

bool TFrameCoordinate::saveAsGroup(ProjectKind kind)
{
    QString title, ext, filter;
    // For staff points the extension follows the layout, since the readers later take the layout
    // from the extension.
    const int layout = layoutIndexOfCaption(layoutCaption());
    switch (kind) {
    case ProjectKind::StaffPoints:
        title = QStringLiteral("Ghi tệp số liệu đo tọa điểm mia");
        ext = layoutExtension(layout);
        filter = QStringLiteral("Định dạng số liệu điểm mia (*%1)").arg(ext);
        break;
    case ProjectKind::Apexes:
        title = QStringLiteral("Ghi tệp số liệu tọa độ đỉnh"), ext = QStringLiteral(".tdd");
        filter = QStringLiteral("Định dạng tọa độ đỉnh (*.tdd)");
        break;
    case ProjectKind::Polar:
        title = QStringLiteral("Ghi tệp số liệu tọa độ X Y H"), ext = QStringLiteral(".xyh");
        filter = QStringLiteral("Định dạng số liệu tọa độ X Y H (*.xyh)");
        break;
    case ProjectKind::Traverse:
        title = QStringLiteral("Ghi tệp số liệu góc cạnh"), ext = QStringLiteral(".slg");
        filter = QStringLiteral("Định dạng  góc cạnh (*.slg)");
        break;
    case ProjectKind::SectionStakes:
        title = QStringLiteral("Ghi tệp số liệu trắc dọc, trắc ngang"), ext = QStringLiteral(".dcfx");
        filter = QStringLiteral("Định dạng số liệu trắc dọc, trắc ngang (*.dcfx)");
        break;
    case ProjectKind::TwoSideStakes:
        title = QStringLiteral("Mở tệp số liệu tính tọa độ các cọc hai bên"), ext = QStringLiteral(".opex");
        filter = QStringLiteral("Định dạng số liệu tính tọa độ các cọc hai bên  (*.opex)");
        break;
    }
    const bool stakes = kind == ProjectKind::SectionStakes || kind == ProjectKind::TwoSideStakes;
    // Only the non-stake kinds offer a workbook, and it is always the second filter. The test of
    // c.filterIndex below depends on that order.
    if (!stakes)
        filter += QStringLiteral(";;Định dạng Microsoft Excel 97-2003 (*.xls)");
    // Proposes the base name without its extension, and the first filter, which is the kind's own
    // format.
    CoordinateFileRequest r{title, QStringLiteral("*") + ext, filter, ExtractBaseName(documentName(kind)), 1};
    const CoordinateFileChoice c = chooseSaveFile(r);
    // On a cancel the title is written again with the name it already had, and the false result
    // tells Run not to go on.
    if (c.path.isEmpty()) {
        writeTitle(MainFileName);
        return false;
    }
    const bool excel = c.filterIndex == 2 && !stakes;
    // Whatever extension was typed is replaced: "a.txt" for an apex project becomes "a.tdd", or
    // "a.xls" under the second filter.
    const QString target = StripPathExt(c.path) + (excel ? QStringLiteral(".xls") : ext);
    // The dialog can only ask about the name it was given. The real target may differ after the
    // extension was replaced, so its existence is checked here.
    if (QFileInfo::exists(target)) {
        const auto a = platform::Dialogs::current().ask(QStringLiteral("BRELKO"),
                                                        QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin %1").arg(target),
                                                        platform::DialogButtons::YesNoCancel, platform::DialogIcon::Question);
        // No and Cancel are treated alike: nothing is written and the project keeps its name.
        if (a != platform::DialogAnswer::Yes)
            return false;
    }
    // Even when a workbook is written, the project takes the name with its own extension, so
    // "a.xls" leaves a project called "a.tdd".
    const QString name = StripPathExt(c.path) + ext;
    // Abort is caught first and passed on unchanged, so that a cancel is not reported as a write
    // error. A Failure is replaced by one naming the target file.
    try {
        writeGroup(kind, excel ? target : name, excel);
    } catch (const platform::Abort&) {
        throw;
    } catch (const platform::Failure&) {
        throw platform::Failure(QStringLiteral("Có lỗi trong việc ghi dữ liệu vào tệp tin ") + target);
    }
    // Assigned only after a successful write; a failed one leaves the earlier name in place.
    documentName(kind) = name;
    const ProjectKind was = kind_;
    kind_ = kind;
    SetKindModified(false);
    kind_ = was;
    writeTitle(name);
    return true;
}

void TFrameCoordinate::Save()
{
    // A project that has never been saved has no real target yet, so plain Save turns into Save
    // As.
    if (isNeverSaved(kind_, documentName(kind_))) {
        saveAsGroup(kind_);
        return;
    }
    saveGroup(kind_);
}

void TFrameCoordinate::SaveAS() { saveAsGroup(kind_); }

// ---- Side settings

SideSettings TFrameCoordinate::sideSettings() const
{
    // Gathers the side bar's choices as button positions; a group with nothing checked is recorded
    // as -1, which setChecked ignores on the way back.
    SideSettings s;
    s.kind = int(kind_);
    s.correction = checkedIndex(RadioGroup17, 4);
    s.layoutCaption = layoutCaption();
    s.angleFormat = checkedIndex(RGNhapgoc, 4);
    s.heightsMode = checkedIndex(RadioGroup22, 2);
    s.verticalCircle = checkedIndex(RGBddung, 2);
    return s;
}

void TFrameCoordinate::SaveIniF(const QString& iniName)
{
    QString header;
    ColumnRoles roles;
    // GetnameItem delivers roles and header text together. Only the header is stored, so the roles
    // are dropped here.
    columns_.GetnameItem(roles, &header);
    coordinates::SaveIniF(iniName, sideSettings(), header);
}

bool TFrameCoordinate::LoadIniF(const QString& iniName, ColumnRoles& roles)
{
    // The present settings go in as the starting values. When the file cannot be used, the method
    // returns before the page has been touched.
    SideSettings s = sideSettings();
    if (!coordinates::LoadIniF(iniName, s, roles))
        return false;
    // Sets the kind without showing its box or naming its file; that is left to the SolieuShow
    // that ends an opening.
    setKind(ProjectKind(s.kind));
    setChecked(RadioGroup17, 4, s.correction);
    setLayoutCaption(s.layoutCaption);
    setChecked(RGNhapgoc, 4, s.angleFormat);
    setChecked(RadioGroup22, 2, s.heightsMode);
    setChecked(RGBddung, 2, s.verticalCircle);
    return true;
}

// ---- Layouts

void TFrameCoordinate::ViewItem()
{
    // Finds the layout by comparing captions and sets the column roles, the heights mode and the
    // circle buttons to match. A caption from the layout form matches none of the branches, so its
    // columns stay as the form left them.
    const QString caption = layoutCaption();
    // Only as many columns as there are roles are written, so DH5 with its four leaves the
    // remaining texts alone. A negative mode would keep the mode as it is.
    const auto set = [this](const QStringList& roles, int mode, bool vertical) {
        for (int k = 0; k < roles.size(); ++k)
            columns_.setText(k, roles[k]);
        if (mode >= 0)
            columns_.setMode(mode);
        // The circle choice has a meaning only where the layout contains a "Góc đứng" column,
        // which DH4 and DH5 lack.
        for (QRadioButton* b : RGBddung)
            b->setEnabled(vertical);
        form_->showColumns();
    };
    // The six-column layouts need a mode with heights, so mode 0 is raised to 1 and any other is
    // kept. DH5 goes the other way and lowers 1 to 0.
    const int mode1 = columns_.mode() == 0 ? 1 : columns_.mode();
    if (caption == coordinates::layoutCaption(ObservationLayout::DH7))
        set({"Tên điểm đo", "Góc bằng", "Cạnh nghiêng", "Góc đứng", "Cao gương", "Mã điểm"}, mode1, true);
    else if (caption == coordinates::layoutCaption(ObservationLayout::DH1) || caption == coordinates::layoutCaption(ObservationLayout::DH2))
        set({"Tên điểm đo", "Cao gương", "Cạnh nghiêng", "Góc bằng", "Góc đứng", "Mã điểm"}, mode1, true);
    else if (caption == coordinates::layoutCaption(ObservationLayout::DH3))
        set({"Tên điểm đo", "Cao gương", "Cạnh ngang", "Góc bằng", "Góc đứng", "Mã điểm"}, mode1, true);
    else if (caption == coordinates::layoutCaption(ObservationLayout::DH4))
        set({"Tên điểm đo", "Cao gương", "Cạnh ngang", "Góc bằng", "Chênh cao", "Mã điểm"}, mode1, false);
    else if (caption == coordinates::layoutCaption(ObservationLayout::DH5))
        set({"Tên điểm đo", "Góc bằng", "Cạnh ngang", "Mã điểm"}, columns_.mode() == 1 ? 0 : columns_.mode(), false);
    // The side bar follows the mode just set. As this emits no clicked signal, the titles are
    // refreshed explicitly.
    setChecked(RadioGroup22, 2, columns_.mode());
    SetTitleTDDM();
}

void TFrameCoordinate::SetTitleTDDM()
{
    const bool four = isFourColumnLayout(layoutCaption());
    for (int c = 0; c < 4; ++c)
        Gridtoadogoc2.setCell(c, 0, QStringList{"STT", "Tên điểm gốc", "X(m)-Bắc", "Y(m)-Đông"}[c]);
    // Known points need number, name, X, Y and remark, which makes 5, or 6 with the height.
    // Observations need the number, 4 roles, X, Y and remark, which makes 8; with heights it is
    // the number, 6 roles, X, Y, H and remark, which makes 11.
    const int knownCols = four ? 5 : 6, obsCols = four ? 8 : 11;
    if (Gridtoadogoc2.columnCount() != knownCols)
        Gridtoadogoc2.setColumnCount(knownCols);
    if (Gridtridotd.columnCount() != obsCols)
        Gridtridotd.setColumnCount(obsCols);
    if (four)
        Gridtoadogoc2.setCell(4, 0, QStringLiteral("Chú ý"));
    else {
        Gridtoadogoc2.setCell(4, 0, QStringLiteral("H(m)-Độ cao"));
        Gridtoadogoc2.setCell(5, 0, QStringLiteral("Chú ý"));
    }
    if (GridView* v = view(Gridtoadogoc2))
        v->setColumnWidth(knownCols - 1, 85);
    if (GridView* v = view(Gridtridotd)) {
        // The last column is the remark. Column 4 or 6 is the point code, the last role of a four-
        // or six-column layout.
        v->setColumnWidth(obsCols - 1, 120);
        v->setColumnWidth(four ? 4 : 6, 100);
    }
    EntryContext x;
    x.layoutCaption = layoutCaption();
    x.columns = &columns_;
    SetObservationHeaders(Gridtridotd, x);
    FillRowNumbers(Gridtoadogoc2);
    FillRowNumbers(Gridtridotd);
}

void TFrameCoordinate::SetTitleKhac()
{
    const bool heights = RadioGroup22[1]->isChecked();
    const bool traverse = kind_ == ProjectKind::Traverse;
    // Number, name, two values and remark make 5 columns; heights add a sixth before the remark.
    const int cols = heights ? 6 : 5;
    if (GridKhac.columnCount() != cols)
        GridKhac.setColumnCount(cols);
    GridKhac.setCell(0, 0, QStringLiteral("TT"));
    GridKhac.setCell(1, 0, QStringLiteral("Tên điểm"));
    // In a traverse the first two rows carry coordinates and the later ones measurements, so the
    // headings follow the cursor: row 2 shows X and Y, row 3 angle and distance. Clicks and Enter
    // therefore call this method again.
    const bool observation = traverse && GridKhac.row() > 2;
    GridKhac.setCell(2, 0, observation ? QStringLiteral("Góc đo(° ' \")") : QStringLiteral("Tọa độ X(m)"));
    GridKhac.setCell(3, 0, observation ? QStringLiteral("Cạnh đo (m)") : QStringLiteral("Tọa độ Y(m)"));
    if (heights) {
        GridKhac.setCell(4, 0, observation ? QStringLiteral("Chênh cao(m)") : QStringLiteral("Độ cao H(m)"));
        GridKhac.setCell(5, 0, QStringLiteral("Ghi chú"));
    } else
        GridKhac.setCell(4, 0, QStringLiteral("Ghi chú"));
    if (GridView* v = view(GridKhac)) {
        v->setColumnWidth(0, 60);
        // the remark shows the page's own words ("Bắt đầu giá trị đo") whole
        v->setColumnWidth(cols - 1, 130);
    }
    FillRowNumbers(GridKhac);
}

void TFrameCoordinate::SetTitleLTDB()
{
    // The second button asks for special stakes by X and Y, which takes 4 columns and a wider box.
    // Otherwise a single chainage column is enough, 3 in all.
    const bool coordinates = ui_->AdvOfficeRadioButton2->isChecked();
    ui_->GroupBox2->setFixedWidth(coordinates ? 310 : 230);
    GridLTDB.setColumnCount(coordinates ? 4 : 3);
    GridLTDB.setCell(0, 0, QStringLiteral("TT"));
    GridLTDB.setCell(1, 0, QStringLiteral("Tên cọc"));
    if (coordinates) {
        GridLTDB.setCell(2, 0, QStringLiteral("X(m)"));
        GridLTDB.setCell(3, 0, QStringLiteral("Y(m)"));
    } else
        GridLTDB.setCell(2, 0, QStringLiteral("Lý trình"));
    FillRowNumbers(GridLTDB);
}

// ---- Presentation

void TFrameCoordinate::SolieuShow()
{
    // The data part runs only while the data page is in front. This is why the open methods bring
    // tab 1 forward, or work from it, before they end here.
    if (tabs()->currentIndex() == 1) {
        tabs()->setTabText(1, kindCaption(kind_));
        tabs()->setTabEnabled(0, kind_ == ProjectKind::StaffPoints);
        QWidget* box = ui_->sGroupBoxTDDM;
        GridView* focus = view(Gridtridotd);
        // The angle format is switched off for polar, traverse and stake projects. The heights
        // buttons are switched on for them, and nothing here switches them off for the other
        // kinds.
        const bool otherKind = kind_ != ProjectKind::StaffPoints && kind_ != ProjectKind::Apexes;
        if (otherKind) {
            for (QRadioButton* b : RGNhapgoc)
                b->setEnabled(false);
            for (QRadioButton* b : RadioGroup22)
                b->setEnabled(true);
        } else
            // The angle format matters to the staff-point kind: it comes back with it.
            for (QRadioButton* b : RGNhapgoc)
                b->setEnabled(true);
        ui_->Label1->setVisible(kind_ == ProjectKind::Traverse);
        ui_->ComboBox2->setVisible(kind_ == ProjectKind::Traverse);
        switch (kind_) {
        case ProjectKind::StaffPoints:
            SetTitleTDDM();
            break;
        case ProjectKind::Apexes:
            box = ui_->sGroupBoxTdd, focus = view(Gridtoadod);
            FillRowNumbers(Gridtoadod);
            SetTitleLTDB();
            break;
        case ProjectKind::Polar:
        case ProjectKind::Traverse:
            box = ui_->sGroupBoxK, focus = view(GridKhac);
            ui_->sGroupBoxK->setTitle(kindCaption(kind_));
            SetTitleKhac();
            break;
        default:
            box = ui_->sGroupBoxTDTN, focus = view(GridTracdoc);
            ui_->sGroupBoxTDTN->setTitle(kindCaption(kind_));
            ui_->GroupTN->setVisible(kind_ == ProjectKind::SectionStakes);
            for (GridModel* g : {&GridTracdoc, &TNTGrid, &TNPGrid})
                FillRowNumbers(*g);
            break;
        }
        ui_->DataStack->setCurrentWidget(box);
        // Taken after the stack has changed, so that the grid receiving the focus is on the box
        // now visible.
        if (focus)
            focus->setFocus();
        const QString name = documentName(kind_);
        writeTitle(name.isEmpty() ? defaultDocumentName(kind_) : name);
        // With neither frame active, Open proposes the filter of the project kind and not the
        // report or drawing filter.
        ActiveDrawingFrame = nullptr;
        ActiveEditorFrame = nullptr;
    }
    // Report and drawing tabs are created when first needed and have no fixed index, so they are
    // recognised by their captions.
    const int page = tabs()->currentIndex();
    const QString caption = tabs()->tabText(page);
    if (caption == QStringLiteral("Bản vẽ")) {
        ActiveDrawingFrame = DrawingFrameCoord;
        ActiveEditorFrame = nullptr;
    } else if (caption == QStringLiteral("Kết quả")) {
        ActiveEditorFrame = EditorFrameCoord;
        ActiveDrawingFrame = nullptr;
    }
}

void TFrameCoordinate::showPage(int page)
{
    const QString caption = tabs()->tabText(page);
    // Both are cleared first, so the data page and the coordinate result tab leave no editor or
    // drawing marked as active.
    ActiveDrawingFrame = nullptr;
    ActiveEditorFrame = nullptr;
    if (caption == QStringLiteral("Kết quả"))
        ActiveEditorFrame = EditorFrameCoord;
    else if (caption == QStringLiteral("Bản vẽ"))
        ActiveDrawingFrame = DrawingFrameCoord;
    // The layout menu is offered only over the staff-point data page; over results or a drawing,
    // tab 0 is disabled.
    tabs()->setTabEnabled(0, page == 1 && kind_ == ProjectKind::StaffPoints);
}

// ---- Runs

// Each text column of the result grid as wide as its widest text among the
// first rows (coordinates of seven whole digits and their decimals were cut
// off at the default width), never narrower than it was laid out.
void TFrameCoordinate::fitResultColumns()
{
    GridView* v = view(Gridtoado);
    if (!v)
        return;
    const QFontMetrics cells(v->font()), heads(v->fixedFont());
    // Measures the heading and at most 2000 data rows, which bounds the work for very large
    // results. Wider text further down does not count.
    const int rows = std::min(Gridtoado.rowCount(), 2001);
    for (int c = 1; c <= 5 && c < Gridtoado.columnCount(); ++c) {
        int w = heads.horizontalAdvance(Gridtoado.cell(c, 0));
        for (int r = 1; r < rows; ++r)
            w = std::max(w, cells.horizontalAdvance(Gridtoado.cellView(c, r).toString()));
        // Adds 16 pixels of margin and keeps a floor of 110 for the name column and 90 for the
        // rest: a text of 100 pixels in column 2 gives 116, one of 60 gives 90.
        v->setColumnWidth(c, std::max(c == 1 ? 110 : 90, w + 16));
    }
}

void TFrameCoordinate::loadResultGrid(const QString& file)
{
    // The grid is emptied and laid out afresh before the read, so that rows of an earlier, longer
    // result do not remain below the new ones.
    Gridtoado.clear();
    SetResultGridLayout(Gridtoado);
    LoadFiletoado(Gridtoado, file);
    fitResultColumns();
    // From here on there is something to plot, so the button and the menu entry switched off by
    // chooseKind come back.
    BtRaidiem->setEnabled(true);
    if (plotEnabled)
        plotEnabled(true);
    tabs()->setCurrentWidget(resultTab_);
}

void TFrameCoordinate::ShowResultGrid()
{
    // Does what loadResultGrid does after its read, for a caller that has already filled
    // Gridtoado.
    fitResultColumns();
    BtRaidiem->setEnabled(true);
    if (plotEnabled)
        plotEnabled(true);
    tabs()->setCurrentWidget(resultTab_);
}

void TFrameCoordinate::showReport(const QString& file)
{
    // Creates the report tab on first use; when there is still no editor afterwards, nothing is
    // shown.
    CreadFrameKQTD();
    if (!EditorFrameCoord)
        return;
    EditorFrameCoord->OPenFileName(file);
    EditorFrameCoord->setModified(false);
    selectTab(QStringLiteral("Kết quả"));
    ActiveEditorFrame = EditorFrameCoord;
    // The title names the report for as long as it is in front. Going back to the data page runs
    // SolieuShow, which puts the project's name back.
    writeTitle(file);
}

void TFrameCoordinate::Run()
{
    hideStrip();
    // A run writes its results beside the project: a project of no folder of
    // its own (never saved, or no name at all) is saved first, so nothing
    // lands in the program folder under a made-up or empty name. False when
    // the user cancels the save.
    const auto placed = [this] {
        const QString name = documentName(kind_);
        // Save As is reached only when the name is blank or relative: "diem.sla" asks, while a
        // full path returns true at once. The result of the save then decides whether the run goes
        // on.
        return !(name.trimmed().isEmpty() || QFileInfo(name).isRelative()) || saveAsGroup(kind_);
    };
    TraverseOptions t;
    t.heightsMode = checkedIndex(RadioGroup22, 2);
    t.correction = checkedIndex(RadioGroup17, 4);
    // The list position itself is the number of decimals, so the first entry means 0.
    t.decimals = ComboBox2->currentIndex();
    switch (kind_) {
    case ProjectKind::StaffPoints: {
        if (GridIsEmpty(Gridtridotd) || GridIsEmpty(Gridtoadogoc2)) {
            // When both tables are empty, the known points are named first, as the table to fill
            // first.
            platform::showMessage(kCaption, GridIsEmpty(Gridtoadogoc2) ? QStringLiteral("Bảng tọa độ điểm gốc chưa có số liệu")
                                                                       : QStringLiteral("Bảng trị đo điểm mia chưa có số liệu"));
            return;
        }
        ColumnRoles roles;
        columns_.GetnameItem(roles);
        DetailOptions o;
        o.heightsMode = t.heightsMode;
        o.correction = t.correction;
        o.angleFormat = checkedIndex(RGNhapgoc, 4);
        o.verticalCircle = checkedIndex(RGBddung, 2);
        o.zeroOrientation = sCheckBox3->isChecked();
        o.joinStations = CheckBoxNoiTM->isChecked();
        // The tolerances come from functions set from outside; without one, the option keeps its
        // own default.
        if (toleranceXY)
            o.toleranceXY = toleranceXY();
        if (toleranceH)
            o.toleranceH = toleranceH();
        // Emptied before the run, so that a failure does not leave the name of an earlier result
        // behind.
        FileNameKQ.clear();
        // The cells are checked (a dry run) before the save question, so a bad
        // cell is told first.
        ComputeDetailPoints(Gridtoadogoc2, Gridtridotd, roles, o, FileName, plane_engine::sharedAdjustmentData(), false);
        // Save As may give the project a new name. The second computation reads FileName again, so
        // its result lands beside the file just saved.
        if (!placed())
            return;
        const DetailResult r = ComputeDetailPoints(Gridtoadogoc2, Gridtridotd, roles, o, FileName,
                                                   plane_engine::sharedAdjustmentData());
        FileNameKQ = r.fileName;
        loadResultGrid(FileNameKQ);
        // Told after the result is on the screen: the remaining points are computed and usable,
        // and only the rows painted red are absent.
        if (r.skippedRows > 0)
            platform::showMessage(kCaption,
                                  QStringLiteral("Có %1 dòng trị đo có góc sai (ô tô đỏ trong bảng trị đo), không tính tọa độ các điểm đó")
                                      .arg(r.skippedRows),
                                  platform::DialogIcon::Warning);
        break;
    }
    case ProjectKind::Polar:
    case ProjectKind::Traverse: {
        if (GridIsEmpty(GridKhac)) {
            platform::showMessage(kCaption, QStringLiteral("Bảng số liệu chưa có số liệu"));
            return;
        }
        // The return value is dropped: these calls read the grid so that a bad cell is reported
        // before the save question, like the dry run for staff points.
        if (kind_ == ProjectKind::Traverse)
            TraverseFromGrid(GridKhac, t);
        else
            PolarElementsFromGrid(GridKhac, t);
        if (!placed())
            return;
        if (kind_ == ProjectKind::Traverse) {
            // A traverse yields coordinates, which go to the result grid and can be plotted. Polar
            // elements yield a text report, whose path is kept for the strip's button.
            FileNameKQ = ComputeTraverse(GridKhac, FileNameK, t).fileName;
            loadResultGrid(FileNameKQ);
        } else {
            FileNameKQ = ComputePolarElements(GridKhac, FileNameK, t);
            CurrentReportPath = FileNameKQ;
            showReport(FileNameKQ);
        }
        break;
    }
    case ProjectKind::Apexes:
    case ProjectKind::SectionStakes:
    case ProjectKind::TwoSideStakes: {
        // The route computations plug these runs in.
        const auto& run = kind_ == ProjectKind::Apexes ? centerlineRun : stakesRun;
        // Tested before the save question, so the user is not asked to save for a run that cannot
        // happen.
        if (!run)
            throw platform::Failure(QStringLiteral("Chương trình chưa tính được tọa độ các cọc theo tuyến"));
        // The route files go beside the project, as every run's results do:
        // an apex or stake project that has data and no folder of its own is
        // saved first. An empty apex grid still goes to the centreline run,
        // which checks its grid itself; an empty stake grid has nothing to run.
        const bool empty = kind_ == ProjectKind::Apexes ? GridIsEmpty(Gridtoadod) : GridIsEmpty(GridTracdoc);
        if (empty && kind_ != ProjectKind::Apexes) {
            platform::showMessage(kCaption, QStringLiteral("Bảng số liệu chưa có số liệu"));
            return;
        }
        if (!empty && !placed())
            return;
        run(*this);
        break;
    }
    default:
        throw platform::Failure(QStringLiteral("Chương trình chưa tính được tọa độ các cọc theo tuyến"));
    }
}

void TFrameCoordinate::Raidiem()
{
    CreadFrameDrawTD();
    // A single row is only the heading. The drawing tab has been created by then, but nothing is
    // plotted into it.
    if (Gridtoado.rowCount() < 2 || GridIsEmpty(Gridtoado))
        return;
    TFrameDrawing* d = DrawingFrameCoord;
    if (!d || !d->document())
        return;
    ActiveDrawingFrame = d;
    PlotOptions o;
    o.supportFolder = SupportFolder;
    o.pointBlockFile = ComboBox3->currentText();
    o.controlBlockFile = ComboBox4->currentText();
    o.decimals = ComboBox1->currentIndex();
    // A scale that cannot be read as a number becomes 2.0.
    o.scale = platform::parseDoubleOr(Edit6->text(), 2.0);
    o.rotation = Edit12->text();
    o.controlAsSurvey = sCheckBox1->isChecked();
    o.kindCaption = kindCaption(kind_);
    o.projectFile = documentName(kind_);
    // Points are plotted before stations are joined, because the joining needs the marker rows
    // that the plot returns.
    const PlotResult r = PlotResultPoints(*d->document(), Gridtoado, o);
    if (CheckBoxNoiTM->isChecked())
        JoinStationPoints(*d->document(), Gridtoado, r.markerRow);
    // An empty name from the plot keeps the one the drawing already has.
    if (!r.drawingName.isEmpty())
        d->FileNameDWG = r.drawingName;
    d->VecadUpdate();
    selectTab(QStringLiteral("Bản vẽ"));
}

// ---- Open

CoordinateFileChoice TFrameCoordinate::openDialog(const QString& title, const QString& ext, const QStringList& filters, int index)
{
    // No file name is proposed, so the dialog starts in the folder used last.
    CoordinateFileRequest r{title, ext, filterList(filters), QString(), index};
    return chooseOpenFile(r);
}

void TFrameCoordinate::Open()
{
    // The index counts the filter pairs below from 1. A visible report or drawing takes precedence
    // over the project kind.
    int index = 1;
    if (ActiveEditorFrame && ActiveEditorFrame->isVisible())
        index = 10;
    else if (ActiveDrawingFrame && ActiveDrawingFrame->isVisible())
        index = 11;
    else
        switch (kind_) {
        // Staff points can come from two filters, so the field-file filter is proposed again if it
        // was the one used last.
        case ProjectKind::StaffPoints: index = lastOpenFilter_ == 2 ? 2 : 1; break;
        case ProjectKind::Apexes: index = 4; break;
        case ProjectKind::SectionStakes: index = 5; break;
        case ProjectKind::TwoSideStakes: index = 6; break;
        case ProjectKind::Polar: index = 7; break;
        case ProjectKind::Traverse: index = 8; break;
        }
    // The order of these pairs is the numbering used by the switch below and by the index above; a
    // pair inserted in the middle shifts every number after it.
    const QStringList filters = {
        "Định dạng số liệu tính tọa độ điểm chi tiết nhập thủ công, kết quả xyz, tọa độ gốc ",
        "*.sla; *.slb; *.slc; *.sld; *.sle;*.slk;*.txt;*.sl; *.xyz; *.xy; *.csv; *.tdg",
        "Định dạng số liệu đo chi tiết máy TĐ SOKKIA, NIKON, LEICA, SOUTH, TOPKON", "*.sdr; *.raw; *.gsi; *.idx; *.txt; *.top; *.gt6",
        "Số liệu gốc tính tọa độ điểm mia (*.xyh, *.xyz, *.csv, *.tdg)", "*.xyh; *.xyz; *.csv; *.tdg",
        "Định dạng tọa độ đỉnh (*.tdd, *.con)", "*.tdd; *.con",
        "Định dạng tính tọa độ trắc ngang (*.dpf, *.dcf, *.dcfx, *.ntd)", "*.dpf; *.dcf; *.dcfx; *.ntd",
        "Định dạng tính tọa độ cọc 2 bên (*.ope, *.opex)", "*.ope; *.opex",
        "Định dạng tính tọa độ cực (*.xyh)", "*.xyh",
        "Định dạng tính tọa chuyền tọa độ (*.slg)", "*.slg",
        "Định dạng Microsoft Excel 97 - 2003 (*.xls)", "*.xls",
        "Định dạng Microsoft Word RTF (*.rtf)", "*.rtf",
        "Bản vẽ Autocad (*.dwg, *.dxf)", "*.dwg; *.dxf"};
    const CoordinateFileChoice c = openDialog(QStringLiteral("Mở tệp"), QString(), filters, index);
    if (c.path.isEmpty())
        return;
    lastOpenFilter_ = c.filterIndex;
    const QString X = c.path, E = upperExt(X);
    // A field file is read as one whichever filter was showing (a name typed
    // under another filter, or "all files"); a choice of no filter is read
    // by its extension like a dropped file.
    int filter = c.filterIndex;
    // The extension wins over the filter: "a.sdr" chosen under the apex filter is still converted
    // as a field file.
    if (isFieldFileExt(E))
        filter = 2;
    if (filter < 1 || filter > 11) {
        LoadToadoAll(X, E);
        SetKindModified(false);
        return;
    }
    // Filters 1 to 9 fill project grids, so the data page comes forward first; SolieuShow would
    // otherwise skip its data part at the end.
    if (filter < 10) {
        tabs()->setCurrentIndex(1);
        ActiveEditorFrame = nullptr;
        ActiveDrawingFrame = nullptr;
    }
    CoordinateFiles& f = coordinateFiles();
    switch (filter) {
    case 1: {
        // The kind is set before New, so that the question and the emptying concern the
        // staff-point data about to be replaced.
        setKind(ProjectKind::StaffPoints);
        New();
        const QStringList fixed = {".SLA", ".SLB", ".SLC", ".SLD", ".SLE"};
        // Runs parallel to the list of extensions: ".SLC" is at index 2 and takes DH3. Both lists
        // must keep the same order.
        const ObservationLayout layouts[] = {ObservationLayout::DH1, ObservationLayout::DH2, ObservationLayout::DH3,
                                             ObservationLayout::DH4, ObservationLayout::DH5};
        if (fixed.contains(E))
            setLayoutCaption(coordinates::layoutCaption(layouts[fixed.indexOf(E)]));
        else if (!QStringList{".XLS", ".XYZ", ".XY", ".CSV", ".TDG"}.contains(E))
            setLayoutCaption(coordinates::layoutCaption(ObservationLayout::DH7));
        // ".xyz" and ".xy" hold finished coordinates and go to the result grid. ".csv" and ".tdg"
        // hold known points only, so the project keeps its default name in both cases.
        if (E == QLatin1String(".XYZ") || E == QLatin1String(".XY"))
            loadResultGrid(X);
        else if (E == QLatin1String(".CSV") || E == QLatin1String(".TDG"))
            LoadXYHgoc(Gridtoadogoc2, X);
        else {
            FileName = X;
            writeTitle(X);
            // This reader is tried first, and its false means that the file is not in its format;
            // the second one then reads it.
            if (!f.LoadFiletoadodiemmiaNen(Gridtoadogoc2, Gridtridotd, X))
                f.LoadFiletoadodiemmia(Gridtoadogoc2, Gridtridotd, X);
            // When the first known point has neither name nor X, known points are sought in a file
            // of the same base name: for "a.sla" first "a.tdg", then "a.csv".
            if (Gridtoadogoc2.cell(1, 1).trimmed().isEmpty() && Gridtoadogoc2.cell(2, 1).trimmed().isEmpty()) {
                const QString tdg = StripPathExt(X) + QStringLiteral(".tdg"), csv = StripPathExt(X) + QStringLiteral(".csv");
                if (QFileInfo::exists(tdg))
                    LoadXYHgoc(Gridtoadogoc2, tdg);
                else if (QFileInfo::exists(csv))
                    LoadXYHgoc(Gridtoadogoc2, csv);
            }
        }
        break;
    }
    case 2:
        openFieldFile(X, ObservationLayout::DH7);
        break;
    case 3:
        // No New here: known points are added to the project that is open, and its observation
        // grid is left alone.
        writeTitle(X);
        LoadXYHgoc(Gridtoadogoc2, X);
        break;
    case 4:
        setKind(ProjectKind::Apexes);
        New();
        // A ".con" file is only read, so the project takes the ".tdd" name, and a later Save
        // writes its own format beside the source.
        FileNameTDD = E == QLatin1String(".CON") ? StripPathExt(X) + QStringLiteral(".tdd") : X;
        f.LoadFiletoadodinh(Gridtoadod, GridLTDB, X);
        writeTitle(FileNameTDD);
        break;
    case 5:
    case 6: {
        setKind(filter == 5 ? ProjectKind::SectionStakes : ProjectKind::TwoSideStakes);
        New();
        f.LoadFileTDTN(stakes, X);
        // An older format is never written back under its own name.
        FileNameTDTN = StripPathExt(X) + (filter == 5 ? QStringLiteral(".DCFX") : QStringLiteral(".OPEX"));
        writeTitle(FileNameTDTN);
        break;
    }
    case 7:
    case 8:
        setKind(filter == 7 ? ProjectKind::Polar : ProjectKind::Traverse);
        New();
        FileNameK = X;
        writeTitle(X);
        f.LoadFileNenTDCvaCTD(GridKhac, X);
        break;
    case 9:
        FileName = X;
        writeTitle(X);
        f.LoadFileXLS(X);
        break;
    // Reports and drawings are no project data. Both cases return early, so the unsaved marks of
    // the open project survive.
    case 10:
        showReport(X);
        return;
    case 11:
        CreadFrameDrawTD();
        if (DrawingFrameCoord) {
            // The drawing on the screen is offered for saving before the new one replaces it.
            DrawingFrameCoord->CheckFileDrawing();
            DrawingFrameCoord->OpenFile(X);
            selectTab(QStringLiteral("Bản vẽ"));
        }
        return;
    default: return;
    }
    // The flags are cleared after the display has been refreshed, so that nothing written while
    // filling or laying out counts as a change.
    SolieuShow();
    SetKindModified(false);
}

namespace {
struct OpenEntry {
    const char* title;
    const char* ext;
    QStringList filters;
};
} // namespace

void TFrameCoordinate::OpenMia()
{
    // Sets the kind first so that the question concerns staff-point data. A cancel in the file
    // dialog afterwards leaves the grids as they were.
    setKind(ProjectKind::StaffPoints);
    CheckFileSave();
    const CoordinateFileChoice c = openDialog(
        QStringLiteral("Mở tệp tọa độ điểm mia"), QStringLiteral("*.sla"),
        {"Định dạng tọa độ điểm mia (*.sla), (*.slb), (*.slc), (*.sld), (*.sle), (*.slk), (*.txt), (*.sl)",
         "*.sla; *.slb; *.slc; *.sld; *.sle; *.slk; *.txt; *.sl", "Định dạng Microsoft Excel 97 - 2003 (*.xls)", "*.xls",
         "Tất cả (*.*)", "*.*"});
    if (c.path.isEmpty())
        return;
    const QString E = upperExt(c.path);
    // Any file is read by the reader of its extension; one of no reader is
    // refused and the project keeps its name.
    const bool staff = QStringList{".SLA", ".SLB", ".SLC", ".SLD", ".SLE", ".SLK", ".TXT", ".SL"}.contains(E);
    // Refused before newOf empties the grids, so a wrong file costs nothing.
    if (!staff && E != QLatin1String(".XLS"))
        throw platform::Failure(cannotReadText(c.path));
    newOf(ProjectKind::StaffPoints, false);
    const QStringList fixed = {".SLA", ".SLB", ".SLC", ".SLD", ".SLE"};
    const ObservationLayout layouts[] = {ObservationLayout::DH1, ObservationLayout::DH2, ObservationLayout::DH3,
                                         ObservationLayout::DH4, ObservationLayout::DH5};
    // The five fixed extensions carry their layout in the name; ".slk", ".txt", ".sl" and
    // workbooks start from DH7.
    setLayoutCaption(fixed.contains(E) ? coordinates::layoutCaption(layouts[fixed.indexOf(E)]) : coordinates::layoutCaption(ObservationLayout::DH7));
    FileName = c.path;
    CoordinateFiles& f = coordinateFiles();
    if (E == QLatin1String(".XLS"))
        f.LoadFileXLS(c.path);
    else if (!f.LoadFiletoadodiemmiaNen(Gridtoadogoc2, Gridtridotd, c.path))
        f.LoadFiletoadodiemmia(Gridtoadogoc2, Gridtridotd, c.path);
    // The title takes FileName and not the chosen path, because a reader may have changed the name
    // through its hook or the WorkbookPage pointer.
    writeTitle(FileName);
    SolieuShow();
    SetKindModified(false);
}

void TFrameCoordinate::OpenTDD()
{
    setKind(ProjectKind::Apexes);
    CheckFileSave();
    const CoordinateFileChoice c = openDialog(QStringLiteral("Mở tệp số liệu tọa độ đỉnh"), QStringLiteral("*.tdd"),
                                              {"Định dạng tọa độ đỉnh (*.tdd, *.con)", "*.tdd; *.con",
                                               "Định dạng Microsoft Excel 97 - 2003 (*.xls)", "*.xls"});
    if (c.path.isEmpty())
        return;
    newOf(ProjectKind::Apexes, false);
    // Files that are read but not written in their own format give the project a ".tdd" name:
    // "a.con" and "a.xls" both become "a.tdd".
    FileNameTDD = upperExt(c.path) == QLatin1String(".XLS") || upperExt(c.path) == QLatin1String(".CON")
                      ? StripPathExt(c.path) + QStringLiteral(".tdd")
                      : c.path;
    if (c.filterIndex == 2)
        coordinateFiles().LoadFileXLS(c.path);
    else
        coordinateFiles().LoadFiletoadodinh(Gridtoadod, GridLTDB, c.path);
    writeTitle(FileNameTDD);
    SolieuShow();
    SetKindModified(false);
}

void TFrameCoordinate::OpenTDDSD()
{
    setKind(ProjectKind::Apexes);
    CheckFileSave();
    const CoordinateFileChoice c = openDialog(QStringLiteral("Mở tệp số liệu tọa độ đỉnh dạng xuất yếu tố cong Sotfdesk"),
                                              QStringLiteral("*.con"),
                                              {"Định dạng xuất yếu tố cong Sotfdesk (*.con)", "*.con", "Tất cả (*.*)", "*.*"});
    if (c.path.isEmpty())
        return;
    newOf(ProjectKind::Apexes, false);
    // Under "all files" a ".tdd" may be picked here too and keeps its name; anything else is
    // renamed to ".tdd".
    FileNameTDD = upperExt(c.path) == QLatin1String(".TDD") ? c.path : StripPathExt(c.path) + QStringLiteral(".tdd");
    coordinateFiles().LoadFiletoadodinh(Gridtoadod, GridLTDB, c.path);
    writeTitle(FileNameTDD);
    SolieuShow();
    SetKindModified(false);
}

void TFrameCoordinate::OpenTDCUC()
{
    openObservationProject(ProjectKind::Polar, QStringLiteral("Mở tệp số liệu tọa độ X Y H tính tọa độ cực"),
                           QStringLiteral(".xyh"), QStringLiteral("Định dạng tọa độ X Y H (*.xyh)"));
}

void TFrameCoordinate::OpenCTD()
{
    openObservationProject(ProjectKind::Traverse, QStringLiteral("Mở tệp số liệu góc cạnh tính chuyền tọa độ"),
                           QStringLiteral(".slg"), QStringLiteral("Định dạng số liệu góc cạnh tính chuyền tọa độ (*.slg)"));
}

// The polar and traverse projects open alike: their own text file, or a
// workbook whose name the project then takes with the text file's extension.
void TFrameCoordinate::openObservationProject(ProjectKind kind, const QString& title, const QString& ext,
                                              const QString& caption)
{
    setKind(kind);
    CheckFileSave();
    const QString pattern = QLatin1Char('*') + ext;
    const CoordinateFileChoice c =
        openDialog(title, pattern, {caption, pattern, QStringLiteral("Định dạng Microsoft Excel 97 - 2003 (*.xls)"),
                                    QStringLiteral("*.xls")});
    if (c.path.isEmpty())
        return;
    // The unsaved question was asked above, so the grid is emptied without asking again, and only
    // once a file has really been chosen.
    newOf(kind, false);
    FileNameK = upperExt(c.path) == QLatin1String(".XLS") ? StripPathExt(c.path) + ext : c.path;
    if (c.filterIndex == 2)
        coordinateFiles().LoadFileXLS(c.path);
    else
        coordinateFiles().LoadFileNenTDCvaCTD(GridKhac, FileNameK);
    writeTitle(FileNameK);
    SolieuShow();
    SetKindModified(false);
}

void TFrameCoordinate::OpenTDTN()
{
    setKind(ProjectKind::SectionStakes);
    CheckFileSave();
    const CoordinateFileChoice c = openDialog(QStringLiteral("Mở tệp số liệu tính tọa độ trắc ngang"), QStringLiteral("*.dcfx"),
                                              {"Định dạng tính tọa độ trắc ngang (*.dpf, *.dcf, *.dcfx)", "*.dpf; *.dcf; *.dcfx",
                                               "Định dạng Microsoft Excel 97 - 2003 (*.xls)", "*.xls"});
    if (c.path.isEmpty())
        return;
    newOf(ProjectKind::SectionStakes, false);
    if (c.filterIndex == 2)
        coordinateFiles().LoadFileXLS(c.path);
    else
        coordinateFiles().LoadFileTDTN(stakes, c.path);
    // Set after the read and whatever the source was, so an older format or a workbook is later
    // saved as a new ".DCFX" file.
    FileNameTDTN = StripPathExt(c.path) + QStringLiteral(".DCFX");
    writeTitle(FileNameTDTN);
    SolieuShow();
    SetKindModified(false);
}

void TFrameCoordinate::OpenTD2B()
{
    // Follows the same steps as OpenTDTN; the kind decides the columns that newOf lays out, and
    // the project ends up under an ".OPEX" name.
    setKind(ProjectKind::TwoSideStakes);
    CheckFileSave();
    const CoordinateFileChoice c = openDialog(QStringLiteral("Mở tệp số liệu tính tọa độ trắc ngang"), QStringLiteral("*.dcfx"),
                                              {"Định dạng tính tọa độ các cọc 2 bên (*.ope, *.opex)", "*.ope; *.opex",
                                               "Định dạng Microsoft Excel 97 - 2003 (*.xls)", "*.xls"});
    if (c.path.isEmpty())
        return;
    newOf(ProjectKind::TwoSideStakes, false);
    if (c.filterIndex == 2)
        coordinateFiles().LoadFileXLS(c.path);
    else
        coordinateFiles().LoadFileTDTN(stakes, c.path);
    FileNameTDTN = StripPathExt(c.path) + QStringLiteral(".OPEX");
    writeTitle(FileNameTDTN);
    SolieuShow();
    SetKindModified(false);
}

void TFrameCoordinate::OpenTDDT()
{
    const CoordinateFileChoice c = openDialog(
        QStringLiteral("Mở tệp số liệu máy toàn đạc điện tử"), QString(),
        {"Định dạng máy toàn đạc điện tử SOKKIA, NIKON, TOPCON, SOUTH, LEICA ", "*.sdr; *.raw; *.top; *.gt6; *.txt; *.gsi; *.idx",
         "Định dạng máy toàn đạc điện tử SOKKIA (*.sdr)", "*.sdr; *.*", "Định dạng máy toàn đạc điện tử NIKON (*.raw)", "*.raw; *.*",
         "Định dạng máy toàn đạc điện tử TOPCON, SOUTH ", "*.top; *.gt6; *.txt; *.*",
         "Định dạng máy toàn đạc điện tử LEICA(*.gsi)", "*.gsi; *.*", "Định dạng máy toàn đạc điện tử LEICA(*.idx)", "*.idx; *.*"});
    if (c.path.isEmpty())
        return;
    // Only the path is passed on, so the filter that was showing has no influence. The question
    // about unsaved staff points comes from NewMia inside openFieldFile.
    openFieldFile(c.path, ObservationLayout::DH1);
    SetKindModified(false);
    SolieuShow();
    writeTitle(FileName);
}

// A field file converted beside it into a ".slk" and read as a staff-point
// project. The conversion comes first, so a field file that cannot be read
// leaves the page as it was; one that is missing, or gives no station and no
// observation, says so.
void TFrameCoordinate::openFieldFile(const QString& path, ObservationLayout startLayout)
{
    if (!QFileInfo(path).isFile())
        throw platform::Failure(QStringLiteral("Không tìm thấy tệp: \"") + path + u'"');
    CoordinateFiles& f = coordinateFiles();
    const QString slk = f.LoadFieldFile(path);
    if (slk.isEmpty())
        throw platform::Failure(QStringLiteral("Không đọc được tệp máy toàn đạc: \"") + path + u'"');
    setKind(ProjectKind::StaffPoints);
    // A start layout other than DH7 is in force while the page is reset and the file read; DH7 is
    // set afterwards in every case, the layout used elsewhere for ".slk" files.
    if (startLayout != ObservationLayout::DH7)
        setLayoutCaption(coordinates::layoutCaption(startLayout));
    // Asks about unsaved staff points. By now the ".slk" has been written, but on a Cancel the
    // grids still hold the open project.
    NewMia();
    FileName = slk;
    f.LoadFiletoadodiemmiaK(Gridtoadogoc2, Gridtridotd, slk);
    setLayoutCaption(coordinates::layoutCaption(ObservationLayout::DH7));
    writeTitle(FileName);
    // The empty project stays open under its new name; the message only explains why the tables
    // are blank.
    if (GridIsEmpty(Gridtridotd) && GridIsEmpty(Gridtoadogoc2))
        platform::showMessage(kCaption,
                              QStringLiteral("Tệp \"") + path
                                  + QStringLiteral("\" không có trạm máy, điểm gốc hay trị đo nào đọc được"),
                              platform::DialogIcon::Warning);
}

void TFrameCoordinate::OpenTDGoc()
{
    const CoordinateFileChoice c = openDialog(QStringLiteral("Mở tệp tọa độ gốc"), QStringLiteral("*.xyh"),
                                              {"Định dạng text (*.xyh, *.xyz, *.csv, *.tdg)", "*.xyh; *.xyz; *.csv; *.tdg",
                                               " Tất cả (*.*)", "*.*"});
    if (c.path.isEmpty())
        return;
    MainFileName = c.path;
    // Only the known-point grid is filled, and the rest of the open project stays. Lines lacking a
    // name, X or Y are counted and reported once at the end.
    int skipped = 0;
    LoadXYHgoc(Gridtoadogoc2, c.path, &skipped);
    if (skipped > 0)
        platform::showMessage(kCaption, QStringLiteral("Có %1 dòng không đủ tên điểm, X, Y đã bỏ qua").arg(skipped),
                              platform::DialogIcon::Warning);
}

void TFrameCoordinate::LoadToadoAll(const QString& fN, const QString& Ext)
{
    // The extension alone decides here. One that fits no branch opens nothing, and the page is
    // merely shown again.
    const QString E = Ext.toUpper();
    CoordinateFiles& f = coordinateFiles();
    const auto start = [this](ProjectKind k) {
        setKind(k);
        New();
    };
    if (QStringList{".SLA", ".SLB", ".SLC", ".SLD", ".SLE", ".SLK", ".SL"}.contains(E)) {
        start(ProjectKind::StaffPoints);
        const QStringList fixed = {".SLA", ".SLB", ".SLC", ".SLD", ".SLE"};
        const ObservationLayout layouts[] = {ObservationLayout::DH1, ObservationLayout::DH2, ObservationLayout::DH3,
                                             ObservationLayout::DH4, ObservationLayout::DH5};
        // ".sl" is in neither group, so it keeps the layout already shown on the tab.
        if (fixed.contains(E))
            setLayoutCaption(coordinates::layoutCaption(layouts[fixed.indexOf(E)]));
        else if (E == QLatin1String(".SLK"))
            setLayoutCaption(coordinates::layoutCaption(ObservationLayout::DH7));
        FileName = fN;
        // A ".slk" goes straight to its own reader; the others try the first reader and fall back
        // to the second when it returns false.
        if (E == QLatin1String(".SLK"))
            f.LoadFiletoadodiemmiaK(Gridtoadogoc2, Gridtridotd, fN);
        else if (!f.LoadFiletoadodiemmiaNen(Gridtoadogoc2, Gridtridotd, fN))
            f.LoadFiletoadodiemmia(Gridtoadogoc2, Gridtridotd, fN);
    } else if (QStringList{".XYZ", ".XY", ".TDT", ".TDCN", ".LBD"}.contains(E)) {
        start(ProjectKind::StaffPoints);
        loadResultGrid(fN);
    } else if (E == QLatin1String(".CSV") || E == QLatin1String(".TDG")) {
        start(ProjectKind::StaffPoints);
        LoadXYHgoc(Gridtoadogoc2, fN);
    } else if (isFieldFileExt(E) || E == QLatin1String(".TXT")) {
        // Here ".txt" is taken for a field file, whereas under the first filter of Open it is read
        // as a staff-point file.
        openFieldFile(fN, ObservationLayout::DH7);
        SetKindModified(false);
    } else if (E == QLatin1String(".OPE") || E == QLatin1String(".OPEX")) {
        start(ProjectKind::TwoSideStakes);
        f.LoadFileTDTN(stakes, fN);
        FileNameTDTN = StripPathExt(fN) + QStringLiteral(".OPEX");
    } else if (E == QLatin1String(".TDD") || E == QLatin1String(".CON")) {
        start(ProjectKind::Apexes);
        FileNameTDD = E == QLatin1String(".CON") ? StripPathExt(fN) + QStringLiteral(".tdd") : fN;
        f.LoadFiletoadodinh(Gridtoadod, GridLTDB, fN);
    }
    SolieuShow();
}

bool TFrameCoordinate::CheckLoadFileTxt(const QString& fN)
{
    if (!QFileInfo::exists(fN))
        return false;
    aStringList lines;
    lines.LoadFromFile(fN);
    // Looks for a line longer than 100 characters in which "+****" occurs with something behind
    // it. One such line is enough; a missing file gives false.
    for (const QString& line : lines) {
        if (line.size() <= 100)
            continue;
        const qsizetype at = line.indexOf(QStringLiteral("+****"));
        // A mark closing the line does not count: in a line of 120 characters, position 115 is the
        // very end and is passed over, while 114 qualifies.
        for (qsizetype p = at; p >= 0; p = line.indexOf(QStringLiteral("+****"), p + 1))
            if (p < line.size() - 5)
                return true;
    }
    return false;
}

// ---- Enter in the grids

bool TFrameCoordinate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TWorkFrame::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return TWorkFrame::eventFilter(watched, event);
    for (const auto& [model, v] : views_) {
        // Enter may arrive at the view or at the editor open in one of its cells; both belong to
        // the same grid.
        const bool editor = v->editorOpen() && watched == v->cellEditor();
        if (watched != v && !editor)
            continue;
        // The result grid has no entry rules, so the key goes on to the view unhandled by the
        // page.
        if (model == &Gridtoado)
            return false;
        if (editor) {
            QWidget* e = v->cellEditor();
            // Both are protected slots of the item view, hence the call by name. The text has to
            // be committed before the editor closes and before gridEnter, which checks the value
            // in the model.
            QMetaObject::invokeMethod(v, "commitData", Q_ARG(QWidget*, e));
            QMetaObject::invokeMethod(v, "closeEditor", Q_ARG(QWidget*, e),
                                      Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        }
        gridEnter(*model);
        // The entry rules move the model's current cell, and the view is brought along. Returning
        // true then keeps the view from handling Enter a second time.
        v->setCurrentCell(model->col(), model->row());
        return true;
    }
    return TWorkFrame::eventFilter(watched, event);
}

void TFrameCoordinate::gridEnter(GridModel& grid)
{
    // Collects what the cell checks need to know about the page, so that they work on the grid and
    // this record alone. Without an entryDirection function the direction is 1.
    EntryContext x;
    x.direction = entryDirection ? entryDirection() : 1;
    x.kind = kind_;
    x.heightsMode = checkedIndex(RadioGroup22, 2);
    x.angleFormat = checkedIndex(RGNhapgoc, 4);
    x.rowBreakBeforeCode = sCheckBox2->isChecked();
    x.layoutCaption = layoutCaption();
    x.columns = &columns_;
    // True when the special stakes are entered by chainage, that is, whenever the X and Y button
    // is not checked.
    x.chainageChoice = !ui_->AdvOfficeRadioButton2->isChecked();
    if (&grid == &Gridtoadogoc2)
        CheckKnownPointCell(grid, x);
    else if (&grid == &Gridtridotd)
        CheckObservationCell(grid, x);
    else if (&grid == &Gridtoadod)
        CheckApexCell(grid, x);
    else if (&grid == &GridLTDB)
        CheckSpecialChainageCell(grid, x);
    else if (&grid == &GridKhac) {
        CheckTraverseCell(grid, x);
        // Enter may have moved the cursor from the known rows into the measured ones or back,
        // which changes the headings.
        if (kind_ == ProjectKind::Traverse)
            SetTitleKhac();
    } else {
        // What remains are the three stake grids, since eventFilter has already turned the result
        // grid away.
        stakeEnter(grid);
    }
}

// ---- The stake grids

namespace {
const QString kStakeHint = QStringLiteral("Gõ Enter nhập ô; Ấn ESC chuyển nhập trắc ngang; Chuột phải biên tập");
const QString kLeftHint = QStringLiteral("Gõ Enter nhập ô; Ấn ESC chuyển nhập bên phải; Chuột phải biên tập");
const QString kRightHint = QStringLiteral("Gõ Enter nhập ô; Ấn ESC chuyển nhập cọc tiếp; Chuột phải biên tập");
} // namespace

void TFrameCoordinate::connectStakeGrids()
{
    GridView* vs = view(GridTracdoc);
    GridView* vt = view(TNTGrid);
    GridView* vp = view(TNPGrid);
    const auto status = [this](const QString& hint) {
        platform::setStatusText(2, Modified ? QStringLiteral("Thay đổi") : QString());
        platform::setStatusText(3, hint);
    };
    connect(vs, &GridView::clicked, this, [status] { status(kStakeHint); });
    connect(vt, &GridView::clicked, this, [status] { status(kLeftHint); });
    connect(vp, &GridView::clicked, this, [status] { status(kRightHint); });
    // Moving in the stake grid shows the stake's cross sections.
    connect(vs->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // stakeRow_ still holds the row being left, so ShowStake receives both the old and the new
        // one. It is updated only when the row really changed; a move along the same row just
        // refreshes the two status texts.
        const int row = GridTracdoc.row();
        const coordinates::TStakeGrids::Hints h = stakes.ShowStake(stakeRow_, GridTracdoc.col(), row);
        platform::setStatusText(0, h.panel0);
        platform::setStatusText(1, h.panel1);
        if (row != stakeRow_)
            stakeRowShown();
    });
    // An edit goes into the stake records at once, and Modified is raised only when the store call
    // reports true.
    connect(vs, &GridView::cellEdited, this, [this](int, int row) {
        if (stakes.StoreStakeRow(row))
            Modified = true;
    });
    // true addresses the left side and false the right, here and in StoreAllEntries.
    connect(vt, &GridView::cellEdited, this, [this](int col, int row) {
        if (stakes.StoreEntry(true, col, row))
            Modified = true;
    });
    connect(vp, &GridView::cellEdited, this, [this](int col, int row) {
        if (stakes.StoreEntry(false, col, row))
            Modified = true;
    });
    // Esc walks stake, left side, right side, next stake.
    connect(vs, &GridView::keyDown, this, [vt](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Escape)
            vt->setFocus();
    });
    connect(vt, &GridView::keyDown, this, [vp](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Escape)
            vp->setFocus();
    });
    connect(vp, &GridView::keyDown, this, [this, vs, vt](int key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_Escape)
            return;
        // From row 3 the stake grid moves to row 4 and the focus to its left side. On the last row
        // the stake stays and only the focus goes back. Column 0 holds the numbers, so the column
        // is at least 1.
        if (GridTracdoc.row() < GridTracdoc.rowCount() - 1)
            vs->setCurrentCell(std::max(1, GridTracdoc.col()), GridTracdoc.row() + 1);
        vt->setFocus();
    });
}

// The cross-section box names the stake the entry grids now show.
void TFrameCoordinate::stakeRowShown()
{
    stakeRow_ = GridTracdoc.row();
    ui_->GroupTN->setTitle(stakes.GroupCaption(stakeRow_));
}

// Enter in a stake grid: down one row; on the last row a numbered row is
// added (with its stake record in the stake grid).
void TFrameCoordinate::stakeEnter(GridModel& grid)
{
    // With 5 rows and the cursor on row 4, a sixth row is added, numbered 5, and the cursor moves
    // there. On any earlier row only the cursor moves.
    if (grid.row() >= grid.rowCount() - 1) {
        grid.setRowCount(grid.rowCount() + 1);
        const int r = grid.rowCount() - 1;
        grid.setCell(0, r, QString::number(r));
        // A new stake row needs a record of its own. In an entry grid the current stake's side is
        // stored again, so that its record includes the new row.
        if (&grid == &GridTracdoc)
            stakes.AddNew();
        else
            stakes.StoreAllEntries(&grid == &TNTGrid);
    }
    grid.setCurrentCell(std::max(1, grid.col()), grid.row() + 1);
}

shell::GridEditHooks TFrameCoordinate::StakeGridHooks()
{
    // The hooks are handed to others and may be called after the page is gone. The QPointer then
    // turns null, which() answers None, and none of the hooks touches the page.
    QPointer<TFrameCoordinate> self(this);
    enum class Which { None, Stakes, Left, Right };
    const auto which = [self](GridView* g) {
        if (!self || !g)
            return Which::None;
        if (g == self->view(self->GridTracdoc))
            return Which::Stakes;
        if (g == self->view(self->TNTGrid))
            return Which::Left;
        if (g == self->view(self->TNPGrid))
            return Which::Right;
        return Which::None;
    };
    // After any change of rows the stake records follow the stake rows, and
    // the current stake's entries follow the entry rows.
    const auto follow = [self, which](GridView* g) {
        switch (which(g)) {
        case Which::Stakes: self->stakes.FollowStakeRows(); break;
        case Which::Left: self->stakes.StoreAllEntries(true); break;
        case Which::Right: self->stakes.StoreAllEntries(false); break;
        case Which::None: return;
        }
        self->Modified = true;
    };
    shell::GridEditHooks h;
    // Records are inserted before follow runs, so that the records line up with the rows again.
    // Each of the count inserts uses the same index, so 2 rows at 5 put two new records at 5 and
    // push the old one down to 7.
    h.rowsInserted = [self, which, follow](GridView* g, int at, int count) {
        if (which(g) == Which::Stakes)
            for (int k = 0; k < count; ++k)
                self->stakes.InsertTN(at);
        follow(g);
    };
    // The records of the removed rows go first; following the rows before that would pair the
    // remaining rows with the wrong records.
    h.rowsRemoved = [self, which, follow](GridView* g, int first, int count) {
        if (which(g) == Which::Stakes)
            self->stakes.RemoveTN(first, count);
        follow(g);
    };
    // These changes carry no count of inserted or removed rows, so the records are simply brought
    // into line with the grid.
    h.rowsChanged = [follow](GridView* g, int, int) { follow(g); };
    h.pasted = [follow](GridView* g) { follow(g); };
    h.cellRestored = [follow](GridView* g, int, int, const QString&) { follow(g); };
    return h;
}

coordinates::WorkbookPage TFrameCoordinate::workbookPage()
{
    // Holds pointers to members of this page, so it must not outlive the page; callers build it
    // for one load or save. Names are passed as pointers so that the workbook code can change
    // them.
    coordinates::WorkbookPage w;
    w.Gridtoadogoc2 = &Gridtoadogoc2;
    w.Gridtridotd = &Gridtridotd;
    w.Gridtoadod = &Gridtoadod;
    w.GridLTDB = &GridLTDB;
    w.GridKhac = &GridKhac;
    w.stakes = &stakes;
    w.FileName = &FileName;
    w.FileNameTDD = &FileNameTDD;
    w.FileNameK = &FileNameK;
    w.FileNameTDTN = &FileNameTDTN;
    w.kind = [this] { return kind_; };
    // Starts a project without asking, since the question belongs to the open method that led
    // here.
    w.startNew = [this](ProjectKind k) { newOf(k, false); };
    // Called for its effect on the page's kind, caption and radio buttons; the roles it reads are
    // dropped.
    w.loadIni = [this](const QString& ini) {
        ColumnRoles roles;
        return LoadIniF(ini, roles);
    };
    w.saveIni = [this](const QString& ini) { SaveIniF(ini); };
    w.show = [this] { SolieuShow(); };
    return w;
}
