/*
 * Runs the main window: it shows a drawing or a picture, saves it in other formats, and starts the
 * conversion jobs of its pages. The constructor builds the viewer, the status bar, the jobs, the
 * common-point table and then the pages, because later steps use what earlier ones made. Opening
 * passes through openDrawingFile, which sets the shared state (cadLoaded_, picture_, FileName)
 * that the buttons, Export and the jobs read. Saving passes through Export, which returns the name
 * written, or nothing on failure. Jobs reach the window through callbacks and handle events while
 * they run, so commands that replace the drawing first ask jobs_->anyRunning().
 */
#include "fmain.h"

#include "ui_fmain.h"

#include "companion/drawing_conversion.h"
#include "companion/page_options.h"
#include "companion/start_args.h"
#include "companion/ui/diem_song_trung.h"

#include "datum/drawing_transform.h"
#include "datum/ui/system_group.h"
#include "datum/zones.h"

#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/cad/hpgl.h"
#include "platform/cad/ui/cad_layer_dialog.h"
#include "platform/cad/ui/cad_renderer.h"
#include "platform/cad/ui/cad_view.h"
#include "platform/core/app_paths.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/ini_file.h"
#include "platform/core/progress.h"
#include "platform/core/settings.h"
#include "platform/core/ui/file_drops.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSaveFile>
#include <QStackedWidget>
#include <QStyle>
#include <QSvgGenerator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Points to the window built last; the destructor clears it only when it still points to the
// window being destroyed.
TFMain* FMain = nullptr;

using companion::ExportKind;

namespace {

// Passed as a function to drawingFromArguments and chooseBatch, which use it to test paths on
// disk.
bool isFile(const QString& path) { return QFileInfo(path).isFile(); }

// Stands for a drawing without a file of its own. BtnSaveClick compares FileName with it and turns
// to Save As, so a drawing must not be saved under this bare name.
const QString kBareName = QStringLiteral("Drawing.dwg");
const QString kCaption = QStringLiteral("Xuất bản vẽ");

bool isPictureFile(const QString& path)
{
    // Compared in lower case, so "MAP.JPG" is taken as a picture. openDialogFilter lists the same
    // endings; a kind added here belongs there too.
    static const QStringList kinds = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("tif"),
                                      QStringLiteral("tiff")};
    return kinds.contains(QFileInfo(path).suffix().toLower());
}

QString openDialogFilter()
{
    return QStringLiteral("Bản vẽ và ảnh (*.dxf *.dwg *.plt *.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff);;"
                          "AutoCAD DXF (*.dxf);;AutoCAD DWG (*.dwg);;HPGL2 (*.plt);;"
                          "Ảnh (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff)");
}


// Fills both boxes from a looked-up meridian. Without a value the boxes keep their text, so an
// unknown province does not wipe a meridian that was typed.
void setMeridian(QLineEdit* degrees, QLineEdit* minutes, const std::optional<datum::TProvinceMeridian>& m)
{
    if (!m)
        return;
    degrees->setText(m->degreesText());
    minutes->setText(m->minutesText());
}

// A 32 px tool picture drawn by `draw` on a clear, smoothed canvas.
template <typename Draw>
QIcon drawnIcon(Draw&& draw)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has ended before the pixmap is copied into
        // the icon.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    return QIcon(pm);
}

// The run buttons' two faces: a green triangle to run, a red square to stop,
// visible on light and dark skins alike.
QIcon runIcon(int picture)
{
    // The picture number comes from RunButtonState: 2 gives the stop square, 4 the blue triangle,
    // and other values, such as the 0 used at set-up, the green triangle.
    const bool running = picture == 2;
    return drawnIcon([&](QPainter& p) {
        p.setPen(QPen(QColor(20, 20, 20), 1.5));
        if (running) {
            p.setBrush(QColor(210, 40, 40));
            p.drawRoundedRect(QRectF(6, 6, 20, 20), 3, 3);
        } else {
            // Objects read from a file wait to be drawn: the triangle turns blue.
            p.setBrush(picture == 4 ? QColor(40, 110, 210) : QColor(40, 170, 60));
            const QPointF tri[3] = {{8, 4}, {28, 16}, {8, 28}};
            p.drawPolygon(tri, 3);
        }
    });
}

// "Vừa màn hình": a light screen with a dark frame and four blue corners
// pointing out, seen on light and dark skins alike (the style's own window
// glyph is a black outline only, lost on a dark bar).
QIcon fitIcon()
{
    return drawnIcon([](QPainter& p) {
        p.setPen(QPen(QColor(40, 40, 40), 1.5));
        p.setBrush(QColor(235, 235, 235));
        p.drawRoundedRect(QRectF(3.5, 5.5, 25, 21), 2, 2);
        p.setPen(QPen(QColor(40, 110, 210), 2.5, Qt::SolidLine, Qt::SquareCap));
        const QPointF corners[4][3] = {{{8, 14}, {8, 10}, {12, 10}}, {{20, 10}, {24, 10}, {24, 14}},
                                       {{24, 18}, {24, 22}, {20, 22}}, {{12, 22}, {8, 22}, {8, 18}}};
        for (const auto& c : corners)
            p.drawPolyline(c, 3);
    });
}

// "Mới": a white sheet with a dark edge and a folded corner, seen on light
// skins too (the style's sheet has a pale grey edge, lost on a white bar).
QIcon newSheetIcon()
{
    return drawnIcon([](QPainter& p) {
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
        p.setBrush(QColor(250, 250, 250));
        const QPointF sheet[5] = {{7.5, 3.5}, {19.5, 3.5}, {25.5, 9.5}, {25.5, 28.5}, {7.5, 28.5}};
        p.drawPolygon(sheet, 5);
        p.setBrush(QColor(205, 205, 205));
        const QPointF fold[3] = {{19.5, 3.5}, {19.5, 9.5}, {25.5, 9.5}};
        p.drawPolygon(fold, 3);
    });
}

} // namespace

// The order matters: the status bar comes before anything that can write to a panel, jobs_ and the
// table come before setupPages connects handlers that use them, and a start file is opened last,
// when all the rest is in place.
TFMain::TFMain(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TFMain>()), drawing_(std::make_unique<platform::cad::CadDocument>())
{
    ui_->setupUi(this);
    FMain = this;
    FStart.start();
    // A name the drawing tools give as "Drawing.dwg" is our DXF.
    TemplateFile = platform::programPath(QStringLiteral("Draw/Drawing.dxf"));
    SettingsFile = settingsFilePath();
    VersionCaption = QStringLiteral("V") + QStringLiteral(VOSTEL_VERSION ".0.0.0").section(QLatin1Char('.'), 0, 3)
                     + QStringLiteral(" (Ngày 28/06/2021)");
    setupViewer();
    setupStatusBar();

    companion::JobWindow w;
    // Open shows its own error, so the jobs get just true or false from it.
    w.open = [this](const QString& path) { return Open(path); };
    w.closeDrawing = [this] { MICloseClick(); };
    w.drawingShown = [this] { return cadShown(); };
    w.fileName = [this] { return FileName; };
    w.status = [this](const QString& text) { setPanelText(3, text); };
    w.progress = [this](bool shown) {
        // A run counts its time from its start.
        if (shown)
            FStart.restart();
        prbProgress->setValue(0);
        prbProgress->setVisible(shown);
    };
    w.changed = [this] { applyRunButtons(); };
    // Called from within a job to keep the window alive. Since events are handled here, a click, a
    // dropped file or a close can arrive in the middle of a run; this is why Newf, OpenF,
    // DropFiles, BtOpenFolderClick and closeEvent test anyRunning() first.
    w.pump = [this] {
        Time();
        platform::pumpEvents();
        return true;
    };
    jobs_ = std::make_unique<companion::TPageJobs>(std::move(w));

    // The table knows the main window through these functions only, and they are called later,
    // when the pages already exist.
    companion_ui::TFDiemSongTrung::Host host;
    host.fileName = [this] { return FileName; };
    host.openDrawing = [this] { OpenF(); };
    host.open = [this](const QString& path) { return Open(path); };
    host.setPickMode = [this](int mode) { setPickMode(mode); };
    host.province = [this] { return ui_->ComboBox12->currentIndex(); };
    host.run = [this] { RunAllExecute(); };
    diemSongTrung_ = new companion_ui::TFDiemSongTrung(std::move(host), this);
    setupTools();
    setupPages();
    connectCadJob();
    connectKmlJob();
    PageMain = ui_->PageMain;
    // The tab is hidden, not removed, so the other pages keep their indexes; index 1 is the first
    // page seen.
    PageMain->setTabVisible(0, false);
    // The page writes the drawing as KML, KMZ or GPX; its tip says so whole.
    PageMain->setTabToolTip(PageMain->indexOf(ui_->TabCadtoKML),
                            QStringLiteral("Chuyển bản vẽ sang KML, KMZ (Google Earth) hoặc GPX (máy GPS)"));
    ui_->SplitterMain->setStretchFactor(0, 3);
    ui_->SplitterMain->setStretchFactor(1, 2);
    ui_->SplitterMain->setSizes({660, 440});
    readViewerOptions(viewerOptionsFilePath());
    move(5, 2);
    platform::acceptFileDrops(this, [this](const QStringList& paths) { DropFiles(paths); });
    // The window sees every key first (F9, the keypad's + and -, Esc), also
    // while an edit of a page has the focus.
    qApp->installEventFilter(this);
    // Set before the signals below are connected, so PageMainChange does not run during the
    // set-up.
    PageMain->setCurrentIndex(1);
    // A click on the tab already in front does not change the index, but still brings the
    // common-point table to that page. The zero timer lets the tab change finish before the index
    // is read. A click on another tab runs PageMainChange twice, so it must stay harmless when
    // repeated.
    connect(PageMain, &QTabWidget::tabBarClicked, this, [this](int) { QTimer::singleShot(0, this, [this] { PageMainChange(); }); });
    connect(PageMain, &QTabWidget::currentChanged, this, [this](int) { PageMainChange(); });
    updateTitle();
    applyRunButtons();
    EnableControls();

    // The window's controls follow the viewer whenever it is idle.
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, [this] { EnableControls(); });
    idle->start(250);

    // Gives an empty path when the arguments name no drawing; the window then starts without one.
    const QString path = companion::drawingFromArguments(arguments, isFile);
    if (!path.isEmpty())
        OpenStartFile(path);
}

TFMain::~TFMain()
{
    // Taken off before the members go, so that no event reaches the filter while jobs_, drawing_
    // and ui_ are being destroyed.
    qApp->removeEventFilter(this);
    if (FMain == this)
        FMain = nullptr;
}

QString TFMain::settingsFilePath() { return platform::programPath(QStringLiteral("brelko.ini")); }
QString TFMain::viewerOptionsFilePath() { return platform::programPath(QStringLiteral("Settings.ini")); }

// ---------------------------------------------------------------- set-up

void TFMain::setupViewer()
{
    // The controller works on the document that drawing_ owns. A reader that fills *drawing_
    // directly, as the HPGL one does, is therefore seen by the controller and the view as well.
    controller_ = new platform::cad::CadController(drawing_.get(), this);
    view_ = new platform::cad::CadView(controller_);
    pictureLabel_ = new QLabel;
    pictureLabel_->setAlignment(Qt::AlignCenter);
    pictureLabel_->setStyleSheet(QStringLiteral("background-color: black;"));
    viewerStack_ = new QStackedWidget(ui_->FsgPaintBox);
    // The stack's order is fixed: index 0 is the CAD view and index 1 the picture label.
    // showPicture switches by these numbers.
    viewerStack_->addWidget(view_);
    viewerStack_->addWidget(pictureLabel_);
    auto* viewerLayout = new QVBoxLayout(ui_->FsgPaintBox);
    viewerLayout->setContentsMargins(0, 0, 0, 0);
    viewerLayout->addWidget(viewerStack_);
    connect(controller_, &platform::cad::CadController::OnMouseMove, this,
            [this](int, int, int, int, double x, double y, double z) { showPointer(x, y, z); });
    connect(controller_, &platform::cad::CadController::OnLoadSave, this, [this](int mode, int step, int percent) {
        // Step 0 is the start and step 2 the end; other steps only move the bar. Mode 0 is a read,
        // any other mode a write.
        if (step == 0)
            setPanelText(2, mode == 0 ? QStringLiteral("Đang đọc bản vẽ...") : QStringLiteral("Đang ghi bản vẽ..."));
        else if (step == 2)
            setPanelText(2, QString());   // done: the panel is the pointer's again
        prbProgress->setValue(step == 2 ? 0 : percent);
        Time();
    });
}

void TFMain::setupStatusBar()
{
    // Least widths of the four panels. Panel 1 shows the elapsed time, panel 2 the pointer or the
    // load message, and panel 3 the file or the job's status; panel 3 alone stretches with the
    // window.
    static const int widths[4] = {3, 50, 300, 500};
    for (int i = 0; i < 4; ++i) {
        panels_[i] = new QLabel;
        panels_[i]->setObjectName(QStringLiteral("StBarPanel%1").arg(i));
        panels_[i]->setTextFormat(Qt::PlainText);
        panels_[i]->setMinimumWidth(widths[i]);
        ui_->StBar->addWidget(panels_[i], i == 3 ? 1 : 0);
    }
    prbProgress = new QProgressBar;
    prbProgress->setObjectName(QStringLiteral("prbProgress"));
    prbProgress->setMaximumWidth(200);
    prbProgress->setRange(0, 100);
    prbProgress->setVisible(false);
    ui_->StBar->addPermanentWidget(prbProgress);
}

void TFMain::setupTools()
{
    const auto icon = [this](QToolButton* b, QStyle::StandardPixmap pm, const QString& text) {
        b->setIcon(style()->standardIcon(pm));
        b->setText(text);
    };
    ui_->BtnNew->setIcon(newSheetIcon());
    ui_->BtnNew->setText(QStringLiteral("Mới"));
    icon(ui_->BtnOpen, QStyle::SP_DialogOpenButton, QStringLiteral("Mở"));
    icon(ui_->BtnSave, QStyle::SP_DialogSaveButton, QStringLiteral("Ghi"));
    icon(ui_->BtnSaveAS, QStyle::SP_DriveFDIcon, QStringLiteral("Ghi thành"));
    icon(ui_->BtOpenFolder, QStyle::SP_DirOpenIcon, QStringLiteral("Nhiều tệp"));
    icon(ui_->btnLayers, QStyle::SP_FileDialogListView, QStringLiteral("Lớp"));
    icon(ui_->BtnPlus, QStyle::SP_ArrowUp, QStringLiteral("+"));
    icon(ui_->BtnMinus, QStyle::SP_ArrowDown, QStringLiteral("-"));
    ui_->btnFitToScreen->setIcon(fitIcon());
    ui_->btnFitToScreen->setText(QStringLiteral("Vừa màn hình"));
    icon(ui_->SBTOpenKML, QStyle::SP_ArrowRight, QStringLiteral("KML"));
    ui_->PanelTools->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (QToolButton* b : {ui_->BtnNew, ui_->BtnOpen, ui_->BtnSave, ui_->BtnSaveAS, ui_->BtOpenFolder, ui_->btnLayers,
                           ui_->BtnPlus, ui_->BtnMinus, ui_->btnFitToScreen, ui_->SBTOpenKML})
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (QToolButton* b : {ui_->BtnNew, ui_->BtnOpen, ui_->BtnSave, ui_->BtnSaveAS, ui_->BtOpenFolder, ui_->btnLayers,
                           ui_->BtnPlus, ui_->BtnMinus, ui_->btnFitToScreen, ui_->SBTOpenKML})
        b->setToolTip(hintText(b->toolTip()));
    // Wraps a command in runGuarded under the window's caption. `fn` is copied into the returned
    // lambda because that lambda is called long after `guarded` has returned.
    const auto guarded = [this](const std::function<void()>& fn) {
        return [this, fn] { platform::runGuarded(kCaption, fn); };
    };
    connect(ui_->BtnNew, &QToolButton::clicked, this, guarded([this] { Newf(); }));
    connect(ui_->BtnOpen, &QToolButton::clicked, this, guarded([this] { OpenF(); }));
    connect(ui_->BtnSave, &QToolButton::clicked, this, guarded([this] { BtnSaveClick(); }));
    connect(ui_->BtnSaveAS, &QToolButton::clicked, this, guarded([this] { BtnSaveASClick(); }));
    connect(ui_->BtOpenFolder, &QToolButton::clicked, this, guarded([this] { BtOpenFolderClick(); }));
    connect(ui_->btnLayers, &QToolButton::clicked, this, guarded([this] { btnLayersClick(); }));
    connect(ui_->BtnPlus, &QToolButton::clicked, this, [this] { BtnPlusClick(); });
    connect(ui_->BtnMinus, &QToolButton::clicked, this, [this] { BtnMinusClick(); });
    connect(ui_->btnFitToScreen, &QToolButton::clicked, this, [this] { btnFitToScreenClick(); });
    connect(ui_->SBTOpenKML, &QToolButton::clicked, this, [this] { OpenKMLDialog(); });
}

// Wraps by measured width in the window's own font, not by a count of letters, since Vietnamese
// and narrow letters differ in width.
QString TFMain::hintText(const QString& hint) const
{
    const QFontMetrics metrics(font());
    return companion::wrapHint(hint, [&](const QString& line) { return metrics.horizontalAdvance(line); });
}

// The index is the button's place among the group's children, thus the order in which the form
// creates them. It is -1 when none is chosen. The zone index is saved in the settings, so moving
// buttons in the form changes what a saved number means.
int TFMain::radioIndex(QGroupBox* group) const
{
    const auto buttons = group->findChildren<QRadioButton*>();
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return i;
    return -1;
}

// The counterpart of radioIndex: an index in range checks that button, and any other, such as -1,
// leaves the group without a choice.
void TFMain::setRadioIndex(QGroupBox* group, int index)
{
    const auto buttons = group->findChildren<QRadioButton*>();
    if (index >= 0 && index < buttons.size()) {
        buttons[index]->setChecked(true);
        return;
    }
    // no selection
    for (QRadioButton* b : buttons) {
        // An exclusive button that is checked cannot be unchecked by itself, so exclusiveness is
        // lifted for the change and then put back.
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

void TFMain::setupPages()
{
    // First choices, set before the system groups are made because takeProvinceMeridian reads
    // these boxes. FormShow later replaces the one of ComboBox12 with the saved province.
    ui_->CBoxDiaphuongcu->setCurrentIndex(19);
    ui_->CBoxDiaphuongmoi->setCurrentIndex(16);
    ui_->ComboBox12->setCurrentIndex(19);
    // These wait disabled until FormShow enables them at the first showing.
    for (QWidget* w : {static_cast<QWidget*>(ui_->LCBoxViewElevation), static_cast<QWidget*>(ui_->CBoxViewElevation),
                       static_cast<QWidget*>(ui_->CBoxTomaudagiac), static_cast<QWidget*>(ui_->CBoxMorongMatdat)})
        w->setEnabled(false);
    ui_->ButtonStop->setIcon(runIcon(0));
    ui_->ButtonStop1->setIcon(runIcon(0));
    ui_->ButtonStop->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ui_->ButtonStop1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(ui_->ButtonStop, &QToolButton::clicked, this, [this] { ButtonStopClick(); });
    connect(ui_->ButtonStop1, &QToolButton::clicked, this, [this] { ButtonStop1Click(); });

    // `activated` comes from the user's choice and not from setCurrentIndex. Code that sets these
    // boxes must therefore call the change method itself, as FormShow does with ComboBox12Change.
    connect(ui_->ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(ui_->ComboBox12, &QComboBox::activated, this, [this] { ComboBox12Change(); });
    // Covers a province typed into the box, which does not have to end in a choice from the list.
    connect(ui_->ComboBox12->lineEdit(), &QLineEdit::editingFinished, this, [this] { ComboBox12Change(); });
    // Each group's meridian follows its own province: choosing one group's
    // system or province never writes into the other group's boxes.
    const auto tableOf = [](int system) {
        // Tells a TSystemGroup which province table gives the meridian for a system; both groups
        // share this one rule. A system with neither table gets None.
        const companion::SystemGroupLayout g = companion::systemGroupLayout(system);
        return g.meridianFromVN2000 ? datum_ui::ProvinceTable::VN2000
               : g.meridianFromHN72 ? datum_ui::ProvinceTable::HN72
                                    : datum_ui::ProvinceTable::None;
    };
    cadOld_ = std::make_unique<datum_ui::TSystemGroup>(ui_->CBoxHetoadocu, ui_->CBoxDiaphuongcu, ui_->EDocu, ui_->EPhutcu, tableOf);
    cadNew_ = std::make_unique<datum_ui::TSystemGroup>(ui_->CBoxHetoadomoi, ui_->CBoxDiaphuongmoi, ui_->EDomoi, ui_->EPhutmoi, tableOf);
    cadOld_->takeProvinceMeridian();
    cadNew_->takeProvinceMeridian();
    // One system may force the other, so the second box follows the first. Because setCurrentIndex
    // does not emit `activated`, the two handlers cannot set each other off in a loop.
    connect(ui_->CBoxHetoadocu, &QComboBox::activated, this, [this](int i) {
        ui_->CBoxHetoadomoi->setCurrentIndex(companion::followingSystem(i, ui_->CBoxHetoadomoi->currentIndex()));
        ChangeStyle();
        if (i == companion::kPlaneSystem)
            diemSongTrung_->FormShow(false);
    });
    connect(ui_->CBoxHetoadomoi, &QComboBox::activated, this, [this](int i) {
        ui_->CBoxHetoadocu->setCurrentIndex(companion::followingSystem(i, ui_->CBoxHetoadocu->currentIndex()));
        ChangeStyle();
        if (i == companion::kPlaneSystem)
            diemSongTrung_->FormShow(false);
    });
    // The pointers are to the members cadOld_ and cadNew_, not to local copies, so they stay valid
    // in the handlers for the life of the window.
    for (auto [box, group] : {std::pair{ui_->CBoxDiaphuongcu, &cadOld_}, std::pair{ui_->CBoxDiaphuongmoi, &cadNew_}}) {
        const auto chosen = [this, g = group] {
            (*g)->provinceChosen();
            ChangeStyle();
        };
        connect(box, &QComboBox::activated, this, chosen);
        // A box has a line edit only when it is editable; only then can a province be typed.
        if (box->lineEdit())
            connect(box->lineEdit(), &QLineEdit::editingFinished, this, chosen);
    }
    for (QRadioButton* b : ui_->RGroupTrongtamHct->findChildren<QRadioButton*>())
        connect(b, &QRadioButton::clicked, this, [this] { ChangeStyle(); });
    for (QRadioButton* b : ui_->sRadioGroup1->findChildren<QRadioButton*>())
        connect(b, &QRadioButton::clicked, this, [this] { jobs_->setKmlOutputKind(radioIndex(ui_->sRadioGroup1)); });
    connect(ui_->CheckBoxTC, &QCheckBox::clicked, this, [this] { CheckBoxTCClick(); });
    // Must come after cadOld_ and cadNew_ are made, since ChangeStyle calls both.
    ChangeStyle();
}

// A missing file leaves the Shx options as they are.
void TFMain::readViewerOptions(const QString& path)
{
    if (!isFile(path))
        return;
    platform::IniFile ini(path);
    const QString section = QStringLiteral("General");
    // Only "0", also with spaces around it, turns SHX off; a value such as "1" or "yes" turns it
    // on. A missing key counts as "0".
    Shx.useShx = ini.readString(section, QStringLiteral("Use SHX"), QStringLiteral("0")).trimmed() != QLatin1String("0");
    Shx.searchPaths = ini.readString(section, QStringLiteral("SHX search paths"), {});
    Shx.defaultPath = ini.readString(section, QStringLiteral("SHX default path"), {});
    Shx.defaultFont = ini.readString(section, QStringLiteral("SHX default font"), {});
}

// ---------------------------------------------------------------- start

void TFMain::FormShow()
{
    // showEvent comes again each time the window is shown. The saved settings are applied only
    // once, or a later showing would undo the user's choices.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    for (QWidget* w : {static_cast<QWidget*>(ui_->LCBoxViewElevation), static_cast<QWidget*>(ui_->CBoxViewElevation),
                       static_cast<QWidget*>(ui_->CBoxTomaudagiac), static_cast<QWidget*>(ui_->CBoxMorongMatdat)})
        w->setEnabled(true);
    const platform::Settings settings(SettingsFile);
    namespace ks = platform::settings;
    // Setting the index does not run ComboBox1Change. The province and zone are set next, and
    // ComboBox12Change then fills the meridian from the province chosen.
    const int system = companion::firstKmlSystem(settings.integer(ks::KmlSystem));
    ui_->ComboBox1->setCurrentIndex(system);
    const int province = settings.integer(ks::KmlProvince);
    ui_->ComboBox12->setCurrentIndex(province);
    setRadioIndex(ui_->RadioGroup1, settings.integer(ks::KmlZone));
    ComboBox12Change();
    // Comes after ComboBox12Change so that the zone suits both the system and the saved choice.
    // Systems with an index above 1 keep the zone read from the settings.
    if (ui_->ComboBox1->currentIndex() <= 1)
        setRadioIndex(ui_->RadioGroup1, companion::firstKmlZone(ui_->ComboBox1->currentIndex(), radioIndex(ui_->RadioGroup1)));
    // The template drawing decides whether KML can be imported: without it the import button is
    // disabled and the ECochu box and its labels are hidden.
    const bool importable = isFile(TemplateFile);
    ui_->SBTOpenKML->setEnabled(importable);
    ui_->ECochu->setVisible(importable);
    ui_->LCochu->setVisible(importable);
    ui_->sLabel2->setVisible(importable);
    // A "Pomvard.exe" beside the program is left alone: nothing here deletes
    // files it did not make.
}

void TFMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

// Saves the choices of the drawing-to-KML page that FormShow reads back. A settings file that does
// not exist is not created here.
void TFMain::SaveInifile()
{
    platform::Settings settings(SettingsFile);
    if (!settings.fileExists())
        return;
    namespace ks = platform::settings;
    settings.setText(ks::KmlSystem, QString::number(ui_->ComboBox1->currentIndex()));
    settings.setText(ks::KmlProvince, QString::number(ui_->ComboBox12->currentIndex()));
    settings.setText(ks::KmlZone, QString::number(radioIndex(ui_->RadioGroup1)));
    QString error;
    if (!settings.save(&error))
        platform::showError(kCaption, error);
}

QString TFMain::leftTitle() const { return QStringLiteral("VOSTEL FOR LINUX 64 BIT"); }

QString TFMain::rightTitle() const
{
    // Only the file name is shown, without its folder; a drawing with no name shows the bare name.
    const QString name = FileName.isEmpty() ? kBareName : QFileInfo(FileName).fileName();
    return VersionCaption + QStringLiteral(" - [") + name + QLatin1Char(']');
}

void TFMain::updateTitle() { setWindowTitle(leftTitle() + QStringLiteral(" - ") + rightTitle()); }

// Opens the file given at the start or dropped on the window. It does not ask about unsaved
// changes; DropFiles does that before the call.
void TFMain::OpenStartFile(const QString& path)
{
    FileName = path;
    updateTitle();
    // The page the sender asked for comes first, so that a drawing that cannot
    // be read still leaves the hint taken and the page shown.
    const int page = companion::takePageHint(companion::pageHintFilePath(path));
    // Tab 0 is hidden, so a hint other than 1 or 2 leaves the page as it is.
    if (page == 1 || page == 2)
        PageMain->setCurrentIndex(page);
    // KML, KMZ and GPX are imports of the drawing-to-KML page; anything else is
    // a drawing for the viewer.
    const QString ext = QFileInfo(path).suffix().toUpper();
    // Compared in upper case, so ".kmz" and ".KMZ" are both imports.
    if (ext == QLatin1String("KML") || ext == QLatin1String("KMZ") || ext == QLatin1String("GPX")) {
        QTimer::singleShot(0, this, [this, path] { OpenKML(path); });
        return;
    }
    // Shown once the window is up, not from inside its construction.
    QString error;
    // openDrawingFile is called and not Open, because Open would show its error box at once, even
    // while the constructor is still running.
    if (!openDrawingFile(path, &error))
        QTimer::singleShot(0, this, [error] { platform::showError(QStringLiteral("VOSTEL"), error); });
}

void TFMain::DropFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    // A drawing is not replaced while a job works on it.
    if (jobs_->anyRunning())
        return;
    // Only the first of several dropped files is looked at. It goes through the same test as the
    // start arguments, so a path refused there is ignored here as well.
    const QString path = companion::drawingFromArguments({paths.first()}, isFile);
    if (path.isEmpty() || !askToSaveChanges())
        return;
    // The default page for a drop; OpenStartFile may still change it when the file comes with a
    // page hint.
    PageMain->setCurrentIndex(1);
    OpenStartFile(path);
}

// ---------------------------------------------------------------- viewer

bool TFMain::cadShown() const { return cadLoaded_; }
// True for a picture too. Commands that need CAD objects test cadShown() instead, since cadLoaded_
// stays false for a picture.
bool TFMain::drawingShown() const { return cadLoaded_ || pictureShown(); }

QString TFMain::panelText(int panel) const { return panels_[panel]->text(); }
void TFMain::setPanelText(int panel, const QString& text) { panels_[panel]->setText(text); }

// Scales from the full picture_ every time, never from the pixmap shown, so repeated resizing does
// not blur it. The shape is kept: a 4000 x 2000 picture in an 800 x 600 viewer is shown as 800 x
// 400. The 64 x 64 floor covers a viewer that has no size yet.
void TFMain::showPicture(bool on)
{
    viewerStack_->setCurrentIndex(on ? 1 : 0);
    if (on && !picture_.isNull())
        pictureLabel_->setPixmap(QPixmap::fromImage(picture_).scaled(viewerStack_->size().expandedTo(QSize(64, 64)),
                                                                     Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFMain::fitSoon()
{
    // Fitted once the viewer has its size.
    QTimer::singleShot(0, this, [this] {
        // Tested again because the drawing may have been closed between the request and the timer.
        if (cadLoaded_) {
            controller_->zoomExtents();
            view_->regen();
        }
    });
}

// Chooses the reader by the file's ending: a picture, HPGL (".plt"), or the controller for all
// else. The old drawing is closed first, so it is gone even when the read fails, and the caller
// must ask about unsaved changes beforehand. `error` must not be null. `path` must not refer to
// FileName itself, which MICloseClick overwrites.
bool TFMain::openDrawingFile(const QString& path, QString* error)
{
    FStart.restart();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    MICloseClick();
    // Written after MICloseClick, which resets this panel to the bare name.
    setPanelText(3, QStringLiteral("Đang mở ") + path + QStringLiteral("..."));
    bool ok = false;
    if (isPictureFile(path)) {
        QImage image(path);
        if (image.isNull()) {
            *error = QStringLiteral("Không đọc được ảnh \"%1\".").arg(QFileInfo(path).fileName());
        } else {
            picture_ = image;
            showPicture(true);
            ok = true;
        }
    } else if (QFileInfo(path).suffix().compare(QLatin1String("plt"), Qt::CaseInsensitive) == 0) {
        // Reads into the shared document without passing through the controller, so the zoom to
        // the whole drawing is asked for here.
        ok = platform::cad::readHpglFile(path, *drawing_, error);
        if (ok) {
            controller_->zoomExtents();
            cadLoaded_ = true;
        }
    } else {
        ok = controller_->FileOpen(path, error);
        cadLoaded_ = ok;
    }
    // MICloseClick has just set the bare name, so the real one is put in after the read. A file
    // that could not be read also leaves its name here, while cadLoaded_ stays false.
    FileName = path;
    setPanelText(3, path + QStringLiteral("..."));
    if (cadLoaded_) {
        view_->regen();
        fitSoon();
    }
    EnableControls();
    prbProgress->setValue(0);
    prbProgress->setVisible(false);
    QApplication::restoreOverrideCursor();
    updateTitle();
    Time();
    return ok;
}

// openDrawingFile with the error shown. The jobs and the table use this form, so they need not
// report the failure again.
bool TFMain::Open(const QString& path)
{
    QString error;
    if (openDrawingFile(path, &error))
        return true;
    platform::showError(kCaption, error);
    return false;
}

// Returns the window to the empty state without asking. Newf and OpenF call askToSaveChanges
// before it; a new caller has to do the same or edits are lost.
void TFMain::MICloseClick()
{
    drawing_->FileNew();
    cadLoaded_ = false;
    // The picture is dropped before showPicture(false), so a later resize has no old picture to
    // bring back.
    picture_ = QImage();
    pictureLabel_->clear();
    showPicture(false);
    view_->regen();
    FileName = kBareName;
    for (int i = 0; i < 3; ++i)
        setPanelText(i, QString());
    setPanelText(3, kBareName);
    prbProgress->setMaximum(100);
    applyRunButtons();
    EnableControls();
}

void TFMain::Newf()
{
    if (jobs_->anyRunning() || !askToSaveChanges())
        return;
    QString error;
    platform::cad::CadDocument probe;
    // The template is first read into a throwaway document. When it is missing or unreadable the
    // user gets the error and the drawing now open is still there, because MICloseClick comes only
    // after this test.
    if (!probe.FileOpen(TemplateFile, &error)) {
        platform::showError(kCaption, error);
        return;
    }
    MICloseClick();
    if (!controller_->FileOpen(TemplateFile, &error)) {
        platform::showError(kCaption, error);
        return;
    }
    // The document must not keep the template's name as its own. Together with the bare FileName
    // this makes the first Save ask for a name instead of writing over the template.
    drawing_->setFileName(QString());
    cadLoaded_ = true;
    view_->regen();
    fitSoon();
    FileName = kBareName;
    updateTitle();
    setPanelText(3, kBareName);
    EnableControls();
}

void TFMain::OpenF()
{
    if (jobs_->anyRunning() || !askToSaveChanges())
        return;
    prbProgress->setVisible(true);
    // openChooser, when set, stands in for the file dialog; an empty answer means cancelled in
    // both cases.
    const QString chosen = openChooser ? openChooser()
                                       : QFileDialog::getOpenFileName(this, QStringLiteral("Mở tệp bản vẽ"), QString(),
                                                                      openDialogFilter());
    if (!chosen.isEmpty()) {
        // Remembered as the name and folder that Save As proposes.
        lastOpened_ = chosen;
        MICloseClick();
        Open(chosen);
    }
    prbProgress->setVisible(false);
    // A single open ends batch mode.
    jobs_->endBatch();
    applyRunButtons();
}

void TFMain::BtnSaveClick()
{
    if (!drawingShown())
        return;
    // A drawing made by Newf has only the bare name, so saving it goes to Save As.
    if (FileName.isEmpty() || FileName == kBareName) {
        BtnSaveASClick();
        return;
    }
    const ExportKind kind = companion::exportKindOfPath(FileName);
    setPanelText(3, QStringLiteral("Đang ghi tệp ") + FileName + QStringLiteral("..."));
    const QString written = Export(FileName, kind);
    if (!written.isEmpty()) {
        // The writer may choose another name than the one asked for; the window follows it so that
        // the next save goes to the same file.
        if (written != FileName) {
            FileName = written;
            updateTitle();
        }
        // Cleared only when a file was written. askToSaveChanges reads this flag afterwards to
        // learn whether the save succeeded.
        drawing_->setModified(false);
    }
    setPanelText(3, FileName);
}

void TFMain::BtnSaveASClick()
{
    if (!drawingShown())
        return;
    const QString proposed = QFileInfo(lastOpened_.isEmpty() ? FileName : lastOpened_).fileName();
    QString path, filter;
    // saveChooser, when set, replaces the dialog and gives both the path and the filter; false
    // means cancelled, and nothing is changed.
    if (saveChooser) {
        if (!saveChooser(proposed, &path, &filter))
            return;
    } else {
        QFileDialog dialog(this, QStringLiteral("Ghi tệp bản vẽ"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QStringList filters = companion::saveDialogFilters();
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.at(1));
        // The dialog starts in the drawing's own folder.
        const QFileInfo current(lastOpened_.isEmpty() ? FileName : lastOpened_);
        if (current.isAbsolute() && current.dir().exists())
            dialog.setDirectory(current.dir());
        dialog.selectFile(proposed);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        path = dialog.selectedFiles().first();
        filter = dialog.selectedNameFilter();
    }
    SaveAs(path, filter);
}

bool TFMain::SaveAs(const QString& path, const QString& filter)
{
    // The format comes from the filter chosen, not from the ending typed; exportFileName then
    // makes the target name from the path and that format.
    const ExportKind kind = companion::kindOfSaveFilter(filter);
    setPanelText(3, QStringLiteral("Đang ghi tệp ") + path + QStringLiteral("..."));
    const QString written = Export(path, kind);
    // Export has already spoken to the user, so only the status panel goes back to the old file,
    // whose name and modified flag are kept.
    if (written.isEmpty()) {
        setPanelText(3, FileName);
        return false;
    }
    // The name actually written, so that the next save finds it.
    FileName = written;
    updateTitle();
    drawing_->setModified(false);
    setPanelText(3, QStringLiteral("Đã ghi xong"));
    setPanelText(3, FileName);
    return true;
}

// Writes the drawing in one format and returns the name written. An empty result means nothing was
// written. FileName is left alone: BtnSaveClick and SaveAs take the result over when it is not
// empty.
QString TFMain::Export(const QString& path, ExportKind kind)
{
    if (kind == ExportKind::None) {
        platform::showMessage(kCaption, QStringLiteral("Định dạng không xác định"), platform::DialogIcon::Warning);
        return {};
    }
    if (companion::isRefusedKind(kind)) {
        platform::showMessage(kCaption, companion::refusedKindMessage(kind), platform::DialogIcon::Warning);
        return {};
    }
    const QString target = companion::exportFileName(path, kind);
    // A picture has no CAD objects to write, so it is turned away here for every format, with a
    // text that depends on the kind asked for.
    if (!cadShown()) {
        platform::showMessage(kCaption,
                              companion::isPictureKind(kind) ? QStringLiteral("Định dạng không xác định")
                                                             : QStringLiteral("Bản vẽ raster không thể lưu thành định dạng CAD"),
                              platform::DialogIcon::Warning);
        return {};
    }
    // Must be matched by the restore below. The cases of the switch therefore leave with break and
    // not with return, or the wait cursor would stay.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error, written = target, note;
    bool ok = false;
    switch (kind) {
    case ExportKind::Dxf:
    case ExportKind::Dwg: {
        const bool wasModified = drawing_->modified();
        // May change `written`, which starts as the target, and may leave a note for the user,
        // shown after the save.
        ok = controller_->FileSaveAs(target, &error, &written, &note);
        // Puts the flag back as it was before the attempt, so unsaved edits are still asked about
        // at closing.
        if (!ok)
            drawing_->setModified(wasModified);
        break;
    }
    case ExportKind::Hpgl:
        ok = platform::cad::writeHpglFile(target, *drawing_, &error, platform::cad::kHpglXScale);
        break;
    case ExportKind::Bmp:
    case ExportKind::Jpeg:
    case ExportKind::Png:
        ok = writePicture(target, kind);
        if (!ok)
            error = QStringLiteral("Không ghi được tệp \"%1\".").arg(target);
        break;
    case ExportKind::Svg:
    case ExportKind::Pdf:
        ok = writeDrawingOnPaper(target, kind, &error);
        break;
    default:
        break;
    }
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // No error text means that the user cancelled, as in the PDF options, so nothing is said.
        if (!error.isEmpty())
            platform::showError(kCaption, error);
        return {};
    }
    if (!note.isEmpty())
        platform::showMessage(kCaption, note);
    return written;
}

// Draws the whole drawing, not the part in view, into an image and writes it. The size follows the
// shape of the extents and the screen; a drawing without valid extents gets the full screen size.
// exportScreenSize, when set, takes the screen's place.
bool TFMain::writePicture(const QString& path, ExportKind kind)
{
    const platform::cad::Box box = drawing_->GetExtentRect();
    const QSize screen = exportScreenSize.isEmpty() ? (this->screen() ? this->screen()->size() : QSize(1920, 1080))
                                                    : exportScreenSize;
    const QSize size = box.valid() ? companion::pictureExportSize(box.maxX - box.minX, box.maxY - box.minY, screen)
                                   : screen;
    if (size.isEmpty())
        return false;
    QImage image(size, QImage::Format_RGB32);
    platform::cad::CadViewport vp;
    vp.width = size.width();
    vp.height = size.height();
    if (box.valid())
        vp.zoomToBox(box, 0);
    // The view's own options are used, so the picture looks as it does on the screen;
    // writeDrawingOnPaper sets a white background and printing instead.
    platform::cad::RenderOptions options = view_->renderOptions();
    platform::cad::CadRenderer::render(image, *drawing_, vp, options);
    // QSaveFile writes beside the target and replaces it only at commit(), so a failed encoding
    // leaves an existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const char* format = kind == ExportKind::Bmp ? "BMP" : kind == ExportKind::Jpeg ? "JPEG" : "PNG";
    if (!image.save(&file, format))
        return false;
    return file.commit();
}

// Paints the whole drawing as SVG or PDF into "<path>.tmp" and renames it when the painting is
// done; an existing file is not touched before that. False with `error` left empty means that the
// PDF options were cancelled.
bool TFMain::writeDrawingOnPaper(const QString& path, ExportKind kind, QString* error)
{
    const platform::cad::Box box = drawing_->GetExtentRect();
    platform::cad::RenderOptions options;
    options.background = Qt::white;
    options.printing = true;
    const QString temporary = path + QStringLiteral(".tmp");
    bool ok = false;
    if (kind == ExportKind::Svg) {
        const QSize size = box.valid() ? companion::pictureExportSize(box.maxX - box.minX, box.maxY - box.minY, {1600, 1600})
                                       : QSize(1600, 1600);
        QSvgGenerator svg;
        svg.setFileName(temporary);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QFileInfo(FileName).fileName());
        svg.setDescription(QStringLiteral("Vostel"));
        QPainter p;
        // `ok` becomes true only when the painter both began and ended well; a begin that fails
        // falls through to the error at the end.
        if (p.begin(&svg)) {
            platform::cad::CadViewport vp;
            vp.width = size.width();
            vp.height = size.height();
            if (box.valid())
                vp.zoomToBox(box, 0.02);
            p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
            platform::cad::CadRenderer::paint(p, *drawing_, vp, options);
            ok = p.end();
        }
    } else {
        PdfExportOptions pdf;
        // pdfOptionsChooser, when set, answers in place of the dialog. Either way a refusal
        // returns before the writer exists, so there is no temporary file to remove.
        if (pdfOptionsChooser) {
            if (!pdfOptionsChooser(&pdf))
                return false;
        } else {
            QDialog dialog(this);
            dialog.setWindowTitle(QStringLiteral("Xuất PDF"));
            auto* form = new QFormLayout(&dialog);
            // The list's order must match sizes[] below: index 0 is A4 and index 4 is A0.
            auto* sizeBox = new QComboBox;
            sizeBox->addItems({QStringLiteral("A4"), QStringLiteral("A3"), QStringLiteral("A2"), QStringLiteral("A1"),
                               QStringLiteral("A0")});
            auto* orientation = new QComboBox;
            orientation->addItems({QStringLiteral("Khổ ngang"), QStringLiteral("Khổ dọc")});
            form->addRow(QStringLiteral("Khổ giấy"), sizeBox);
            form->addRow(QStringLiteral("Hướng giấy"), orientation);
            auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
            buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Đồng ý"));
            buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Hủy"));
            connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
            connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
            form->addRow(buttons);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            pdf.pageSize = sizeBox->currentIndex();
            // The first entry of the orientation list is the landscape one.
            pdf.landscape = orientation->currentIndex() == 0;
        }
        static const QPageSize::PageSizeId sizes[] = {QPageSize::A4, QPageSize::A3, QPageSize::A2, QPageSize::A1,
                                                      QPageSize::A0};
        QPdfWriter writer(temporary);
        // The clamp guards the table against a number from the chooser that is out of range: -1
        // gives A4 and 7 gives A0.
        writer.setPageSize(QPageSize(sizes[std::clamp(pdf.pageSize, 0, 4)]));
        writer.setPageOrientation(pdf.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        writer.setPageMargins(QMarginsF(pdf.marginMm, pdf.marginMm, pdf.marginMm, pdf.marginMm), QPageLayout::Millimeter);
        // Set before the painter begins, because the painting area below is counted in dots of
        // this resolution. A4 landscape with 10 mm margins leaves 277 x 190 mm, about 3272 x 2244
        // dots at 300 dpi.
        writer.setResolution(300);
        writer.setTitle(QFileInfo(FileName).fileName());
        writer.setCreator(QStringLiteral("Vostel"));
        QPainter p;
        if (p.begin(&writer)) {
            // The viewport covers the page inside its margins, so the drawing is fitted to that
            // area.
            const QRect area = p.viewport();
            platform::cad::CadViewport vp;
            vp.width = area.width();
            vp.height = area.height();
            if (box.valid())
                vp.zoomToBox(box, 0.02);
            platform::cad::CadRenderer::paint(p, *drawing_, vp, options);
            ok = p.end();
        }
    }
    if (ok) {
        // QFile::rename does not replace an existing file, so the old one is removed first.
        QFile::remove(path);
        ok = QFile::rename(temporary, path);
    }
    if (!ok) {
        QFile::remove(temporary);
        *error = QStringLiteral("Không ghi được tệp \"%1\".").arg(path);
    }
    return ok;
}

QString TFMain::GetfileName(const QString& path)
{
    // An empty replacement is returned in silence; otherwise the user is told of the folder
    // refused and of the new path before it is returned.
    const QString replacement = companion::replacementPath(path, platform::dataFolder());
    if (!replacement.isEmpty())
        platform::showMessage(kCaption, QStringLiteral("Không ghi được vào thư mục \"%1\", tệp được ghi vào thư mục dữ liệu "
                                                       "của người dùng: \"%2\".")
                                            .arg(QFileInfo(path).absolutePath(), replacement));
    return replacement;
}

// Runs four times a second from the constructor's timer, and also after changes of state. It must
// stay quick and must only set enabled states, never open a dialog or start work.
void TFMain::EnableControls()
{
    const bool shown = drawingShown();
    const bool running = jobs_->anyRunning();
    for (QToolButton* b : {ui_->BtnSave, ui_->BtnSaveAS, ui_->BtnPlus, ui_->BtnMinus, ui_->btnFitToScreen})
        b->setEnabled(shown);
    ui_->btnLayers->setEnabled(cadShown());
    // While a job works on the drawing, nothing replaces it or the batch.
    ui_->BtnOpen->setEnabled(!running);
    ui_->BtnNew->setEnabled(!running);
    ui_->BtOpenFolder->setEnabled(!running);
    const bool enabled = jobs_->runEnabled(cadShown());
    // While a page's job runs its button is the stop button, so it stays enabled even when
    // runEnabled says no; the other page's button has no such exception.
    ui_->ButtonStop->setEnabled(enabled || jobs_->running(companion::kPageKml));
    ui_->ButtonStop1->setEnabled(enabled || jobs_->running(companion::kPageCad));
}

// Brings both run buttons in line with jobs_: hint, label and icon. The jobs call it through the
// `changed` callback, so the buttons keep no state of their own.
void TFMain::applyRunButtons()
{
    const auto apply = [this](QToolButton* button, QLabel* label, int page) {
        const companion::RunButtonState& s = jobs_->button(page);
        button->setToolTip(hintText(s.hint));
        label->setText(s.label);
        button->setIcon(runIcon(s.picture));
    };
    apply(ui_->ButtonStop, ui_->sLabelFX1, companion::kPageKml);
    apply(ui_->ButtonStop1, ui_->sLabelFX2, companion::kPageCad);
    EnableControls();
}

// Counts from the last restart of FStart, which is the latest opening or the start of a run. The
// 32-bit milliseconds would wrap after about 49.7 days.
void TFMain::Time() { setPanelText(1, companion::elapsedText(quint32(FStart.elapsed()))); }

void TFMain::BtnPlusClick()
{
    if (!cadShown())
        return;
    // Twice the scale here and half in BtnMinusClick, so one step undoes the other.
    controller_->zoomBy(2);
    view_->regen();
}

void TFMain::BtnMinusClick()
{
    if (!cadShown())
        return;
    controller_->zoomBy(0.5);
    view_->regen();
}

void TFMain::btnFitToScreenClick()
{
    if (!cadShown())
        return;
    controller_->zoomExtents();
    view_->regen();
}

void TFMain::btnLayersClick()
{
    if (!cadShown())
        return;
    // The dialog works on the document itself, so after an accepted change the view only has to be
    // built again.
    platform::cad::CadLayerDialog dialog(drawing_.get(), this);
    if (dialog.exec() == QDialog::Accepted)
        view_->regen();
}

void TFMain::showPointer(double x, double y, double z)
{
    // During picking the coordinates under the pointer are not written to this panel.
    if (PickMode == 0)
        setPanelText(2, companion::pointerText(x, y, z));
}

// ---------------------------------------------------------------- jobs

void TFMain::RunAllExecute()
{
    // The page is handed over as a function, so jobs_ reads the tab in front at the moment it
    // asks.
    jobs_->RunAllExecute([this] { return PageMain->currentIndex(); });
}

void TFMain::BtOpenFolderClick()
{
    if (jobs_->anyRunning())
        return;
    // The old list goes before the dialog opens. Cancelling therefore hands chooseBatch an empty
    // choice and does not bring the earlier files back.
    jobs_->BatchFileList.clear();
    const QStringList chosen =
        batchChooser ? batchChooser()
                     : QFileDialog::getOpenFileNames(this, QStringLiteral("Chọn nhiều tệp tin AutoCAD dwg, dxf"), QString(),
                                                     QStringLiteral("Định dạng AutoCad (*.dwg *.dxf)"));
    jobs_->chooseBatch(chosen, isFile);
    applyRunButtons();
}

// Reached from both tab signals and safe to repeat: it only sets states from the current index,
// and the table is moved to the page only when it is already visible.
void TFMain::PageMainChange()
{
    ui_->SBTOpenKML->setVisible(PageMain->currentIndex() == companion::kPageKml);
    EnableControls();
    // The common-point table shown serves the page in front.
    if (diemSongTrung_->isVisible() && PageMain->currentIndex() >= companion::kPageKml)
        diemSongTrung_->FormShow(PageMain->currentIndex() == companion::kPageKml);
}

// Fits the page to the chosen system by the layout from kmlSystemLayout. A common-point system
// takes everything from the table, so it shows the table, locks the zone, meridian and province,
// and returns early. The other systems unlock the meridian boxes again.
void TFMain::ComboBox1Change()
{
    const companion::KmlSystemLayout l = companion::kmlSystemLayout(ui_->ComboBox1->currentIndex());
    ui_->CheckBoxDGDCX->setVisible(l.commonPoints);
    if (l.commonPoints) {
        diemSongTrung_->FormShow(true);
        ui_->RadioGroup1->setEnabled(false);
        ui_->EKTdo->setEnabled(false);
        ui_->EKTPhut->setEnabled(false);
        ui_->ComboBox12->setEnabled(false);
        return;
    }
    ui_->EKTdo->setEnabled(true);
    ui_->EKTPhut->setEnabled(true);
    // provinceKept leaves the box as the previous system had it, enabled or not.
    if (!l.provinceKept)
        ui_->ComboBox12->setEnabled(l.provinceEnabled);
    ui_->RadioGroup1->setEnabled(l.zoneEnabled);
    // A negative zone means that the system does not prescribe one, and the user's choice stays.
    if (l.zone >= 0)
        setRadioIndex(ui_->RadioGroup1, l.zone);
    if (l.meridianWgs) {
        ui_->EKTdo->setText(QStringLiteral("105"));
        ui_->EKTPhut->setText(QStringLiteral("0"));
    }
    // Looked up by the province's text, not its index. A province that is not found leaves the
    // boxes as they are, through setMeridian.
    if (l.meridianFromVN2000)
        setMeridian(ui_->EKTdo, ui_->EKTPhut, datum::GetkinhtuyenVN2000(ui_->ComboBox12->currentText()));
    if (l.meridianFromHN72)
        setMeridian(ui_->EKTdo, ui_->EKTPhut, datum::GetkinhtuyenHN72(ui_->ComboBox12->currentText()));
}

// Corrects a typed province and then takes its meridian. The corrected text is selected in the
// list when it is there, otherwise only written into the box; neither step emits `activated`, so
// the method does not call itself.
void TFMain::ComboBox12Change()
{
    const QString fixed = datum::fixProvinceText(ui_->ComboBox12->currentText());
    if (fixed != ui_->ComboBox12->currentText()) {
        const int i = ui_->ComboBox12->findText(fixed);
        if (i >= 0)
            ui_->ComboBox12->setCurrentIndex(i);
        else
            ui_->ComboBox12->setEditText(fixed);
    }
    // Only systems 0 and 2 take their meridian from the province, each from its own table. With
    // the others the meridian and the zone are left alone.
    if (ui_->ComboBox1->currentIndex() == 0) {
        setMeridian(ui_->EKTdo, ui_->EKTPhut, datum::GetkinhtuyenVN2000(ui_->ComboBox12->currentText()));
        ui_->RadioGroup1->setEnabled(true);
    } else if (ui_->ComboBox1->currentIndex() == 2) {
        setMeridian(ui_->EKTdo, ui_->EKTPhut, datum::GetkinhtuyenHN72(ui_->ComboBox12->currentText()));
        ui_->RadioGroup1->setEnabled(false);
    }
}

void TFMain::connectCadJob()
{
    // The function is only registered here. It reads the controls at each run, so a batch file is
    // converted with what the page shows when its turn comes.
    setPageJob(companion::kPageCad, [this](companion::JobRun& run) {
        datum::TTransformControls c;
        c.CBoxHetoadocu = ui_->CBoxHetoadocu->currentIndex();
        c.CBoxHetoadomoi = ui_->CBoxHetoadomoi->currentIndex();
        // A plane system on either side has no datum formula to use, so the run goes by the
        // common-point table.
        if (c.CBoxHetoadocu == companion::kPlaneSystem || c.CBoxHetoadomoi == companion::kPlaneSystem) {
            RunCADtoCAD(run);
            return;
        }
        c.EDocu = ui_->EDocu->text();
        c.EPhutcu = ui_->EPhutcu->text();
        c.EDomoi = ui_->EDomoi->text();
        c.EPhutmoi = ui_->EPhutmoi->text();
        // radioIndex gives -1 when nothing is chosen; max turns that into the first button, so the
        // conversion never sees a negative index.
        c.RGMuichieucu = std::max(0, radioIndex(ui_->RGMuichieucu));
        c.RGMuichieumoi = std::max(0, radioIndex(ui_->RGMuichieumoi));
        c.EHC = ui_->EHQCcu->text();
        c.EHCmoi = ui_->EHQCmoi->text();
        c.RGRgioihantc = std::max(0, radioIndex(ui_->RGRgioihantc));
        c.RGroupTrongtamHct = std::max(0, radioIndex(ui_->RGroupTrongtamHct));
        c.EditTTX = ui_->EditTTX->text();
        c.EditTTY = ui_->EditTTY->text();
        // The common-point archive is read only when HN72 is on one of the two sides. Otherwise
        // the list is empty and a null pointer is passed in its place.
        const bool hn72 = c.CBoxHetoadocu == datum::kDrawHN72 || c.CBoxHetoadomoi == datum::kDrawHN72;
        const datum::CommonPointList points = hn72 ? datum::ReadCommonPointArchive() : datum::CommonPointList{};
        if (!drawing())
            platform::fail(QStringLiteral("Chưa có bản vẽ để tính chuyển"));
        run.output = companion::TransformDrawing(
            *drawing(), run.drawing, c, hn72 ? &points : nullptr,
            [&run, this](int percent) {
                // Values outside 0 to 100 do not move the bar, but the stop request is still
                // answered. Returning false asks the conversion to stop.
                if (percent >= 0 && percent <= 100)
                    prbProgress->setValue(percent);
                return !run.stopRequested();
            },
            &run.systems);
    });
}

// Converts the drawing by the table's fit. The order is needed: the table must be visible and
// filled, the drawing of system 1 must be the one open, and the fit must be solved before its
// result is used. Abort ends the run where the user has already been told or has chosen; fail
// carries a message.
void TFMain::RunCADtoCAD(companion::JobRun& run)
{
    companion_ui::TFDiemSongTrung& table = *diemSongTrung_;
    if (!table.isVisible()) {
        platform::showMessage(QStringLiteral("Thông báo"),
                              QStringLiteral("Bảng tọa độ điểm song trùng đang ẩn, phải bật bảng lên để nhập điểm song trùng."));
        // The table is brought up for input, and this run still ends, since the points have yet to
        // be checked by the user.
        table.FormShow(false);
        throw platform::Abort();
    }
    if (!table.runEnabled())
        platform::fail(QStringLiteral("Hai dòng đầu của bảng tọa độ điểm song trùng phải có tọa độ X của cả Hệ 1 và Hệ 2, "
                                      "bản vẽ chưa được tính chuyển."));
    // Points picked in another drawing: that one is the drawing in system 1.
    if (!table.DrawingHe1.isEmpty() && table.DrawingHe1 != FileName) {
        if (!platform::askYesNo(QStringLiteral("Thông báo"), QStringLiteral("Bản vẽ tính chuyển phải là bản vẽ có tọa độ Hệ 1. Tên tệp: ") +
                                                               table.DrawingHe1 + QStringLiteral(" \" Mở tệp cần tính chuyển \"?")))
            throw platform::Abort();
        if (isFile(table.DrawingHe1) && !Open(table.DrawingHe1))
            throw platform::Abort();
    }
    // Tested after the possible Open above, which replaces the drawing.
    if (!drawing())
        platform::fail(QStringLiteral("Chưa có bản vẽ để tính chuyển"));
    table.setRunning(true);
    // Resets the running state however the method is left, also when Abort or an error is thrown
    // during the fit or the conversion.
    struct Idle {
        companion_ui::TFDiemSongTrung& t;
        ~Idle() { t.setRunning(false); }
    } idle{table};
    // isVisibleTo(this) asks whether the box is shown within the window, whatever the state of the
    // window itself. A tick left in a box that ChangeStyle has hidden does not count.
    const bool report = ui_->CheckBoxDGDCX1->isVisibleTo(this) && ui_->CheckBoxDGDCX1->isChecked();
    // Giainghiem gives false when it was stopped. The second test catches a stop asked for just
    // after the fit.
    if (!table.Giainghiem(report, jobs_->BatchFileList) || run.stopRequested())
        throw platform::Abort();
    // In a batch the table stays open, because the next file comes through this method again and
    // would end at the visibility test.
    if (!run.inBatch)
        table.hide();
    // fit() and model() are the results of the Giainghiem call above. The model is read only now
    // because the fit may have fallen back to another one.
    run.output = companion::TransformDrawingByCommonPoints(*drawing(), FileName, table.fit(), table.model(), [&run, this](int percent) {
        if (percent >= 0 && percent <= 100)
            prbProgress->setValue(percent);
        return !run.stopRequested();
    });
}

// Mode 0 ends picking, 1 picks for system 1 and 2 for system 2. Snapping goes on and off with it,
// so the pointer does not snap outside picking.
void TFMain::setPickMode(int mode)
{
    PickMode = mode;
    controller_->SnapPutMode(mode ? platform::cad::SnapInsertion | platform::cad::SnapEnd | platform::cad::SnapCenter |
                                        platform::cad::SnapNode | platform::cad::SnapMid | platform::cad::SnapPerpendicular |
                                        platform::cad::SnapNearest | platform::cad::SnapIntersection
                                  : 0);
    controller_->SnapPutOn(mode != 0);
}

void TFMain::pickPoint(double x, double y)
{
    platform::cad::Point3 p{x, y, 0};
    platform::cad::Point3 snapped;
    // A snapped point wins over the raw click; with nothing within the tolerance the click itself
    // is taken.
    if (controller_->snapOn() && controller_->snapPoint(x, y, controller_->pickTolerance(), &snapped))
        p = snapped;
    if (PickMode == 1) {
        // The drawing's y goes first: a point at x = 500, y = 2300 is passed as GetHe1(2300, 500).
        diemSongTrung_->GetHe1(p.y, p.x);
    } else if (PickMode == 2) {
        diemSongTrung_->GetHe2(p.y, p.x);
    }
}

// Applies the rules of companion::ChangeStyle, worked out from both systems and the chosen origin.
// It runs after each change of these and may be repeated freely.
void TFMain::ChangeStyle()
{
    const companion::CadPageLayout l = companion::ChangeStyle(
        ui_->CBoxHetoadocu->currentIndex(), ui_->CBoxHetoadomoi->currentIndex(), radioIndex(ui_->RGroupTrongtamHct));
    // Ties one group's widgets to its rules so that the old and the new system go through the same
    // loop. It holds a reference into `l`, so it must not outlive that variable.
    struct Group {
        const companion::SystemGroupLayout& g;
        QComboBox* province;
        QLineEdit *degrees, *minutes;
        QLabel *lDegrees, *lMinutes, *lMeridian;
        QGroupBox* zone;
        QLabel* lHeight;
        QLineEdit* height;
    };
    const Group groups[2] = {
        {l.oldGroup, ui_->CBoxDiaphuongcu, ui_->EDocu, ui_->EPhutcu, ui_->LDocu, ui_->LPhutcu, ui_->LKTcu,
         ui_->RGMuichieucu, ui_->LHQCcu, ui_->EHQCcu},
        {l.newGroup, ui_->CBoxDiaphuongmoi, ui_->EDomoi, ui_->EPhutmoi, ui_->LDomoi, ui_->LPhutmoi, ui_->LKTmoi,
         ui_->RGMuichieumoi, ui_->LHQCmoi, ui_->EHQCmoi},
    };
    for (const Group& g : groups) {
        g.province->setEnabled(g.g.provinceEnabled);
        for (QWidget* w : {static_cast<QWidget*>(g.degrees), static_cast<QWidget*>(g.minutes),
                           static_cast<QWidget*>(g.lDegrees), static_cast<QWidget*>(g.lMinutes),
                           static_cast<QWidget*>(g.lMeridian)})
            w->setEnabled(g.g.meridianEnabled);
        g.zone->setVisible(g.g.zoneVisible);
        g.zone->setEnabled(g.g.zoneEnabled);
        g.lHeight->setVisible(g.g.heightVisible);
        g.height->setVisible(g.g.heightVisible);
    }
    // A group whose system changed shows its province's meridian.
    cadOld_->systemSet();
    // Both groups are told each time; the one whose system has not changed is not meant to take a
    // new meridian.
    cadNew_->systemSet();
    ui_->RGRgioihantc->setVisible(l.limitVisible);
    ui_->RGroupTrongtamHct->setVisible(l.originVisible);
    ui_->GBoxNhapTrongtam->setVisible(l.typedOriginVisible);
    ui_->CheckBoxDGDCX1->setVisible(l.commonPointsShown);
}

// Answers the user's click with a text on which layers the choice takes in.
void TFMain::CheckBoxTCClick()
{
    const QString text =
        ui_->CheckBoxTC->isChecked()
            ? QStringLiteral("A. CÁC ĐỐI TƯỢNG KHÔNG ĐƯỢC TÍNH CHUYỂN GỒM:\r\n1. Các lớp đã tắt (off)\r\n2. Các lớp đông cứng "
                             "(Freeze)\r\n\r\nB. CÁC LỚP KHÁC ĐỀU ĐƯỢC TÍNH CHUYỂN.")
            : QStringLiteral("TẤT CẢ ĐỐI TƯỢNG ĐỀU ĐƯỢC TÍNH CHUYỂN BAO GỒM CẢ:\r\n1. Các lớp đã tắt (off)\r\n2. Các lớp "
                             "đông cứng (Freeze)\r\n3. Các lớp đã khóa (Locked)");
    platform::showMessage(QStringLiteral("THÔNG BÁO"), text);
}

// ---------------------------------------------------------------- keys and close

bool TFMain::eventFilter(QObject* watched, QEvent* event)
{
    // A picture shown keeps filling the viewer as the window changes size.
    if (event->type() == QEvent::Resize && watched == viewerStack_ && pictureShown())
        showPicture(true);
    // Picking common points: a left click gives the point, a right click ends.
    if (PickMode != 0 && watched == view_ && event->type() == QEvent::MouseButtonPress) {
        // Right button: the press is consumed here, so it ends picking and does nothing else in
        // the view.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            setPickMode(0);
            return true;
        }
        if (mouse->button() == Qt::LeftButton && cadShown()) {
            // The controller's cursor is first moved to the place of this press; otherwise
            // cursor() could give the point of an earlier mouse move.
            controller_->mouseMoveScreen(mouse->position().x(), mouse->position().y());
            const platform::cad::Point3 at = controller_->cursor();
            platform::runGuarded(kCaption, [this, at] { pickPoint(at.x, at.y); });
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The application's filter also sees keys sent to objects that are not widgets, such as
        // the window's QWindow; the cast gives null for these and they pass on.
        QWidget* target = qobject_cast<QWidget*>(watched);
        // Limited to this window and the table, so dialogs keep their own Esc and F9.
        if (target && (target->window() == this || target->window() == diemSongTrung_)) {
            if (key->key() == Qt::Key_F9) {
                platform::runGuarded(kCaption, [this] { RunAllExecute(); });
                return true;
            }
            // Only the keypad's keys zoom. The + and - of the main keyboard still reach the edits,
            // where a minus may be part of a number.
            if (key->modifiers() & Qt::KeypadModifier) {
                if (key->key() == Qt::Key_Plus) {
                    BtnPlusClick();
                    return true;
                }
                if (key->key() == Qt::Key_Minus) {
                    BtnMinusClick();
                    return true;
                }
            }
            if (key->key() == Qt::Key_Escape) {
                // Esc goes through closeEvent, so a running job or unsaved changes can still keep
                // the window open.
                close();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// True means that the caller may discard the drawing. No gives true, Cancel gives false, and Yes
// gives true only if the save worked. Pictures and unchanged drawings are not asked about.
bool TFMain::askToSaveChanges()
{
    if (!cadShown() || !drawing_->modified())
        return true;
    const QString name = QFileInfo(FileName.isEmpty() ? kBareName : FileName).fileName();
    const platform::DialogAnswer a =
        platform::askQuestion(kCaption, QStringLiteral("Số liệu có thay đổi, lưu thay đổi vào tệp tin %1?").arg(name),
                              platform::DialogButtons::YesNoCancel);
    if (a == platform::DialogAnswer::No)
        return true;
    if (a != platform::DialogAnswer::Yes)
        return false;
    BtnSaveClick();
    // The flag is the result of the save. For example, Yes followed by a cancelled Save As leaves
    // it set, so false is returned and the drawing stays open.
    return !drawing_->modified();
}

void TFMain::closeEvent(QCloseEvent* event)
{
    // A close can arrive during a run because the job pumps events. It is refused, since the job
    // still works on this window's drawing.
    if (jobs_->anyRunning()) {
        platform::showMessage(kCaption, QStringLiteral("Đang tính chuyển bản vẽ: ấn Dừng tính (F9) trước khi đóng chương trình."));
        event->ignore();
        return;
    }
    if (!askToSaveChanges()) {
        event->ignore();
        return;
    }
    event->accept();
}
