// The ribbon of the main window: its tab forms (each set up in its ribbon_<tab>.cpp),
// the shared drop-down menus and the title bar, the lookup of its controls, the
// toggles and views the shell keeps, and the group of each tab that fits what is
// in front. The command table and the shell's commands are in ribbon_commands.cpp.

#include "shell/ribbon_forms.h"
#include "shell/ribbon_setup.h"

#include "frame_file.h"

#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"
#include "shell/editor/frame_editors.h"
#include "shell/services/page_frames.h"
#include "shell/services/program_values.h"
#include "shell/services/result_tabs.h"
#include "shell/services/ribbon_state.h"
#include "shell/services/tab_creators.h"

#include "platform/cad/document.h"
#include "platform/core/dialog_start.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/grid/ui/grid_view.h"
#include "platform/skin/skin_tables.h"
#include "platform/skin/ui/caption_style.h"
#include "platform/skin/ui/image_list.h"
#include "platform/skin/ui/skin_manager.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QSplitter>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QBoxLayout>
#include <QGroupBox>

void TMainForm::RibbonFormsDeleter::operator()(RibbonForms* forms) const { delete forms; }

namespace {

bool shown(const QWidget* w) { return w && w->isVisible(); }

} // namespace

QMenu* TMainForm::ribbonMenu(const QString& name) const
{
    QMenu* m = ribbon_ && ribbon_->menuHolder ? ribbon_->menuHolder->findChild<QMenu*>(name) : nullptr;
    // The drawing groups' drop-downs open the drawing action module's menus.
    return m ? m : formDrawing().menu(name);
}

QObject* TMainForm::ribbonControl(const QString& name) const
{
    const shell::CommandRow* row = commands_.row(name);
    return row ? row->object.data() : nullptr;
}

void TMainForm::buildRibbon()
{
    ribbon_.reset(new RibbonForms);
    RibbonForms& r = *ribbon_;
    namespace ribbon = shell::ribbon;
    ribbon::setupEditorTab(sPageControl1->widget(shell::PageEditor));
    ribbon::setupDrawingTab(sPageControl1->widget(shell::PageDrawing));
    ribbon::setupPlaneNetTab(sPageControl1->widget(shell::PagePlaneNet));
    ribbon::setupLevelNetTab(sPageControl1->widget(shell::PageLevelNet));
    ribbon::setupCoordinateTab(sPageControl1->widget(shell::PageCoordinate));
    ribbon::setupTransformTab(sPageControl1->widget(shell::PageTransform));
    ribbon::setupProfileTab(sPageControl1->widget(shell::PageProfile));
    ribbon::setupGnssTab(sPageControl1->widget(shell::PageGNSS));
    ribbon::setupMapsTab(sPageControl1->widget(shell::PageGoogleMaps));
    ribbon::setupWebTab(sPageControl1->widget(shell::PageWeb));
    r.menuHolder = new QMainWindow(this);
    r.menuHolder->setObjectName(QStringLiteral("RibbonMenus"));
    r.menus = ribbon::setupMenus(r.menuHolder);
    r.menuHolder->hide();
    // The grid commands' drop-downs are entries of the grid pop-up menu.
    auto* insertLine = new QMenu(r.menuHolder);
    insertLine->setObjectName(QStringLiteral("PopupInsertLine"));
    auto* insertColumn = new QMenu(r.menuHolder);
    insertColumn->setObjectName(QStringLiteral("PopupInsertColumn"));
    for (const char* name : {"InsLineT", "InsLineD"})
        if (auto* a = PopupMenuG->findChild<QAction*>(QString::fromLatin1(name)); a || (a = findChild<QAction*>(QString::fromLatin1(name))))
            insertLine->addAction(a);
    for (const char* name : {"InSCT", "InSCP"})
        if (auto* a = findChild<QAction*>(QString::fromLatin1(name)))
            insertColumn->addAction(a);

    // Every page's drawing group carries the drawing commands' drop-downs as
    // the drawing page's group has them ("BVeMain" becomes "BVeBV4" there).
    if (auto* model = sPageControl1->findChild<QGroupBox*>(QStringLiteral("GroupCadMain")))
        for (const char* name : {"GroupBoxBV", "GroupBoxBV1", "GroupBoxBV2", "GroupBoxBV3", "GroupBoxBV4", "GroupBoxBV5",
                                 "GroupBoxBV6"}) {
            auto* group = sPageControl1->findChild<QFrame*>(QString::fromLatin1(name));
            auto* layout = group ? qobject_cast<QBoxLayout*>(group->layout()) : nullptr;
            auto* grid = qobject_cast<QGridLayout*>(model->layout());
            if (!layout || !grid)
                continue;
            const QString suffix = QString::fromLatin1(name).mid(8);   // "BV4"
            auto* box = new QGroupBox(model->title(), group);
            box->setObjectName(QStringLiteral("GroupCad") + suffix);
            box->setAlignment(model->alignment());
            box->setSizePolicy(model->sizePolicy());
            auto* cells = new QGridLayout(box);
            cells->setSpacing(grid->spacing());
            cells->setContentsMargins(grid->contentsMargins());
            for (int i = 0; i < grid->count(); ++i) {
                auto* from = qobject_cast<QToolButton*>(grid->itemAt(i)->widget());
                if (!from)
                    continue;
                int row = 0, column = 0, rows = 0, columns = 0;
                grid->getItemPosition(i, &row, &column, &rows, &columns);
                auto* b = new QToolButton(box);
                b->setObjectName(from->objectName().replace(QLatin1String("Main"), suffix));
                b->setText(from->text());
                b->setToolTip(from->toolTip());
                b->setToolButtonStyle(from->toolButtonStyle());
                b->setAutoRaise(true);
                b->setIconSize(from->iconSize());
                b->setSizePolicy(from->sizePolicy());
                b->setPopupMode(from->popupMode());
                b->setProperty("dropDownMenu", from->property("dropDownMenu"));
                cells->addWidget(b, row, column);
            }
            // before the group's closing spacer
            layout->insertWidget(std::max(0, layout->count() - 1), box);
        }

    // Drop-down buttons get the menu their form names.
    for (QToolButton* b : sPageControl1->findChildren<QToolButton*>()) {
        const QString menu = b->property("dropDownMenu").toString();
        if (!menu.isEmpty())
            b->setMenu(ribbonMenu(menu));
    }

    // The File button lies at the left of the tab row, over the File page's tab.
    sButtonMenu = new QToolButton(sPageControl1);
    sButtonMenu->setObjectName(QStringLiteral("sButtonMenu"));
    sButtonMenu->setText(QStringLiteral("Tệp"));
    sButtonMenu->setToolTip(QStringLiteral("Tệp tin: mở, tạo mới, in, thông tin"));
    sButtonMenu->setToolButtonStyle(Qt::ToolButtonTextOnly);
    sButtonMenu->setFixedSize(int(platform::roundToInt(56 * ScreenScaleFactor)), sPageControl1->tabBar()->sizeHint().height());
    sButtonMenu->move(0, 0);
    sButtonMenu->raise();
    sPageControl1->setTabVisible(shell::PageFile, false);
    // The tab row starts after the button (the hidden File tab keeps its index).
    sPageControl1->setStyleSheet(QStringLiteral("QTabWidget::tab-bar { left: %1px; }").arg(sButtonMenu->width() + 2));

    // The title bar's items: a row of their own above the ribbon.
    sTitleBar1 = r.menus.titleBar;
    sTitleBar1->setParent(this);
    sTitleBar1->setMovable(false);
    sTitleBar1->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, sTitleBar1);
    sTitleBar1Items18 = new QLabel(QStringLiteral("BRELKO"), sTitleBar1);
    sTitleBar1Items18->setObjectName(QStringLiteral("sTitleBar1Items18"));
    sTitleBar1Items18->setTextFormat(Qt::PlainText);
    auto* stretch = new QWidget(sTitleBar1);
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sTitleBar1->insertWidget(r.menus.titleBarEnd, stretch);
    sTitleBar1->insertWidget(r.menus.titleBarEnd, sTitleBar1Items18);
    const int titleImages[][2] = {{1, 131}, {3, 132}, {5, 133}, {7, 134}, {9, 137}, {11, 129}, {13, 130}, {14, 138},
                                  {15, 150}, {20, 8}, {21, 151}, {22, 141}, {24, 152}};
    for (const auto& [item, image] : titleImages)
        if (auto* a = r.menuHolder->findChild<QAction*>(QStringLiteral("sTitleBar1Items%1").arg(item))) {
            a->setProperty("imageIndex", image);
            a->setProperty("imageList", QStringLiteral("TitleBar"));
        }
    addAction(r.menus.help);
    for (QAction* a : {r.menus.newItem, r.menus.openItem, r.menus.saveItem})
        a->setShortcut(QKeySequence());

    sPageControl1->setFixedHeight(int(platform::roundToInt(132 * ScreenScaleFactor)));
    sPageControl1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sPageControl1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QMenu* m = ribbonMenu(currentPopup_))
            m->popup(sPageControl1->mapToGlobal(pos));
    });

    // Status bar zoom bars: the report's (0..100, 50 is 100 %) and the map's
    // (1..19). Only the user's moves run their commands, never a position set
    // in code.
    const auto slider = [this](const char* name, int low, int high, int at, const char* hint, std::function<void()> moved) {
        auto* bar = new QSlider(Qt::Horizontal, ui_StatusBar());
        bar->setObjectName(QString::fromLatin1(name));
        bar->setRange(low, high);
        bar->setValue(at);
        bar->setFixedWidth(int(platform::roundToInt(150 * ScreenScaleFactor)));
        bar->setToolTip(QString::fromUtf8(hint));
        bar->hide();
        ui_StatusBar()->addPermanentWidget(bar);
        connect(bar, &QSlider::actionTriggered, this, [this, moved] { QTimer::singleShot(0, this, moved); });
        return bar;
    };
    sTrackBar3 = slider("sTrackBar3", 0, 100, 50, "Thu phóng trang", [this] { sTrackBar3Change(sTrackBar3->value()); });
    shell::setRibbonStateListener([this] { showToggles(); });
    TrbZoom = slider("TrbZoom", 1, 19, 16, "Mức thu phóng bản đồ", [this] { TrbZoomChange(); });

    showToggles();
}

QStatusBar* TMainForm::ui_StatusBar() const { return statusBar(); }

// The page tabs stand whole in the window: on a narrow one (a small screen,
// a large scale factor) their text gets smaller, down to three quarters of
// the window's, before the tab bar would scroll and hide pages.
void TMainForm::fitPageTabs()
{
    QTabBar* bar = sPageControl1 ? sPageControl1->tabBar() : nullptr;
    if (!bar || bar->count() == 0)
        return;
    const int room = sPageControl1->width() - (sButtonMenu ? sButtonMenu->width() : 0) - 4;
    const QFont full = sPageControl1->font();
    const double size = full.pointSizeF() > 0 ? full.pointSizeF() : 9.0;
    // each tab's frame and padding stay as they are; its text narrows with the font
    const QFontMetrics now(bar->font());
    int frames = 0;
    for (int i = 0; i < bar->count(); ++i)
        frames += bar->tabRect(i).width() - now.horizontalAdvance(bar->tabText(i));
    QFont f = full;
    for (int step = 0; step <= 5; ++step) {
        f.setPointSizeF(size * (1.0 - 0.05 * step));
        const QFontMetrics fm(f);
        int needed = frames;
        for (int i = 0; i < bar->count(); ++i)
            needed += fm.horizontalAdvance(bar->tabText(i));
        if (needed <= room)
            break;
    }
    if (bar->font() != f)
        bar->setFont(f);
}

// The ribbon in front breaks its captions onto two lines on a narrow window.
void TMainForm::fitRibbonCaptions()
{
    if (!sPageControl1)
        return;
    fitPageTabs();
    platform::skin::keepCaptionsReadable(sPageControl1->currentWidget(), sPageControl1->width() - 4);
    // Once more when the events now pending have run: a newly shown page
    // takes its skin's fonts and sizes only then.
    if (ribbonFitPending_)
        return;
    ribbonFitPending_ = true;
    QTimer::singleShot(0, this, [this] {
        ribbonFitPending_ = false;
        if (sPageControl1)
            platform::skin::keepCaptionsReadable(sPageControl1->currentWidget(), sPageControl1->width() - 4);
    });
}

void TMainForm::showToggles()
{
    const auto show = [this](const char* name, const shell::ToggleLook& look) {
        auto* b = qobject_cast<QAbstractButton*>(ribbonControl(QString::fromLatin1(name)));
        if (!b)
            return;
        b->setText(look.caption);
        b->setProperty("imageIndex", look.image);
        b->setIcon(platform::skin::listIcon(platform::skin::ImageList::Ribbon, look.image,
                                            LightSkinIcons ? platform::skin::IconSet::LightSkin : platform::skin::IconSet::Standard));
        if (!look.hint.isEmpty() && b->isEnabled())
            b->setToolTip(look.hint);
    };
    show("sButton26", shell::positioningLook(PlaneNetPositioning));
    show("sButton27", shell::designInputLook(PlaneNetDesignInput, sSkinManager1 ? sSkinManager1->skinName() : QString()));
    show("sBitBtn8", shell::sectionViewLook(SectionViewShown));
}

void TMainForm::coordinateKind(const QString& item)
{
    const QString from = item == QLatin1String("sBitBtn2") ? QStringLiteral("TD1") : item;
    auto* entry = qobject_cast<QAction*>(ribbonControl(from));
    auto* kind = qobject_cast<QToolButton*>(ribbonControl(QStringLiteral("sSpeedButton11")));
    if (entry && kind) {
        kind->setText(entry->text());
        kind->setProperty("imageIndex", entry->property("imageIndex"));
        kind->setIcon(entry->icon());
    }
    for (const char* name : {"BRaidiem"})
        if (auto* w = qobject_cast<QWidget*>(ribbonControl(QString::fromLatin1(name))))
            w->setEnabled(false);
}

void TMainForm::pickNetworkFigure()
{
    if (!FrameAPNET)
        platform::abandon();
    CreadFrameDrawBSMB();
    if (!ActiveDrawingFrame)
        platform::abandon();
    if (ActiveDrawingFrame->document() && ActiveDrawingFrame->document()->CountEntities() > 0)
        return;
    const QString text = QStringLiteral("Bản vẽ trống rỗng, chưa có đối tượng.  ")
                       + QStringLiteral("\"Mở một tệp bản vẽ chứa đồ hình lưới sau đó chọn các đối tượng\"?");
    if (platform::Dialogs::current().ask(windowTitle(), text, platform::DialogButtons::YesNo, platform::DialogIcon::Question)
        != platform::DialogAnswer::Yes)
        platform::abandon();
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Mở bản vẽ"), platform::dialogStartPath(QString(), ActiveDrawingFrame->FileNameDWG),
                                                      QStringLiteral("Bản vẽ DXF (*.dxf *.DXF)"));
    if (file.isEmpty() || !ActiveDrawingFrame->OpenFile(file))
        platform::abandon();
}

void TMainForm::CreadFrameViewTN()
{
    if (!FrameProfileSection)
        return;
    // The profile page lays the viewer out beside its section grids; a page
    // without those groups has no viewer to show.
    QWidget* group = FrameProfileSection->findChild<QWidget*>(QStringLiteral("GroupBoxVTN"));
    if (!group)
        return;
    group->show();
    if (QWidget* splitter = FrameProfileSection->findChild<QWidget*>(QStringLiteral("sSplitter2"))) {
        splitter->show();
        // The viewer takes a third of the row, the two section grids share the rest.
        if (auto* row = qobject_cast<QSplitter*>(splitter); row && row->count() == 3 && row->indexOf(group) == 2) {
            const int w = row->width() - 2 * row->handleWidth(), v = w / 3;
            row->setSizes({(w - v) / 2, (w - v) / 2, v});
        }
    }
    if (!DrawingFrameSectionView) {
        DrawingFrameSectionView = new TFrameDrawing(group);
        DrawingFrameSectionView->setObjectName(QStringLiteral("DrawingFrameSectionView"));
        if (!group->layout())
            new QVBoxLayout(group);
        group->layout()->setContentsMargins(0, 0, 0, 0);
        group->layout()->addWidget(DrawingFrameSectionView);
        // A bare view: no tool bars and no command strip.
        for (const char* name : {"ToolBar1", "ToolBar2", "ToolBar3", "GroupBox1"})
            if (QWidget* w = DrawingFrameSectionView->findChild<QWidget*>(QString::fromLatin1(name)))
                w->hide();
    }
    DrawingFrameSectionView->show();
}

void TMainForm::hideSectionView()
{
    if (DrawingFrameSectionView)
        DrawingFrameSectionView->hide();
    if (!FrameProfileSection)
        return;
    // sSplitter2 holds the section grids beside the viewer: hiding the
    // viewer's group hides its handle, and the grids stay.
    if (QWidget* w = FrameProfileSection->findChild<QWidget*>(QStringLiteral("GroupBoxVTN")))
        w->hide();
}

void TMainForm::SetViewTNFalse()
{
    if (auto* b = qobject_cast<QWidget*>(ribbonControl(QStringLiteral("sBitBtn8"))))
        b->hide();
    if (FrameProfileSection && shown(DrawingFrameSectionView))
        hideSectionView();
}

// ---- Ribbon groups: the one that fits what is in front ----------------------------------

void TMainForm::showGroup(int page, const char* data, const char* report, const char* drawing)
{
    QWidget* frame = workFrameOfPage(page);
    if (!shown(frame))
        return;
    const auto group = [this](const char* name) { return name ? findChild<QWidget*>(QString::fromLatin1(name)) : nullptr; };
    QWidget* d = group(data);
    QWidget* r = group(report);
    QWidget* b = group(drawing);
    const auto only = [&](QWidget* w) {
        for (QWidget* g : {d, r, b})
            if (g)
                g->setVisible(g == w);
    };
    if (shown(ActiveDrawingFrame) && b)
        only(b);
    else if (shown(ActiveEditorFrame) && r)
        only(r);
    else
        only(d);
}

void TMainForm::GroupBVBSMBShow() { showGroup(shell::PagePlaneNet, "GroupBoxBSMB", "GroupBoxEDBSMB", "GroupBoxBV4"); }
void TMainForm::GroupBVBSDCShow() { showGroup(shell::PageLevelNet, "GroupBoxBSDC", "GroupBoxEDBSDC", "GroupBoxBV5"); }
void TMainForm::GroupBVTDShow() { showGroup(shell::PageCoordinate, "GroupBoxTD", "GroupBoxEDTD", "GroupBoxBV"); }
void TMainForm::GroupBVCTDShow() { showGroup(shell::PageTransform, "GroupBoxCTD", "GroupBoxEDCTD", "GroupBoxBV2"); }
void TMainForm::GroupBVGPSShow() { showGroup(shell::PageGNSS, "GroupBoxBTGPS", nullptr, "GroupBoxBV1"); }

void TMainForm::GroupBVTDTNShow()
{
    showGroup(shell::PageProfile, "GroupBoxTDTN", nullptr, "GroupBoxBV3");
    // The viewer toggle and the route tools belong to the profile page's first tab.
    const bool first = shown(FrameProfileSection) && FrameProfileSection->tabs()->currentIndex() <= 0;
    for (const char* name : {"sBitBtn8", "BitBtnSetupAndRaidiem"})
        if (auto* w = qobject_cast<QWidget*>(ribbonControl(QString::fromLatin1(name))))
            w->setVisible(first);
}

void TMainForm::GroupBVGmapsShow()
{
    if (!shown(FGmaps))
        return;
    const bool drawing = FGmaps->activeTabCaption() == QStringLiteral("Bản vẽ");
    if (QWidget* map = findChild<QWidget*>(QStringLiteral("GroupBoxGMaps")))
        map->setVisible(!drawing);
    if (QWidget* bv = findChild<QWidget*>(QStringLiteral("GroupBoxBV6")))
        bv->setVisible(drawing);
}

void TMainForm::showRibbonGroups()
{
    GroupBVGPSShow();
    GroupBVCTDShow();
    GroupBVTDShow();
    GroupBVTDTNShow();
    GroupBVBSMBShow();
    GroupBVBSDCShow();
    GroupBVGmapsShow();
    // The groups now shown share the ribbon's width.
    fitRibbonCaptions();
}

void TMainForm::applyRibbonImages(const QString& skinName)
{
    if (!ribbon_)
        return;
    // The title bar's and File page's images differ for the named skins.
    const platform::skin::TitleBarImages images = platform::skin::titleBarImages(skinName);
    const int items[8] = {1, 3, 5, 7, 9, 11, 13, 14};
    for (int i = 0; i < 8; ++i)
        if (QAction* a = ribbonAction(QStringLiteral("sTitleBar1Items%1").arg(items[i])); a && images.image[i] >= 0)
            a->setProperty("imageIndex", images.image[i]);
    if (FrameFile) {
        const char* const buttons[5] = {"BTopen", "BtSave", "BTsaveAS", "BTPrint", "BTclose"};
        for (int i = 0; i < 5; ++i)
            if (QToolButton* b = FrameFile->button(QString::fromLatin1(buttons[i])))
                b->setProperty("imageIndex", images.filePage[i]);
        if (QToolButton* back = FrameFile->button(QStringLiteral("BTBack")))
            back->setProperty("imageIndex", images.backButton);
    }
    const platform::skin::IconSet set = LightSkinIcons ? platform::skin::IconSet::LightSkin : platform::skin::IconSet::Standard;
    platform::skin::applyImages(sPageControl1, set);
    platform::skin::applyImages(sTitleBar1, set);
    platform::skin::applyImages(ribbon_->menuHolder, set);
    platform::skin::applyImages(FrameFile, set);
    // The drawing commands' icon set, and the drawing groups' drop-downs that
    // show a representative command of their menu.
    formDrawing().SetIConAction(skinName);
    for (QToolButton* b : sPageControl1->findChildren<QToolButton*>()) {
        const int image = formDrawing().menuImageIndex(b->property("dropDownMenu").toString());
        if (image >= 0)
            b->setIcon(platform::skin::listIcon(platform::skin::ImageList::Drawing, image, set));
    }
    fitRibbonCaptions();
    showToggles();
}
