#include "main_form.h"

#include "shell/assembly.h"

#include "shell/core/instance_slot.h"

#include "common/a_string_list.h"

#include "ui_main_form.h"

#include "auto_forms.h"
#include "form_add_name.h"
#include "form_update.h"
#include "form_view_khung.h"
#include "frame_file.h"
#include "frame_gmaps.h"
#include "shell/core/file_utils.h"
#include "shell/editor/form_page_number.h"
#include "platform/grid/ui/grid_view.h"
#include "shell/core/dispatch.h"
#include "shell/core/shell_rules.h"
#include "shell/editor/frame_editors.h"
#include "shell/editor/report_edits.h"
#include "platform/core/report_guard.h"
#include "shell/services/ribbon_state.h"
#include "shell/services/companion_handoff.h"
#include "shell/services/document_commands.h"
#include "shell/services/file_readers.h"
#include "shell/services/page_frames.h"
#include "shell/services/page_tabs.h"
#include "shell/services/program_values.h"
#include "shell/services/result_tabs.h"
#include "shell/services/run_keys.h"
#include "shell/services/run_status.h"
#include "shell/services/timer_duties.h"
#include "shell/services/tab_creators.h"
#include "shell/services/work_frame.h"

#include "common/ui/log.h"
#include "drawing/ui/frame_drawing.h"
#include "monitoring/ui/form_ve_bd_lun.h"
#include "monitoring/ui/form_ve_cdn.h"
#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/cad/ui/cad_view.h"

#include <QKeyEvent>

#include "platform/core/app_paths.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/core/run_host.h"
#include "platform/core/settings.h"
#include "platform/core/ui/file_drops.h"

#include <QLockFile>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>
#include <QTextEdit>
#include <QTimer>
#include <QTabBar>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>

TMainForm* MainForm = nullptr;

namespace {

// ShowFrames is running: a tab it switches does not start it again.
bool showingFrames = false;

const QString kCaption = QStringLiteral("BRELKO");

QString editorName(const TFrameEditors* e)
{
    return e && !e->FileName.isEmpty() ? e->FileName : QStringLiteral("Document.rtf");
}

QString stripQuotes(QString name)
{
    if (name.size() > 1 && name.startsWith(QLatin1Char('"')))
        name.remove(0, 1);
    if (name.size() > 1 && name.endsWith(QLatin1Char('"')))
        name.chop(1);
    return name.trimmed();
}

} // namespace

TMainForm::TMainForm(const TMainFormOptions& options, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TMainForm>()), options_(options)
{
    ui_->setupUi(this);
    MainForm = this;
    // The report editor's and the drawing module's file commands behind the
    // shared New, Open, Save and Save As.
    previousDocumentCommands_ = std::exchange(shell::documentCommands(), shell::programDocumentCommands());
    MainWindowShown = false;
    CommandLinePending = true;
    sPageControl1 = ui_->sPageControl1;
    frameArea_ = ui_->FrameArea;
    // A page that needs more room than the screen gives (a small screen, a
    // large scale factor) scrolls inside the window; it never pushes the
    // window's title bar, ribbon or status bar off the screen.
    if (QLayout* around = frameArea_->parentWidget() ? frameArea_->parentWidget()->layout() : nullptr) {
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("FrameScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        delete around->replaceWidget(frameArea_, scroll);
        scroll->setWidget(frameArea_);
    }
    auto* areaLayout = new QGridLayout(frameArea_);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    shell::setFrameArea(frameArea_);
    shell::setCurrentPageSource([this] { return activePage(); });
    shell::setPageSelector([this](int page) { selectPage(page); });
    // The window's steps of every run's host: the status bar (its panels and
    // the run texts over them) and the report and drawing pages. The
    // questions are the program's dialogs (installed before the window, so
    // that a failed start-up can still say why); the input-error window
    // installs itself when it is made.
    platform::RunHost& host = platform::windowHost();
    previousSteps_ = host;
    previousSink_ = platform::StatusSink::install(this);
    host.status = &shell::windowRunStatus();
    host.report = shell::reportTabOf(shell::PageEditor);
    host.drawing = shell::drawingTabOf(shell::PageDrawing);
    // Before the frames: their grids are wired to these services as they are made.
    buildGridServices();
    // Every report editor the window or a page makes takes the toolbars and keys.
    setEditorCreatedHandler([this](TFrameEditors* e) { wireEditor(e); });
    // A save that cannot be written where it was asked for goes to the data
    // folder; the shared dialogs then start there.
    previousSubstitute_ = SetSubstitutePathProvider([](const QString& path) { return shell::GetfileName(path); });
    previousRedirected_ = SetRedirectedSaveListener([this](const QString& substitute) {
        SaveDialogFolder = QFileInfo(substitute).absolutePath();
    });
    FormPageNumber = new TFormPageNumber(this, [this] { return frontEditor(); });

    FormCreate();

    if (options_.createForms) {
        for (const AutoCreatedForm& form : autoCreatedForms()) {
            if (form.create)
                form.create(this);
            if (form.splashPercent >= 0)
                loading(form.splashPercent);
        }
    }
    registerShellReaders();
    buildSkins();
    bindCommands();
    connect(sPageControl1, &QTabWidget::currentChanged, this, &TMainForm::pageChanged);
    connect(sPageControl1->tabBar(), &QTabBar::tabBarClicked, this, [this] { hideFilePage(); });
    qApp->installEventFilter(this);
    // A run asks before it replaces a report the user edited.
    platform::setReportReplaceQuestion(&editor_reports::askToReplaceReport);
    // Nothing the window hands a command to may be left empty without a word.
    emptyHooks_ = shell::emptyHooks(*this);
    for (const QString& hook : emptyHooks_)
        qWarning("BRELKO: %s", qPrintable(hook));
}

TMainForm::~TMainForm()
{
    platform::setReportReplaceQuestion({});
    qApp->removeEventFilter(this);
    Timer1->stop();
    setEditorCreatedHandler({});
    shell::setRibbonStateListener({});
    SetSubstitutePathProvider(previousSubstitute_);
    SetRedirectedSaveListener(previousRedirected_);
    FormPageNumber = nullptr;
    FormAddName = nullptr;
    FormViewKhung = nullptr;
    FUpdate = nullptr;
    for (const shell::PageRow& row : options_.pages)
        for (const shell::PageReader& reader : row.readers)
            shell::unregisterFileReader(reader.reader);
    for (int id : timerDutyIds_)
        shell::removeTimerDuty(id);
    setCurrentFileNameHandler({});
    shell::unregisterFileReader(shell::FileReader::Log_LoadFromFile);
    shell::setFrameArea(nullptr);
    shell::setCurrentPageSource({});
    shell::setPageSelector({});
    platform::RunHost& host = platform::windowHost();
    host.status = previousSteps_.status;
    host.report = previousSteps_.report;
    host.drawing = previousSteps_.drawing;
    platform::StatusSink::install(previousSink_);
    platform::useSettingsFile(previousSettingsFile_);
    // The frames go with the window; so do the pointers to them.
    FrameFile = nullptr;
    EditorFrameMain = nullptr;
    DrawingFrameMain = nullptr;
    for (const shell::PageRow& row : options_.pages)
        if (row.frame)
            *row.frame = nullptr;
    shell::forgetResultTabs();
    shell::documentCommands() = previousDocumentCommands_;
    MainWindowShown = false;
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::loading(int percent)
{
    if (options_.loading)
        options_.loading(percent);
}

void TMainForm::FormCreate()
{
    // The design sizes are for 96 dpi; the display's own ratio replaces the
    // text width of a letter, which depends on fonts this system may lack.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    ScreenScaleFactor = shell::snapScaleFactor(screen ? screen->logicalDotsPerInch() / 96.0 : 1.0);
    sPageControl1->setTabText(0, QString(10, QLatin1Char(' ')));
    MainFormCreate();
    platform::acceptFileDrops(this, [this](const QStringList& paths) { DropFiles(paths); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TMainForm::Hh);
    Timer1->start();

    addAction(ui_->RunALL);
    connect(ui_->RunALL, &QAction::triggered, this, &TMainForm::RunALLExecute);
    addAction(ui_->ApplicationExit);
    connect(ui_->ApplicationExit, &QAction::triggered, this, &QWidget::close);
    addAction(ui_->PrintFrameFile);
    connect(ui_->PrintFrameFile, &QAction::triggered, this, [this] { platform::runGuarded(kCaption, [this] { PrintFrameFileExecute(); }); });
    const std::pair<QAction*, void (TMainForm::*)()> commands[] = {
        {ui_->NewAction, &TMainForm::NewExecute}, {ui_->OpenAction, &TMainForm::OpenExecute},
        {ui_->SaveAction, &TMainForm::SaveExecute}, {ui_->SaveASAction, &TMainForm::SaveASExecute},
        {ui_->OpenRecentAction, &TMainForm::OpenRecentExecute}};
    for (const auto& [action, slot] : commands) {
        addAction(action);
        connect(action, &QAction::triggered, this, slot);
    }
}

void TMainForm::MainFormCreate()
{
    RedirectedSaveCount = 0;
    loading(2);
    // Every reader and writer of brelko.ini uses the file the window starts with.
    previousSettingsFile_ = platform::useSettingsFile(options_.settingsFile.isEmpty() ? platform::settingsFilePath()
                                                                                      : options_.settingsFile);
    const platform::Settings settings;

    loading(4);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const auto g = shell::startWindowGeometry(settings.integer(platform::settings::Width),
                                              settings.integer(platform::settings::Height), ScreenScaleFactor,
                                              available.width(), available.height());
    resize(g.width, g.height);
    QPoint position = available.center() - QPoint(g.width / 2, g.height / 2);
    if (g.left)
        position.setX(*g.left);
    if (g.top)
        position.setY(*g.top);
    // The window comes back where it was left when that place is on a screen.
    if (settings.has(platform::settings::Top) && settings.has(platform::settings::Left)) {
        const int top = settings.integer(platform::settings::Top);
        const int left = settings.integer(platform::settings::Left);
        if (available.contains(QPoint(left + 40, top + 10)))
            position = QPoint(left, top);
    }
    // A second copy of the program opens a title bar aside from the first.
    position += shell::instanceOffset(shell::claimInstanceSlot(options_.instanceFolder, &instanceLock_));
    // The window's least size gives way to a screen smaller than it (a small
    // screen, a large scale factor), so that all of the window stays reachable.
    const QRect reachable = shell::fitToScreen(QRect(available.topLeft(), minimumSize()), available);
    setMinimumSize(reachable.size());
    const QRect placed = shell::fitToScreen(QRect(position, QSize(g.width, g.height)), available);
    resize(placed.size());
    move(placed.topLeft());

    loading(5);
    loading(6);
    int page = shell::startPage(settings.integer(platform::settings::ActivePage));
    if (page < 0 || page >= shell::PageCount)
        page = shell::PageEditor;
    {
        const QSignalBlocker blocker(sPageControl1);
        sPageControl1->setCurrentIndex(page);
    }
    PageOld = page;
    const QString state = settings.text(platform::settings::WindowState);
    if (state == QLatin1String("wsMaximized"))
        setWindowState(windowState() | Qt::WindowMaximized);
    else if (state == QLatin1String("wsNormal"))
        setWindowState(windowState() & ~Qt::WindowMaximized);

    loading(7);
    buildRibbon();
    buildStatusBar();
    CreatFrame();
}

void TMainForm::CreatFrame()
{
    const int start = activePage();
    QLayout* area = frameArea_->layout();
    loading(8);
    if (start == shell::PageDrawing)
        CreadFDrawMain();

    loading(12);
    if (!EditorFrameMain) {
        EditorFrameMain = new TFrameEditors(frameArea_);
        EditorFrameMain->setObjectName(QStringLiteral("EditorFrameMain"));
        QFont font(QStringLiteral("Times New Roman"));
        font.setPointSize(13);
        EditorFrameMain->editor()->setFont(font);
        area->addWidget(EditorFrameMain);
        EditorFrameMain->hide();
        wireEditor(EditorFrameMain);
    }
    makeFilePage();
    for (const shell::PageRow& row : options_.pages) {
        if (row.frame) {
            if (row.splashPercent >= 0)
                loading(row.splashPercent);
            if (!*row.frame) {
                TWorkFrame* frame = row.createFrame ? row.createFrame(frameArea_) : nullptr;
                if (!frame)
                    frame = new TWorkFrame(row.frameName, row.documentName, frameArea_);
                frame->setParent(frameArea_);
                area->addWidget(frame);
                frame->hide();
                *row.frame = frame;
                // A switch between the page's grid, report and drawing tabs
                // brings the ribbon groups of what is now in front (the page
                // itself shows its file name).
                connect(frame->tabs(), &QTabWidget::currentChanged, this, [this, frame] {
                    if (!MainWindowShown || showingFrames || !frame->isVisible())
                        return;
                    ActiveEditorFrame = GetFrameActiveE();
                    ActiveDrawingFrame = GetFrameActiveD();
                    showRibbonGroups();
                    const bool report = ActiveEditorFrame && ActiveEditorFrame->isVisible();
                    GotoPage->setVisible(report);
                    if (auto* go = ribbonControl(QStringLiteral("sBGotoPage")))
                        static_cast<QWidget*>(go)->setVisible(report);
                    sTrackBar3->setVisible(report);
                });
                if (row.frameCreated)
                    row.frameCreated();
            }
        }
        plugInPage(row);
    }
    if (auto* maps = qobject_cast<TFGmaps*>(FGmaps))
        connect(maps, &TFGmaps::Page1Change, this, [this, maps](int index) {
            if (index == 1) {
                CreatFrameDrawGmaps();
            } else {
                maps->map().Launch();
                maps->map().widget()->setFocus();
            }
            ShowFrames();
        });
    TabFrame(start);
}

void TMainForm::plugInPage(const shell::PageRow& row)
{
    for (const shell::PageReader& reader : row.readers)
        shell::registerFileReader(reader.reader, reader.read);
    for (const std::function<void()>& duty : row.timerDuties)
        timerDutyIds_.push_back(shell::addTimerDuty(duty));
}

void TMainForm::registerShellReaders()
{
    setCurrentFileNameHandler([this](const QString& name) { setCurrentFileName(name); });
    if (Log) {
        shell::registerFileReader(shell::FileReader::Log_LoadFromFile, [](const QString& path, const QString&) {
            if (!Log)
                return;
            Log->LoadFromFile(path);
            Log->Save->setToolTip(QStringLiteral("Ghi dữ liệu"));
            if (Log->isVisible())
                Log->showNormal();
            else
                Log->show();
        });
        connect(Log, &TLog::closed, this, [] { CommandLinePending = false; });
    }
}

void TMainForm::buildStatusBar()
{
    static const int widths[7] = {209, 150, 60, 450, 140, 60, 60};
    QStatusBar* bar = ui_->StatusBar1;
    for (int i = 0; i < 7; ++i) {
        panels_[i] = new QLabel(bar);
        panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panels_[i]->setTextFormat(Qt::PlainText);
        int width = int(platform::roundToInt(widths[i] * ScreenScaleFactor));
        if (i == 6) // the clock must show its date whole in any font
            width = std::max(width, panels_[i]->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00 00/00/0000")) + 12);
        if (i == 5) // and the map's zoom its level whole
            width = std::max(width, panels_[i]->fontMetrics().horizontalAdvance(QStringLiteral("Zoom=00")) + 12);
        if (i == 3) {
            // The message panel gives way on a narrow window, so that the
            // clock and the zoom bar at the right end stay on the screen.
            panels_[i]->setMinimumWidth(width / 4);
            panels_[i]->setMaximumWidth(width);
            panels_[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        } else {
            panels_[i]->setFixedWidth(width);
        }
        panelWidths_[i] = width;
        bar->addWidget(panels_[i], i == 3 ? 1 : 0);
        if (i == 3) {
            ProgressBar1 = new QProgressBar(bar);
            ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
            ProgressBar1->setFixedWidth(int(platform::roundToInt(158 * ScreenScaleFactor)));
            ProgressBar1->hide();
            bar->addWidget(ProgressBar1);
        }
    }
}

// The panels keep their widths on a window wide enough for them. On a
// narrower one (a small screen at a large scale) the wide panels at the left
// give way in proportion, to three fifths of their widths at most, so that
// the clock and the zoom bar at the right-hand end stay on the screen.
void TMainForm::fitStatusPanels()
{
    QStatusBar* bar = ui_->StatusBar1;
    if (!bar || !bar->layout() || !panels_[0])
        return;
    static const int giving[] = {0, 1, 4};
    // What the bar needs with those panels at their full widths.
    int need = bar->layout()->minimumSize().width(), room = 0;
    for (int i : giving) {
        need += panelWidths_[i] - panels_[i]->minimumWidth();
        room += panelWidths_[i] * 2 / 5;
    }
    // The bar is never narrower than its minimum: the window's width is what it has.
    const int give = std::clamp(need - width(), 0, room);
    for (int i : giving) {
        const int most = panelWidths_[i] * 2 / 5;
        const int width = panelWidths_[i] - (give > 0 ? int((long long)most * give / std::max(room, 1)) + 1 : 0);
        if (panels_[i]->minimumWidth() != width || panels_[i]->maximumWidth() != width)
            panels_[i]->setFixedWidth(width);
    }
}

QLabel* TMainForm::StatusPanel(int index) const { return index >= 0 && index < 7 ? panels_[index] : nullptr; }

int TMainForm::activePage() const { return sPageControl1->currentIndex(); }

void TMainForm::setCurrentFileName(const QString& path)
{
    FileName = path;
    const int page = activePage();
    // A page without a document (or the map pages) shows the program's name alone.
    const QString title = page == shell::PageGoogleMaps || page == shell::PageWeb || QFileInfo(path).fileName().isEmpty()
                              ? QStringLiteral("BRELKO")
                              : QFileInfo(path).fileName() + QStringLiteral(" - BRELKO");
    setWindowTitle(title);
    if (sTitleBar1Items18)
        sTitleBar1Items18->setText(title);
    if (!path.isEmpty() && QFileInfo(path).isAbsolute())
        SaveDialogFolder = QFileInfo(path).absolutePath();
}

void TMainForm::selectPage(int page)
{
    {
        const QSignalBlocker blocker(sPageControl1);
        sPageControl1->setCurrentIndex(page);
    }
    PageOld = page;
    ShowFrames();
    fitRibbonCaptions();
}

void TMainForm::pageChanged(int page)
{
    fitRibbonCaptions();
    if (!MainWindowShown)
        return;
    ShowFrames();
    PageOld = page;
}

void TMainForm::TabFrame(int page)
{
    if (page < 1 || page > 10)
        return;
    if (page == shell::PageDrawing && !DrawingFrameMain)
        CreadFDrawMain();
    QWidget* frames[11] = {nullptr, EditorFrameMain, DrawingFrameMain, FrameAPNET, FrameADNET, FrameCoordinate,
                           FFrameChangeCoordinate, FrameProfileSection, FrameGPS, FGmaps, FrameWebBrows};
    if (FrameFile)
        FrameFile->hide();
    for (int p = 1; p <= 10; ++p)
        if (frames[p] && p != page)
            frames[p]->hide();
    if (frames[page]) {
        frames[page]->show();
        frames[page]->raise();
    }
}

void TMainForm::ShowFrames()
{
    const QScopedValueRollback<bool> guard(showingFrames, true);
    const int page = activePage();
    TabFrame(page);
    ActiveEditorFrame = nullptr;
    ActiveDrawingFrame = nullptr;
    for (int i = 0; i <= 5; ++i)
        panels_[i]->clear();
    QString name = FileName;
    auto pageName = [](TWorkFrame* frame, TFrameEditors* report, TFrameDrawing* drawing, const QString& reportTab,
                       const QString& drawingTab) {
        const QString tab = frame->activeTabCaption();
        if (drawing && tab == drawingTab)
            return drawing->FileNameDWG;
        if (report && tab == reportTab)
            return editorName(report);
        return frame->FileName;
    };
    switch (page) {
    case shell::PageEditor:
        if (EditorFrameMain) {
            EditorFrameMain->setFocus();
            name = editorName(EditorFrameMain);
        }
        break;
    case shell::PageDrawing:
        CreadFDrawMain();
        if (DrawingFrameMain) {
            DrawingFrameMain->setVisible(true);
            DrawingFrameMain->setFocus();
            name = DrawingFrameMain->FileNameDWG;
        }
        break;
    case shell::PagePlaneNet:
        if (FrameAPNET)
            name = pageName(FrameAPNET, EditorFramePlaneNet, DrawingFramePlaneNet, QStringLiteral("Kết quả"),
                            QStringLiteral("Bản vẽ lưới"));
        break;
    case shell::PageLevelNet:
        if (FrameADNET)
            name = pageName(FrameADNET, EditorFrameLevelNet, DrawingFrameLevelNet, QStringLiteral("Kết quả"),
                            QStringLiteral("Bản vẽ lưới"));
        break;
    case shell::PageCoordinate:
        if (FrameCoordinate)
            name = pageName(FrameCoordinate, EditorFrameCoord, DrawingFrameCoord, QStringLiteral("Kết quả"),
                            QStringLiteral("Bản vẽ"));
        break;
    case shell::PageTransform:
    case shell::PageProfile:
        if (TWorkFrame* frame = workFrameOfPage(page))
            name = frame->FileName;
        break;
    case shell::PageGNSS:
        if (EditorFrameGNSS)
            name = EditorFrameGNSS->FileName;
        break;
    case shell::PageGoogleMaps:
        CreatFrameDrawGmaps();
        name.clear();
        break;
    case shell::PageWeb:
        name.clear();
        break;
    default:
        break;
    }
    ActiveEditorFrame = GetFrameActiveE();
    ActiveDrawingFrame = GetFrameActiveD();
    setCurrentFileName(name);
    showRibbonGroups();
    if (page != shell::PageProfile)
        SetViewTNFalse();
    // "Tới trang" and the report's zoom only while a report is in front; the
    // map's zoom on the map page's map tab.
    const bool report = ActiveEditorFrame && ActiveEditorFrame->isVisible();
    GotoPage->setVisible(report);
    if (auto* go = ribbonControl(QStringLiteral("sBGotoPage")))
        static_cast<QWidget*>(go)->setVisible(report);
    sTrackBar3->setVisible(report);
    const bool map = !report && page == shell::PageGoogleMaps && FGmaps && FGmaps->isVisible()
                  && FGmaps->activeTabCaption() != QStringLiteral("Bản vẽ");
    TrbZoom->setVisible(map);
    if (report)
        setPanelText(5, QStringLiteral("%1%").arg(ActiveEditorFrame->zoom()));
    else if (map)
        setPanelText(5, QStringLiteral("Zoom=%1").arg(TrbZoom->value()));
    else
        setPanelText(5, QString());
    // The pop-up of the ribbon and of title item 15 follows what is in front.
    currentPopup_ = QStringLiteral("PopupDialogs");
    if (!report && !(ActiveDrawingFrame && ActiveDrawingFrame->isVisible())) {
        if (page == shell::PagePlaneNet || page == shell::PageLevelNet)
            currentPopup_ = QStringLiteral("PopupDialogsBS");
        else if (page == shell::PageCoordinate)
            currentPopup_ = QStringLiteral("PopupDialogsTD");
    }
    if (page == shell::PageTransform && !report)
        currentPopup_ = QStringLiteral("PopupMenuCTD");
}

void TMainForm::DispatchFile(const QString& path)
{
    const shell::DispatchAction a = shell::routeFile(path, shell::dispatchContext(activePage()));
    if (a.reader != shell::FileReader::None) {
        if (a.createMainDrawing)
            CreadFDrawMain();
        if (a.page >= 0)
            selectPage(a.page);
        platform::runGuarded(kCaption, [&] { shell::callFileReader(a.reader, path, a.extension); });
        // A package report compiled: its report, now shown, is the current file.
        if (a.reader == shell::FileReader::BientapGPS_RunBT)
            return;
    }
    setCurrentFileName(a.currentFileName);
}

void TMainForm::FormActivate()
{
    if (!CommandLinePending || options_.arguments.isEmpty())
        return;
    const QString name = shell::commandLineFileName(options_.arguments, [](const QString& p) { return QFileInfo(p).isFile(); });
    if (!QFileInfo(name).isFile())
        return;
    CommandLinePending = false;
    DispatchFile(name);
}

void TMainForm::DropFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    QString name = paths.first().trimmed();
    if (!QFileInfo(name).isFile())
        name = stripQuotes(name);
    if (QFileInfo(name).isFile())
        DispatchFile(name);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == sPageControl1)
        fitRibbonCaptions();
    // The bar resized, or a zoom bar shown or hidden in it.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        && (watched == ui_->StatusBar1 || watched == this))
        fitStatusPanels();
    if (event->type() == QEvent::Resize && !styledGrids_.isEmpty()) {
        // A grid's form or frame resized: its fonts follow the window's.
        for (const QPointer<QWidget>& w : styledGrids_)
            if (w && w->parent() == watched)
                if (auto* g = qobject_cast<platform::GridView*>(w.data()))
                    SetGridFontsize(g);
    }
    if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const QString hint = widget->toolTip();
        if (!hint.isEmpty() && widget->window() == this) {
            const QFontMetrics metrics(QToolTip::font());
            const QStringList parts = shell::wrapHintParts(
                hint, [&](const QString& text) { return int(platform::roundToInt(metrics.horizontalAdvance(text) / ScreenScaleFactor)); });
            if (parts.size() > 1) {
                // Texts stay plain: each line is escaped before the breaks go in.
                QStringList lines;
                for (const QString& part : parts)
                    lines << part.toHtmlEscaped();
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                                   QStringLiteral("<p style='white-space:pre'>") + lines.join(QStringLiteral("<br>"))
                                       + QStringLiteral("</p>"),
                                   widget);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

void TMainForm::FormShow()
{
    MainWindowShown = true;
    SkinEditors();
    CompanionExePath = platform::programPath(QStringLiteral("Vostel"));
    ShowFrames();
    fitRibbonCaptions();
    // The check never holds up the window: it runs on its own and only
    // reports through the File page, the title bar and the status bar.
    if (options_.updateCheck)
        startUpdateCheck();
    // Without a window manager the window may never be activated; the file on
    // the command line must open all the same.
    QTimer::singleShot(0, this, &TMainForm::FormActivate);
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QTimer::singleShot(0, this, &TMainForm::FormActivate);
}

void TMainForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        ActiveDrawingFrame && ActiveDrawingFrame->isVisible()) {
        platform::cad::CadController* c = ActiveDrawingFrame->controller();
        if (c && (c->currentCommand() != 0 || c->document()->SelCount() > 0)) {
            c->escape();
            ActiveDrawingFrame->view()->regen();
            event->accept();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

void TMainForm::writeSettings()
{
    platform::Settings settings;
    const bool maximized = isMaximized();
    // A maximised window keeps the place and size it goes back to.
    const QRect normal = maximized && normalGeometry().isValid() ? normalGeometry() : QRect(pos(), size());
    settings.setInteger(platform::settings::Top, normal.y());
    settings.setInteger(platform::settings::Left, normal.x());
    settings.setInteger(platform::settings::Width, platform::roundToInt(normal.width() / ScreenScaleFactor));
    settings.setInteger(platform::settings::Height, platform::roundToInt(normal.height() / ScreenScaleFactor));
    settings.setInteger(platform::settings::ActivePage, activePage());
    settings.setText(platform::settings::WindowState, maximized ? QStringLiteral("wsMaximized") : QStringLiteral("wsNormal"));
    QString error;
    if (!settings.save(&error))
        platform::showError(kCaption, error);
}

bool TMainForm::FormClose()
{
    writeSettings();
    // Each page is asked in turn. Cancel keeps the program open and asks no
    // further page; a page whose save failed keeps it open too, after the
    // others have been asked, so that nothing is lost.
    std::vector<std::function<void()>> questions;
    for (const shell::PageRow* row : shell::closeRows(options_.pages))
        questions.push_back(row->saveQuestion);
    if (Log)
        questions.push_back([] { Log->CheckFileSave(); });
    // The monitoring windows keep tables of their own, asked for as the pages are.
    questions.push_back([] {
        if (FormVeBDLun)
            FormVeBDLun->CheckFileSave();
    });
    questions.push_back([] {
        if (FormVeCDN)
            FormVeCDN->CheckFileSave();
    });
    bool failed = false;
    for (const auto& question : questions) {
        try {
            question();
        } catch (const platform::Abort&) {
            return false;
        } catch (const platform::Failure& f) {
            platform::showError(kCaption, f.message());
            failed = true;
        } catch (const std::exception& e) {
            platform::showError(kCaption, QString::fromUtf8(e.what()));
            failed = true;
        }
    }
    if (failed)
        return false;
    if (Log)
        Log->hide();
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

void TMainForm::MainformShow(const QString& St1, int64_t Idext, int64_t IdextMax) { ::MainformShow(St1, Idext, IdextMax); }

void TMainForm::MainformShow1(const QString& St1) { ::MainformShow1(St1); }

void TMainForm::ObExit()
{
    for (QLabel* panel : panels_)
        panel->clear();
}

int TMainForm::TextW(const QString& text, const QFont& font) const
{
    return QFontMetrics(font).horizontalAdvance(text);
}

void TMainForm::Hh()
{
    const QDateTime now = QDateTime::currentDateTime();
    panels_[6]->setText(now.time().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ')
                        + now.date().toString(QStringLiteral("d/M/yyyy")));
    platform::runGuarded(kCaption, [] { shell::runTimerDuties(); });
}

void TMainForm::RunALLExecute()
{
    shell::runAsJob([this] {
        // Each open page, then each tool window, runs in its order (in
        // practice one is open).
        for (const shell::PageRow* row : shell::runKeyRows(options_.pages))
            if (row->frame && *row->frame && (*row->frame)->isVisible())
                row->run(**row->frame);
        shell::runToolWindows();
    });
}

namespace {

bool inFront(const QWidget* w) { return w && w->isVisible(); }

// A document command on `frame`; one that nobody installed says so.
template <class Frame>
void runDocumentCommand(const std::function<void(Frame*)>& command, Frame* frame, const char* caption)
{
    if (!command)
        platform::showMessage(kCaption, QString::fromUtf8(caption) + QStringLiteral(": ") + shell::unavailableHint(QString()));
    else
        command(frame);
}

// Work frames of pages 3 to 7 that take the document commands.
std::vector<TWorkFrame*> documentPages()
{
    std::vector<TWorkFrame*> pages;
    for (TWorkFrame* f : {FrameAPNET, FrameADNET, FrameCoordinate, FFrameChangeCoordinate, FrameProfileSection})
        if (inFront(f))
            pages.push_back(f);
    return pages;
}

} // namespace

void TMainForm::NewExecute()
{
    platform::runGuarded(kCaption, [this] {
        auto& c = shell::documentCommands();
        if (inFront(ActiveEditorFrame)) {
            runDocumentCommand(c.reportNew, ActiveEditorFrame, "Tạo mới");
            ActiveEditorFrame->setFocus();
        } else if (inFront(ActiveDrawingFrame)) {
            runDocumentCommand(c.drawingNew, ActiveDrawingFrame, "Tạo mới");
            ActiveDrawingFrame->setFocus();
        } else {
            for (TWorkFrame* page : documentPages())
                page->New();
        }
        ShowFrames();
    });
}

void TMainForm::OpenExecute()
{
    platform::runGuarded(kCaption, [this] {
        auto& c = shell::documentCommands();
        const int page = activePage();
        if ((page == shell::PageEditor || page == shell::PageGNSS) && inFront(ActiveEditorFrame)) {
            if (c.reportOpen) {
                c.reportOpen(ActiveEditorFrame);
            } else {
                const QString name = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                                  QStringLiteral("Định dạng Microsoft rich text format (*.rtf);;"
                                                                                 "Định dạng Text file (*.txt);;Mọi tệp (*)"));
                if (!name.isEmpty())
                    ActiveEditorFrame->OPenFileName(name);
            }
            ActiveEditorFrame->setFocus();
        } else if (inFront(ActiveDrawingFrame)) {
            runDocumentCommand(c.drawingOpen, ActiveDrawingFrame, "Mở tệp");
            ActiveDrawingFrame->setFocus();
        } else if (page >= shell::PagePlaneNet && page <= shell::PageProfile && !ActiveDrawingFrame) {
            if (TWorkFrame* frame = workFrameOfPage(page); inFront(frame))
                frame->Open();
        }
        ShowFrames();
    });
}

void TMainForm::SaveExecute()
{
    platform::runGuarded(kCaption, [this] {
        auto& c = shell::documentCommands();
        if (inFront(ActiveEditorFrame)) {
            runDocumentCommand(c.reportSave, ActiveEditorFrame, "Ghi tệp");
        } else if (inFront(ActiveDrawingFrame)) {
            runDocumentCommand(c.drawingSave, ActiveDrawingFrame, "Ghi tệp");
        } else {
            for (TWorkFrame* page : documentPages())
                page->Save();
        }
    });
}

void TMainForm::SaveASExecute()
{
    platform::runGuarded(kCaption, [this] {
        auto& c = shell::documentCommands();
        if (inFront(ActiveEditorFrame)) {
            runDocumentCommand(c.reportSaveAs, ActiveEditorFrame, "Ghi tệp tên khác");
        } else if (inFront(ActiveDrawingFrame)) {
            runDocumentCommand(c.drawingSaveAs, ActiveDrawingFrame, "Ghi tệp tên khác");
        } else {
            for (TWorkFrame* page : documentPages())
                page->SaveAS();
        }
        ShowFrames();
    });
}

void TMainForm::OpenRecentExecute()
{
    platform::runGuarded(kCaption, [] {
        auto& c = shell::documentCommands();
        if (inFront(ActiveDrawingFrame))
            runDocumentCommand(c.drawingRecent, ActiveDrawingFrame, "Mở tệp gần đây");
    });
}

void TMainForm::MNBVtoKMLVostel64Click()
{
    platform::runGuarded(kCaption, [] { shell::HandOffToCompanion(1); });
}

void TMainForm::ChuyenTDbvVostelClick()
{
    platform::runGuarded(kCaption, [] { shell::HandOffToCompanion(2); });
}

void TMainForm::setPanelText(int panel, const QString& text)
{
    if (QLabel* label = StatusPanel(panel))
        label->setText(text);
}

void TMainForm::setProgress(int position, int maximum)
{
    if (maximum <= 0) {
        ProgressBar1->hide();
        return;
    }
    ProgressBar1->setRange(0, maximum);
    ProgressBar1->setValue(position);
    ProgressBar1->show();
}

void TMainForm::processEvents() { QCoreApplication::processEvents(); }
