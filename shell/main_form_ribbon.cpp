// The ribbon of the main window: its tab forms, the shared drop-down menus
// and the title bar, the one command table their controls run through, the
// group of each tab that fits what is in front, and the shell's own commands.

#include "main_form.h"

#include "ui_ribbon_coordinate.h"
#include "ui_ribbon_drawing.h"
#include "ui_ribbon_editor.h"
#include "ui_ribbon_gnss.h"
#include "ui_ribbon_levelnet.h"
#include "ui_ribbon_maps.h"
#include "ui_ribbon_menus.h"
#include "ui_ribbon_planenet.h"
#include "ui_ribbon_profile.h"
#include "ui_ribbon_transform.h"
#include "ui_ribbon_web.h"

#include "frame_file.h"
#include "frame_gmaps.h"

#include "common/ui/log.h"
#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"
#include "shell/editor/editor_commands.h"
#include "shell/editor/form_page_number.h"
#include "shell/editor/frame_editors.h"
#include "shell/services/companion_handoff.h"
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
#include "platform/skin/ui/magnifier.h"
#include "platform/skin/ui/skin_manager.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QSplitter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>

struct TMainForm::RibbonForms {
    Ui::TRibbonEditor editor;
    Ui::TRibbonDrawing drawing;
    Ui::TRibbonPlaneNet plane;
    Ui::TRibbonLevelNet level;
    Ui::TRibbonCoordinate coordinate;
    Ui::TRibbonTransform transform;
    Ui::TRibbonProfile profile;
    Ui::TRibbonGNSS gnss;
    Ui::TRibbonMaps maps;
    Ui::TRibbonWeb web;
    Ui::TRibbonMenus menus;
    QMainWindow* menuHolder = nullptr;
};

void TMainForm::RibbonFormsDeleter::operator()(RibbonForms* forms) const { delete forms; }

namespace {

const QString kCaption = QStringLiteral("BRELKO");

bool shown(const QWidget* w) { return w && w->isVisible(); }

// The controls of one editor toolbar, by the editor it serves.
struct EditorToolbar {
    TFrameEditors** editor;
    QString suffix; // of the names this program gives the toolbar's controls
    const char* font;
    const char* size;
    const char* textColor;
    const char* textBackground;
    const char* paragraphColor;
    const char* pageBox;  // null: none
    const char* pageCount;
    const char* nextPage;
    const char* paste;
    const char* align[4];
    const char* styles[12];
    QString name(const char* base) const { return QString::fromLatin1(base) + suffix; }
};

const std::vector<EditorToolbar>& editorToolbars()
{
    static const std::vector<EditorToolbar> toolbars = {
        {&EditorFrameMain, QString(), "sFontName", "sFontsize", "sColorSelect1", "sColorSelect2", "sColorSelect3", "sEdit1", "sLabel3",
         "sButton24", "sSpeedButton6", {"sLeft", "sCenter", "sRight", "sJustified"},
         {"sButton1", "sButton2", "sButton3", "sButton4", "sButton5", "sButton6", "sButton7", "sButton8", "sButton9", "sButton10", "sButton11", "sButton12"}},
        {&EditorFramePlaneNet, QStringLiteral("BSMB"), "sFontName2", "sFontsize2", "sColorSelect9", "sColorSelect7", "sColorSelect8", "sEdit3",
         "sLabel6", "sButton159", "sSpeedButton240", {"sButton151", "sButton150", "sButton148", "sButton149"},
         {"sButton136", "sButton137", "sButton138", "sButton139", "sButton140", "sButton141", "sButton142", "sButton143", "sButton144", "sButton145", "sButton146", "sButton147"}},
        {&EditorFrameLevelNet, QStringLiteral("BSDC"), "sFontName1", "sFontsize1", "sColorSelect6", "sColorSelect4", "sColorSelect5", "sEdit2",
         "sLabel4", "sButton130", "sSpeedButton226", {"sButton122", "sButton121", "sButton119", "sButton120"},
         {"sButton107", "sButton108", "sButton109", "sButton110", "sButton111", "sButton112", "sButton113", "sButton114", "sButton115", "sButton116", "sButton117", "sButton118"}},
        {&EditorFrameCoord, QStringLiteral("TD"), "sFontName3", "sFontSize3", "sColorSelect12", "sColorSelect10", "sColorSelect11", "sEdit4",
         "sLabel7", "sButton188", "sSpeedButton254", {"sButton180", "sButton179", "sButton177", "sButton178"},
         {"sButton165", "sButton166", "sButton167", "sButton168", "sButton169", "sButton170", "sButton171", "sButton172", "sButton173", "sButton174", "sButton175", "sButton176"}},
        {&EditorFrameTransform, QStringLiteral("CTD"), "sFontName4", "sFontsize4", "sColorSelect15", "sColorSelect13", "sColorSelect14", "sEdit5",
         "sLabel8", "sButton217", "sSpeedButton267", {"sButton209", "sButton208", "sButton206", "sButton207"},
         {"sButton194", "sButton195", "sButton196", "sButton197", "sButton198", "sButton199", "sButton200", "sButton201", "sButton202", "sButton203", "sButton204", "sButton205"}},
        {&EditorFrameGNSS, QStringLiteral("GPS"), "sFontName5", "sFontSize5", "sColorSelect18", "sColorSelect16", "sColorSelect17", nullptr,
         nullptr, nullptr, "sSpeedButton34", {"sButton220", "sButton219", "sButton104", "sButton105"},
         {"sButton48", "sButton49", "sButton50", "sButton51", "sButton92", "sButton97", "sButton98", "sButton99", "sButton100", "sButton101", "sButton102", "sButton103"}},
    };
    return toolbars;
}

const EditorToolbar* toolbarOf(const TFrameEditors* e)
{
    for (const EditorToolbar& t : editorToolbars())
        if (e && *t.editor == e)
            return &t;
    return nullptr;
}

// The grid group of each data tab: paste, insert row, insert column, delete.
struct GridGroup {
    const char* paste;
    const char* insertLine;
    const char* insertColumn;
    const char* deleteArea;
    const char* captionOf; // the button whose caption decides what is deleted
};
const GridGroup kGridGroups[] = {
    {"sSpeedButton8", "sButton29", "sButton57", "sButton60", "sButton60"},
    {"sSpeedButton25", "sButton76", "sButton77", "sButton80", "sButton80"},
    {"sSpeedButton47", "sButton32", "sButton33", "sButton55", "sButton60"},
    {"sSpeedButton36", "sButton41", "sButton42", "sButton43", "sButton43"},
    {"sSpeedButton74", "sButton69", "sButton70", "sButton73", "sButton43"},
};

// Is a page's own frame built (its row makes one)? The shell's commands that
// work through a page's operations are offered only then.
bool pageBuilt(const shell::PageTable& pages, int page)
{
    const shell::PageRow* row = shell::pageRow(pages, page);
    return row && bool(row->createFrame);
}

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
    r.editor.setupUi(sPageControl1->widget(shell::PageEditor));
    r.drawing.setupUi(sPageControl1->widget(shell::PageDrawing));
    r.plane.setupUi(sPageControl1->widget(shell::PagePlaneNet));
    r.level.setupUi(sPageControl1->widget(shell::PageLevelNet));
    r.coordinate.setupUi(sPageControl1->widget(shell::PageCoordinate));
    r.transform.setupUi(sPageControl1->widget(shell::PageTransform));
    r.profile.setupUi(sPageControl1->widget(shell::PageProfile));
    r.gnss.setupUi(sPageControl1->widget(shell::PageGNSS));
    r.maps.setupUi(sPageControl1->widget(shell::PageGoogleMaps));
    r.web.setupUi(sPageControl1->widget(shell::PageWeb));
    r.menuHolder = new QMainWindow(this);
    r.menuHolder->setObjectName(QStringLiteral("RibbonMenus"));
    r.menus.setupUi(r.menuHolder);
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
    sTitleBar1 = r.menus.sTitleBar1;
    sTitleBar1->setParent(this);
    sTitleBar1->setMovable(false);
    sTitleBar1->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, sTitleBar1);
    sTitleBar1Items18 = new QLabel(QStringLiteral("BRELKO"), sTitleBar1);
    sTitleBar1Items18->setObjectName(QStringLiteral("sTitleBar1Items18"));
    sTitleBar1Items18->setTextFormat(Qt::PlainText);
    auto* stretch = new QWidget(sTitleBar1);
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sTitleBar1->insertWidget(r.menus.sTitleBar1Items20, stretch);
    sTitleBar1->insertWidget(r.menus.sTitleBar1Items20, sTitleBar1Items18);
    const int titleImages[][2] = {{1, 131}, {3, 132}, {5, 133}, {7, 134}, {9, 137}, {11, 129}, {13, 130}, {14, 138},
                                  {15, 150}, {20, 8}, {21, 151}, {22, 141}, {24, 152}};
    for (const auto& [item, image] : titleImages)
        if (auto* a = r.menuHolder->findChild<QAction*>(QStringLiteral("sTitleBar1Items%1").arg(item))) {
            a->setProperty("imageIndex", image);
            a->setProperty("imageList", QStringLiteral("TitleBar"));
        }
    addAction(r.menus.Help);
    for (QAction* a : {r.menus.sTitleBar1Items1, r.menus.sTitleBar1Items3, r.menus.sTitleBar1Items5})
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

// The ribbon in front breaks its captions onto two lines on a narrow window.
void TMainForm::fitRibbonCaptions()
{
    if (sPageControl1)
        platform::skin::keepCaptionsReadable(sPageControl1->currentWidget(), sPageControl1->width() - 4);
}

// ---- The command table ---------------------------------------------------------------

void TMainForm::bindCommands()
{
    commands_.collect(sPageControl1);
    commands_.collect(ribbon_->menuHolder);
    commands_.collect(sTitleBar1);
    commands_.collect(PopupMenuG);
    // The drawing commands: the actions of the drawing action module.
    TFormDrawing::activeFrame() = [] { return ActiveDrawingFrame; };
    commands_.collect(&formDrawing());
    for (QAction* a : {DeleteArea, CopyE, UnDoE, RedoE, PasteE, CutE, FineE, ReplaceE, GotoPage})
        commands_.collect(a);
    registerShellCommands();
    const auto claim = [this](const QString& control, const shell::CommandHandler& handler, const char* who) {
        if (!commands_.setHandler(control, handler))
            qWarning("%s: the control %s has a handler already", who, qPrintable(control));
    };
    // The File page's buttons ("FrameFile.") are rows of its own table.
    for (const shell::PageRow& row : options_.pages)
        for (const auto& [control, handler] : row.commands)
            if (!control.startsWith(QLatin1String("FrameFile.")))
                claim(control, handler, qPrintable(workFrameName(row.page)));
    for (const auto& [control, handler] : options_.commands)
        claim(control, handler, "module");
    commands_.bind();
    FrameFile->commands().bind();
    SetIConBlackAndWhite(sSkinManager1 ? sSkinManager1->skinName() : QString());
}

void TMainForm::registerShellCommands()
{
    using shell::CommandHandler;
    const auto add = [this](const QString& control, CommandHandler handler) {
        if (!commands_.setHandler(control, std::move(handler)))
            qWarning("the shell claims %s twice", qPrintable(control));
    };
    const auto method = [this](void (TMainForm::*m)()) { return CommandHandler([this, m] { (this->*m)(); }); };

    // The shared edit actions and the grid pop-up menu.
    add(QStringLiteral("DeleteArea"), method(&TMainForm::DeleteAreaExecute));
    add(QStringLiteral("CopyE"), method(&TMainForm::CopyEExecute));
    add(QStringLiteral("CutE"), method(&TMainForm::CutEExecute));
    add(QStringLiteral("PasteE"), method(&TMainForm::PasteEExecute));
    add(QStringLiteral("UnDoE"), method(&TMainForm::UnDoEExecute));
    add(QStringLiteral("RedoE"), method(&TMainForm::RedoEExecute));
    add(QStringLiteral("FineE"), method(&TMainForm::FineEExecute));
    add(QStringLiteral("ReplaceE"), method(&TMainForm::ReplaceEExecute));
    add(QStringLiteral("GotoPage"), [this] {
        if (FormPageNumber)
            FormPageNumber->showOrRestore();
    });
    for (const auto& [name, m] : gridMenuCommands_)
        add(name, method(m));
    add(QStringLiteral("D10"), [this] { FormAddNameShow(); });
    add(QStringLiteral("T5"), [this] { T5Click(); });
    if (pageBuilt(options_.pages, shell::PageProfile))
        for (const char* name : {"N79", "H1"})
            add(QString::fromLatin1(name), [] {
                if (FrameProfileSection)
                    if (QWidget* group = FrameProfileSection->findChild<QWidget*>(QStringLiteral("GroupBYTC")))
                        group->setVisible(true);
            });

    // The editor toolbars.
    for (const EditorToolbar& t : editorToolbars()) {
        for (int k = 1; k <= 12; ++k)
            add(QString::fromLatin1(t.styles[k - 1]), [this, k] { styleButtonClick(k); });
        for (int a = 0; a < 4; ++a)
            add(QString::fromLatin1(t.align[a]), [this, a] { alignButtonClick(a); });
        add(QString::fromLatin1(t.font), [this] { fontNameChosen(); });
        add(QString::fromLatin1(t.size), [this] { fontSizeChosen(); });
        add(t.name("sChangFontUP"), [this] { growFont(true); });
        add(t.name("sChangeFontDown"), [this] { growFont(false); });
        add(QString::fromLatin1(t.textColor), [this] { colourChosen(0); });
        add(QString::fromLatin1(t.textBackground), [this] { colourChosen(1); });
        add(QString::fromLatin1(t.paragraphColor), [this] { colourChosen(2); });
        add(QString::fromLatin1(t.paste), method(&TMainForm::PasteEExecute));
        add(t.name("sBCut"), method(&TMainForm::CutEExecute));
        add(t.name("sBCopy"), method(&TMainForm::CopyEExecute));
        add(t.name("sBFind"), method(&TMainForm::FineEExecute));
        add(t.name("sBReplace"), method(&TMainForm::ReplaceEExecute));
        add(t.name("sBTableNew"), [this, t] {
            if (TFrameEditors* e = frontEditor())
                e->TableCreat(qobject_cast<QWidget*>(ribbonControl(t.name("sBTableNew"))));
        });
        const QString border = t.suffix.isEmpty() ? QStringLiteral("sSpeedButton7") : t.name("sBBorder");
        add(border, [this] { editorCommand([this](TFrameEditors* e) { editor_commands::BorderExecute(e, lastBorder_); }); });
        add(t.name("sBInsertCol"), [this] { editorCommand(editor_commands::InsertColumnExecute); });
        add(t.name("sBInsertLine"), [this] { editorCommand([](TFrameEditors* e) { editor_commands::InsertLineExecute(e); }); });
        add(t.name("sBDeleteTable"), [this] { editorCommand(editor_commands::DeleteTableExecute); });
        add(t.name("sBMerge"), [this] { editorCommand(editor_commands::MergeCellExecute); });
        add(t.name("sBSplit"), [this] { editorCommand(editor_commands::SplitCellExecute); });
        if (t.pageBox) {
            const QString box = QString::fromLatin1(t.pageBox);
            add(box, [this, box] {
                if (auto* e = qobject_cast<QLineEdit*>(ribbonControl(box)))
                    editor_commands::GoToPageText(frontEditor(), e->text());
            });
            add(QString::fromLatin1(t.nextPage), [this] { pageStep(true); });
            add(t.name("sBPrior"), [this] { pageStep(false); });
        }
    }
    add(QStringLiteral("sSpeedButton19"), [this] { editorCommand(selectRows_ ? editor_commands::SelectLineExecute : editor_commands::SelectColumnExecute); });
    add(QStringLiteral("Chnct1"), [this] { chooseTableSelection(false); });
    add(QStringLiteral("Chndng1"), [this] { chooseTableSelection(true); });
    add(QStringLiteral("sBGotoPage"), [this] {
        if (FormPageNumber)
            FormPageNumber->showOrRestore();
    });
    add(QStringLiteral("sBInsertPicture"), [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Chèn ảnh"), platform::dialogStartPath(QString()),
                                                          QStringLiteral("Ảnh (*.png *.jpg *.jpeg *.bmp *.ico)"));
        if (!file.isEmpty())
            if (TFrameEditors* e = frontEditor())
                e->insertPicture(file);
    });
    using Border = editor_commands::Border;
    const std::pair<const char*, Border> borders[] = {
        {"Khngvin1", Border::AllOff}, {"Vindi1", Border::Bottom}, {"Vinngoi1", Border::Outer}, {"Vinphi1", Border::Right},
        {"Vintri1", Border::Left},    {"Vintrn1", Border::Top},   {"Vintrong1", Border::Inner}, {"Vinttc1", Border::AllOn}};
    for (const auto& [name, border] : borders)
        add(QString::fromLatin1(name), [this, border = border] {
            lastBorder_ = border;
            editorCommand([border](TFrameEditors* e) { editor_commands::BorderExecute(e, border); });
        });
    add(QStringLiteral("CHHoa1"), [this] { editorCommand(editor_commands::Uppercase1Execute); });
    add(QStringLiteral("chthng1"), [this] { editorCommand(editor_commands::SubUppercase1Execute); });

    // The grid groups.
    for (const GridGroup& g : kGridGroups) {
        add(QString::fromLatin1(g.paste), method(&TMainForm::PasteEExecute));
        add(QString::fromLatin1(g.insertLine), method(&TMainForm::InsertLineD));
        add(QString::fromLatin1(g.insertColumn), method(&TMainForm::InsertColumnP));
        const QString captionOf = QString::fromLatin1(g.captionOf);
        add(QString::fromLatin1(g.deleteArea), [this, captionOf] { deleteByCaption(captionOf); });
    }

    // The map page's tab switch.
    if (auto* maps = qobject_cast<TFGmaps*>(FGmaps)) {
        add(QStringLiteral("ButtonToDWG"), [this, maps] {
            maps->selectTab(1);
            CreadFrameDraw();
            ShowFrames();
        });
        add(QStringLiteral("ButtonFrameViewDWG"), [this, maps] {
            maps->selectTab(0);
            maps->map().widget()->setFocus();
            maps->map().Launch();
            ShowFrames();
        });
    }

    // The drawing menus the shell serves.
    add(QStringLiteral("Btttkhungbnv1"), [this] { ShowSheetList(); });
    add(QStringLiteral("MenuItem63"), [this] { ShowSheetList(); });
    add(QStringLiteral("MNBVtoKMLVostel64"), method(&TMainForm::MNBVtoKMLVostel64Click));
    add(QStringLiteral("ChuyenTDbvVostel"), method(&TMainForm::ChuyenTDbvVostelClick));
    // Entries that stand for a drawing action (their form names it) run that
    // action on the drawing in front; one the drawing module cannot run stays
    // disabled and says why.
    for (QAction* a : ribbon_->menuHolder->findChildren<QAction*>()) {
        const QString name = a->property("drawingAction").toString();
        if (!name.isEmpty() && TFormDrawing::available(name))
            add(a->objectName(), [name] { formDrawing().run(name); });
    }

    // The pages' pop-ups and the title bar.
    if (pageBuilt(options_.pages, shell::PageTransform))
        add(QStringLiteral("MenuItem40"), [] {
            if (FFrameChangeCoordinate)
                FFrameChangeCoordinate->Save();
        });
    for (const char* name : {"PDNew", "PDBSNew", "sTitleBar1Items1"})
        add(QString::fromLatin1(name), method(&TMainForm::NewExecute));
    for (const char* name : {"PDOpen", "PDBSOpen", "sTitleBar1Items3"})
        add(QString::fromLatin1(name), method(&TMainForm::OpenExecute));
    for (const char* name : {"PDSave", "PDBSSave", "sTitleBar1Items5"})
        add(QString::fromLatin1(name), method(&TMainForm::SaveExecute));
    for (const char* name : {"PDSaveAs", "PDBSSaveAs", "sTitleBar1Items7"})
        add(QString::fromLatin1(name), method(&TMainForm::SaveASExecute));
    add(QStringLiteral("PrintF"), method(&TMainForm::PrintFExecute));
    add(QStringLiteral("Prints"), method(&TMainForm::PrintsExecute));
    add(QStringLiteral("sTitleBar1Items9"), method(&TMainForm::PrintsExecute));
    add(QStringLiteral("Printsetup"), method(&TMainForm::PrintsetupExecute));
    add(QStringLiteral("sTitleBar1Items11"), method(&TMainForm::UnDoEExecute));
    add(QStringLiteral("sTitleBar1Items13"), method(&TMainForm::RedoEExecute));
    add(QStringLiteral("sTitleBar1Items14"), [] { editor_commands::Calculate(); });
    add(QStringLiteral("sTitleBar1Items15"), [this] {
        if (QMenu* m = ribbonMenu(currentPopup_))
            m->popup(QCursor::pos());
    });
    add(QStringLiteral("sTitleBar1Items22"), [this] { PopupMenuSkin->popup(QCursor::pos()); });
    add(QStringLiteral("sTitleBar1Items24"), [this] {
        if (!sMagnifier1)
            sMagnifier1 = new platform::skin::Magnifier(this);
        sMagnifier1->start();
    });
    add(QStringLiteral("Help"), method(&TMainForm::HelpExecute));
    add(QStringLiteral("sButtonMenu"), method(&TMainForm::sButtonMenuClick));
    registerUpdateCommands();
    registerFilePageCommands();

    registerPageSteps();
}

// ---- The shell's steps before a page's own command ----------------------------------

void TMainForm::registerPageSteps()
{
    // Running or checking the plane network first puts the input-error window away.
    for (const char* name : {"ButtonBSMB", "ButtonKTMB"})
        commands_.setPreStep(QString::fromLatin1(name), [] {
            if (Log && Log->isVisible())
                Log->hide();
        });
    // The design toggles: the shell keeps the state; the page's handler reads it.
    commands_.setPreStep(QStringLiteral("sButton26"), [this] {
        PlaneNetPositioning = PlaneNetPositioning == shell::PlanePositioning::ByPointPosition
                                  ? shell::PlanePositioning::ByDirection
                                  : shell::PlanePositioning::ByPointPosition;
        showToggles();
    });
    commands_.setPreStep(QStringLiteral("sButton27"), [this] {
        PlaneNetDesignInput = PlaneNetDesignInput == shell::PlaneDesignInput::ByCoordinates
                                  ? shell::PlaneDesignInput::ByAnglesAndSides
                                  : shell::PlaneDesignInput::ByCoordinates;
        showToggles();
    });
    // The field books need a network file: an unsaved document asks for one first.
    const auto needFile = [](TWorkFrame** frame, const char* unsaved) {
        return [frame, unsaved] {
            if (!*frame)
                platform::abandon();
            const auto isUnsaved = [&] {
                const QString name = QFileInfo((*frame)->FileName).fileName();
                return (*frame)->FileName.isEmpty() || name == QLatin1String(unsaved);
            };
            if (isUnsaved())
                (*frame)->Open();
            if (isUnsaved())
                platform::abandon();
        };
    };
    commands_.setPreStep(QStringLiteral("Taosodo"), needFile(&FrameAPNET, "Binhsai.mb"));
    commands_.setPreStep(QStringLiteral("sButton75"), needFile(&FrameADNET, "Binhsai.dc"));
    // Picking a network figure: the plane page's drawing, opened first when empty.
    for (const char* name : {"BTinhNguocBSMB", "MenuDWGtoMB"})
        commands_.setPreStep(QString::fromLatin1(name), [this] { pickNetworkFigure(); });
    // Commands that draw into a page's drawing tab make it first.
    const std::pair<const char*, void (*)()> drawingTabs[] = {
        {"RaidiemKCMB", CreadFrameDrawBSMB}, {"ButtonVeLuoiDC", CreadFrameDrawBSDC}, {"sSpeedButton302", CreadFrameDrawGPS}};
    for (const auto& [name, creator] : drawingTabs)
        commands_.setPreStep(QString::fromLatin1(name), [creator = creator] {
            creator();
            if (!ActiveDrawingFrame)
                platform::abandon();
        });
    // The coordinate page's kind switches show the kind on the kind button.
    for (const char* name : {"TD1", "TD2", "TD4", "TD4B", "TD3", "TD3B", "sBitBtn2"})
        commands_.setPreStep(QString::fromLatin1(name), [this, name] { coordinateKind(QString::fromLatin1(name)); });
    for (int format = 0; format < 3; ++format)
        commands_.setPreStep(QStringLiteral("M%1").arg(format), [format] { TotalStationFormat = format; });
    commands_.setPreStep(QStringLiteral("MenuSaveGPX"), [] { GpxKmlSaveKind = 1; });
    commands_.setPreStep(QStringLiteral("MenuSaveKML"), [] { GpxKmlSaveKind = 2; });
    for (int load = 1; load <= 3; ++load)
        commands_.setPreStep(QStringLiteral("R%1").arg(load), [load] { IdLoad = load; });
    commands_.setPreStep(QStringLiteral("R4"), [] {
        if (!ActiveDrawingFrame)
            platform::abandon();
    });
    // The cross-section viewer of the profile page.
    commands_.setPreStep(QStringLiteral("sBitBtn8"), [this] {
        if (!SectionViewShown) {
            SectionViewShown = true;
            CreadFrameViewTN();
        } else {
            SectionViewShown = false;
            hideSectionView();
        }
        showToggles();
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

// ---- The editor toolbars -------------------------------------------------------------

TFrameEditors* TMainForm::frontEditor() const { return editorInFront() ? ActiveEditorFrame : nullptr; }

void TMainForm::editorCommand(const std::function<void(TFrameEditors*)>& command)
{
    if (TFrameEditors* e = frontEditor()) {
        command(e);
        e->editor()->setFocus();
    }
}

QString TMainForm::toolbarControlName(const char* part) const
{
    const EditorToolbar* t = toolbarOf(frontEditor());
    if (!t)
        return {};
    const QString p = QString::fromLatin1(part);
    if (p == QLatin1String("font"))
        return QString::fromLatin1(t->font);
    if (p == QLatin1String("size"))
        return QString::fromLatin1(t->size);
    if (p == QLatin1String("color0"))
        return QString::fromLatin1(t->textColor);
    if (p == QLatin1String("color1"))
        return QString::fromLatin1(t->textBackground);
    if (p == QLatin1String("color2"))
        return QString::fromLatin1(t->paragraphColor);
    if (p == QLatin1String("page"))
        return t->pageBox ? QString::fromLatin1(t->pageBox) : QString();
    return {};
}

void TMainForm::styleButtonClick(int k)
{
    TFrameEditors* e = frontEditor();
    if (!e)
        return;
    if (k == 6) {
        e->FontNORMAL();
        return;
    }
    if (k == 11 || k == 12) {
        e->IndentParagraphs(k == 11 ? -1 : 1);
        e->editor()->setFocus();
        return;
    }
    // The pressed state is the "Soạn thảo" copy's, whichever copy was clicked.
    const bool pressed = stylePressed_[size_t(k)];
    switch (k) {
    case 1: pressed ? e->FontBOLD1() : e->FontBOLD(); break;
    case 2: pressed ? e->FontITALIC1() : e->FontITALIC(); break;
    case 3: pressed ? e->FontUNDER1() : e->FontUNDER(); break;
    case 4: pressed ? e->FontSUB1() : e->FontSUB(); break;
    case 5: pressed ? e->FontSUPER1() : e->FontSUPER(); break;
    case 7: pressed ? e->FontSTRIKEOUT1() : e->FontSTRIKEOUT(); break;
    case 8: pressed ? e->FontHIDDEN1() : e->FontHIDDEN(); break;
    case 9: pressed ? e->WPI_CO_BULLETS1() : e->WPI_CO_BULLETS(); break;
    case 10: pressed ? e->WPI_CO_BULLETS1() : e->WPI_CO_NUMBERS(); break;
    default: break;
    }
    stylePressed_[size_t(k)] = !pressed;
    showStyleButtons();
    e->editor()->setFocus();
}

bool TMainForm::styleButtonPressed(int k) const { return k >= 1 && k <= 12 && stylePressed_[size_t(k)]; }

void TMainForm::showStyleButtons()
{
    // Every copy shows the state; a click's own toggle of a copy is undone here.
    for (const EditorToolbar& t : editorToolbars())
        for (int k : {1, 2, 3, 4, 5, 7, 8, 9, 10})
            if (auto* b = qobject_cast<QAbstractButton*>(ribbonControl(QString::fromLatin1(t.styles[k - 1]))))
                b->setChecked(stylePressed_[size_t(k)]);
    const Qt::Alignment aligns[4] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    for (const EditorToolbar& t : editorToolbars())
        for (int a = 0; a < 4; ++a)
            if (auto* b = qobject_cast<QAbstractButton*>(ribbonControl(QString::fromLatin1(t.align[a]))))
                b->setChecked(alignment_ == aligns[a]);
}

void TMainForm::alignButtonClick(int a)
{
    TFrameEditors* e = frontEditor();
    if (!e)
        return;
    const Qt::Alignment aligns[4] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    if (alignment_ != aligns[a]) {
        switch (a) {
        case 0: e->WPI_CO_LEFT(); break;
        case 1: e->WPI_CO_CENTER(); break;
        case 2: e->WPI_CO_RIGHT(); break;
        default: e->WPI_CO_JUSTIFIED(); break;
        }
        alignment_ = aligns[a];
    }
    showStyleButtons();
    e->editor()->setFocus();
}

void TMainForm::showEditorState(TFrameEditors* e, const TEditorState& s)
{
    if (e != ActiveEditorFrame)
        return;
    const QTextCharFormat& f = s.format;
    stylePressed_[1] = f.fontWeight() >= QFont::Bold;
    stylePressed_[2] = f.fontItalic();
    stylePressed_[3] = f.fontUnderline();
    stylePressed_[4] = f.verticalAlignment() == QTextCharFormat::AlignSubScript;
    stylePressed_[5] = f.verticalAlignment() == QTextCharFormat::AlignSuperScript;
    stylePressed_[7] = f.fontStrikeOut();
    stylePressed_[9] = s.bullets;
    stylePressed_[10] = s.numbering;
    alignment_ = s.alignment & Qt::AlignHorizontal_Mask;
    if (alignment_ == Qt::AlignLeading || alignment_ == Qt::AlignAbsolute)
        alignment_ = Qt::AlignLeft;
    showStyleButtons();
    if (const EditorToolbar* t = toolbarOf(e)) {
        if (t->pageCount)
            if (auto* l = findChild<QLabel*>(QString::fromLatin1(t->pageCount)))
                l->setText(QStringLiteral("/%1").arg(s.pageCount));
        if (auto* size = qobject_cast<QComboBox*>(ribbonControl(QString::fromLatin1(t->size))))
            if (f.fontPointSize() > 0)
                size->setEditText(platform::formatShortest(f.fontPointSize()));
    }
}

void TMainForm::fontNameChosen()
{
    auto* box = qobject_cast<QFontComboBox*>(ribbonControl(toolbarControlName("font")));
    TFrameEditors* e = frontEditor();
    if (!box || !e)
        return;
    e->setFontName(box->currentFont().family());
    e->editor()->setFocus();
}

void TMainForm::fontSizeChosen()
{
    auto* box = qobject_cast<QComboBox*>(ribbonControl(toolbarControlName("size")));
    TFrameEditors* e = frontEditor();
    if (!box || !e)
        return;
    editor_commands::FontSizeExecute(e, box->currentText());
    e->editor()->setFocus();
}

void TMainForm::growFont(bool grow)
{
    auto* box = qobject_cast<QComboBox*>(ribbonControl(toolbarControlName("size")));
    TFrameEditors* e = frontEditor();
    if (!box || !e)
        return;
    box->setEditText(grow ? editor_commands::GrowFontExecute(e, box->currentText())
                          : editor_commands::ShrinkFontExecute(e, box->currentText()));
    e->editor()->setFocus();
}

void TMainForm::colourChosen(int which)
{
    TFrameEditors* e = frontEditor();
    if (!e)
        return;
    const QColor colour = chooseColour_ ? chooseColour_(which)
                                        : QColorDialog::getColor(Qt::black, this, QStringLiteral("Chọn màu"));
    if (!colour.isValid())
        return;
    if (which == 0)
        e->setTextColor(colour);
    else if (which == 1)
        e->setTextBackground(colour);
    else
        e->SetParColor(colour);
    e->editor()->setFocus();
}

void TMainForm::pageStep(bool next)
{
    TFrameEditors* e = frontEditor();
    if (!e)
        return;
    next ? editor_commands::NextPageExecute(e) : editor_commands::PriorpageExecute(e);
    if (auto* box = findChild<QLineEdit*>(QStringLiteral("sEdit1")))
        box->setText(QString::number(e->currentPage()));
}

void TMainForm::chooseTableSelection(bool rows)
{
    selectRows_ = rows;
    editorCommand(rows ? editor_commands::SelectLineExecute : editor_commands::SelectColumnExecute);
    if (auto* b = qobject_cast<QToolButton*>(ribbonControl(QStringLiteral("sSpeedButton19"))))
        b->setText(rows ? QStringLiteral("Chọn dòng") : QStringLiteral("Chọn cột"));
}

void TMainForm::deleteByCaption(const QString& button)
{
    auto* b = qobject_cast<QAbstractButton*>(ribbonControl(button));
    const QString caption = b ? b->text() : QString();
    if (caption == QStringLiteral("Xóa bảng"))
        editorCommand(editor_commands::DeleteTableExecute);
    else if (caption == QStringLiteral("Xóa vùng"))
        DeleteAreaExecute();
}

void TMainForm::wireEditor(TFrameEditors* e)
{
    if (MainWindowShown && sSkinManager1)
        e->SkinChange(sSkinManager1->skinName());
    connect(e, &TFrameEditors::editorEntered, this, [this, e] {
        SetShortCutDefault();
        // While a report is in front the clear buttons delete its table.
        for (const char* name : {"sButton60", "sButton80", "sButton43"})
            if (auto* b = qobject_cast<QAbstractButton*>(ribbonControl(QString::fromLatin1(name)))) {
                b->setText(QStringLiteral("Xóa bảng"));
                b->setToolTip(QStringLiteral("Xóa bỏ bảng"));
            }
        if (sTrackBar3) {
            sTrackBar3->show();
            TrbZoom->hide();
        }
        if (GotoPage)
            GotoPage->setVisible(true);
        showEditorState(e, e->state());
    });
    connect(e, &TFrameEditors::editorLeft, this, [this] { SetShortCutNone(); });
    connect(e, &TFrameEditors::stateChanged, this, [this, e](const TEditorState& s) { showEditorState(e, s); });
}

void TMainForm::sTrackBar3Change(int position)
{
    TFrameEditors* e = frontEditor();
    if (!e)
        return;
    const editor_commands::SliderZoom z = editor_commands::sTrackBar3Change(e, position);
    if (z.position != sTrackBar3->value())
        sTrackBar3->setValue(z.position);
    setPanelText(5, QStringLiteral("%1%").arg(z.zoom));
}

void TMainForm::TrbZoomChange()
{
    if (auto* maps = qobject_cast<TFGmaps*>(FGmaps))
        maps->map().setZoom(TrbZoom->value());
    setPanelText(5, QStringLiteral("Zoom=%1").arg(TrbZoom->value()));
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
