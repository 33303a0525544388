// The ribbon's command table, the shell's own commands on it, the shell's steps
// before a page's own command, and the editor toolbars' commands.

#include "shell/ribbon_forms.h"

#include "frame_file.h"
#include "frame_gmaps.h"

#include "common/ui/log.h"
#include "drawing/ui/form_drawing.h"
#include "shell/editor/editor_commands.h"
#include "shell/editor/form_page_number.h"
#include "shell/editor/frame_editors.h"
#include "shell/services/page_frames.h"
#include "shell/services/program_values.h"
#include "shell/services/result_tabs.h"
#include "shell/services/ribbon_state.h"
#include "shell/services/tab_creators.h"

#include "platform/core/dialog_start.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/skin/ui/magnifier.h"
#include "platform/skin/ui/skin_manager.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

namespace {

// The controls of one editor toolbar, by the editor it serves.
struct EditorToolbar {
    // Address of the global that holds the editor, not the editor itself: the table can be built
    // before the frames exist, and toolbarOf() reads the current pointer at each lookup.
    TFrameEditors** editor;
    // name() appends it to a base name, so in the "BSMB" row name("sBCut") gives "sBCutBSMB".
    // Controls with irregular names have fields of their own below and are used as written there.
    QString suffix; // of the names this program gives the toolbar's controls
    const char* font;
    const char* size;
    const char* textColor;
    const char* textBackground;
    const char* paragraphColor;
    // A row without a page box also has no page commands: registerShellCommands() tests this field
    // alone before it reads nextPage, so the two must be null together. pageCount is tested
    // separately in showEditorState().
    const char* pageBox;  // null: none
    const char* pageCount;
    const char* nextPage;
    const char* paste;
    // In the order left, centre, right, justified. The index is the `a` given to
    // alignButtonClick() and must match the aligns arrays there and in showStyleButtons().
    const char* align[4];
    // Entry k - 1 is the button of style k in styleButtonClick(): 1 bold, 2 italic, 3 underline, 4
    // subscript, 5 superscript, 6 normal, 7 strikeout, 8 hidden, 9 bullets, 10 numbering, 11 and
    // 12 indent out and in. Reordering a row changes what its buttons do.
    const char* styles[12];
    QString name(const char* base) const { return QString::fromLatin1(base) + suffix; }
};

// Built once on the first call and kept for the program's life, so the pointers toolbarOf() hands
// out into it stay valid. The rows are constant; state that changes, such as pressed styles or
// alignment, lives in the main form and is shared by the toolbars.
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

// Finds the row by comparing the editor with what each global holds now. The test for null
// matters: a global whose editor is not made yet may be null too, and a null `e` would otherwise
// match that row. Callers must expect null for an editor that belongs to no row.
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
    // Usually the group's own delete button, but the third and fifth groups read another group's:
    // a click on "sButton55" goes by the text of "sButton60", and "sButton73" by that of
    // "sButton43". wireEditor() rewrites the captions of just the buttons named in this column.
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
    // A page missing from the table gives a null row and counts as not built, the same as a row
    // whose createFrame is unset.
    const shell::PageRow* row = shell::pageRow(pages, page);
    return row && bool(row->createFrame);
}

} // namespace

// ---- The command table ---------------------------------------------------------------

void TMainForm::bindCommands()
{
    // The order counts: the controls are collected first, then handlers are claimed by the shell,
    // the page rows and the options in turn, and only then is the table bound. A handler added
    // after bind() would miss the step that connects controls and settles which of them stay
    // disabled.
    commands_.collect(sPageControl1);
    commands_.collect(ribbon_->menuHolder);
    commands_.collect(sTitleBar1);
    commands_.collect(PopupMenuG);
    // The drawing commands: the actions of the drawing action module.
    TFormDrawing::activeFrame() = [] { return ActiveDrawingFrame; };
    // The function set above reads ActiveDrawingFrame at each call, so a drawing action works on
    // the drawing in front when it runs, not on the one that was there when the commands were
    // bound.
    commands_.collect(&formDrawing());
    for (QAction* a : {DeleteArea, CopyE, UnDoE, RedoE, PasteE, CutE, FineE, ReplaceE, GotoPage})
        commands_.collect(a);
    registerShellCommands();
    // A refused claim is logged and the start goes on, so a clash between a page and the shell
    // shows up only in the log. `who` may point into a temporary string that lives just until the
    // call returns; it must not be stored.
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
    // The File page keeps a separate command table, which the bind() above does not reach.
    FrameFile->commands().bind();
    SetIConBlackAndWhite(sSkinManager1 ? sSkinManager1->skinName() : QString());
}

// Gives the shell's handlers to the command table; bindCommands() calls it once the controls are
// collected. Handlers look up the front editor or the active frame when they run, so one
// registration serves whichever document is in front later. What is captured by pointer or tested
// here, such as the map frame and the built pages, must be settled before this call.
void TMainForm::registerShellCommands()
{
    using shell::CommandHandler;
    const auto add = [this](const QString& control, CommandHandler handler) {
        if (!commands_.setHandler(control, std::move(handler)))
            qWarning("the shell claims %s twice", qPrintable(control));
    };
    // Turns a member function without arguments into a handler bound to this form.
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
    // The grid pop-up's entries come from gridMenuCommands_, pairs of a control name and a member
    // function, so a new entry belongs in that table.
    for (const auto& [name, m] : gridMenuCommands_)
        add(name, method(m));
    add(QStringLiteral("D10"), [this] { FormAddNameShow(); });
    add(QStringLiteral("T5"), [this] { T5Click(); });
    // Without a built profile page the two names get no handler from the shell. The frame is still
    // tested on each click, because a row that can make a frame does not prove that the frame
    // exists at that moment.
    if (pageBuilt(options_.pages, shell::PageProfile))
        for (const char* name : {"N79", "H1"})
            add(QString::fromLatin1(name), [] {
                if (FrameProfileSection)
                    if (QWidget* group = FrameProfileSection->findChild<QWidget*>(QStringLiteral("GroupBYTC")))
                        group->setVisible(true);
            });

    // The editor toolbars.
    for (const EditorToolbar& t : editorToolbars()) {
        // Button k runs the same handler on each toolbar. The toolbar clicked does not choose the
        // editor: styleButtonClick() takes the one in front, so a row here supplies names only.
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
        // The paste button has an irregular name and comes from the row; cut, copy, find and
        // replace are built from the suffix, as in "sBCopyBSMB".
        add(QString::fromLatin1(t.paste), method(&TMainForm::PasteEExecute));
        add(t.name("sBCut"), method(&TMainForm::CutEExecute));
        add(t.name("sBCopy"), method(&TMainForm::CopyEExecute));
        add(t.name("sBFind"), method(&TMainForm::FineEExecute));
        add(t.name("sBReplace"), method(&TMainForm::ReplaceEExecute));
        // Runs outside editorCommand() because TableCreat() also needs the clicked button as a
        // widget; the focus is therefore not handed to the editor here. The cast gives null if the
        // control is an action and not a widget.
        add(t.name("sBTableNew"), [this, t] {
            if (TFrameEditors* e = frontEditor())
                e->TableCreat(qobject_cast<QWidget*>(ribbonControl(t.name("sBTableNew"))));
        });
        const QString border = t.suffix.isEmpty() ? QStringLiteral("sSpeedButton7") : t.name("sBBorder");
        // Repeats the border last picked from the border menu. lastBorder_ is read at the click,
        // not at registration, so the button follows the menu.
        add(border, [this] { editorCommand([this](TFrameEditors* e) { editor_commands::BorderExecute(e, lastBorder_); }); });
        add(t.name("sBInsertCol"), [this] { editorCommand(editor_commands::InsertColumnExecute); });
        add(t.name("sBInsertLine"), [this] { editorCommand([](TFrameEditors* e) { editor_commands::InsertLineExecute(e); }); });
        add(t.name("sBDeleteTable"), [this] { editorCommand(editor_commands::DeleteTableExecute); });
        add(t.name("sBMerge"), [this] { editorCommand(editor_commands::MergeCellExecute); });
        add(t.name("sBSplit"), [this] { editorCommand(editor_commands::SplitCellExecute); });
        // The next and previous page buttons are registered together with the page box. On a row
        // without one nextPage is null and would give a control name that stands for nothing.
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
    // Selects a row or a column by the choice last made through chooseTableSelection(); the flag
    // is read at the click.
    add(QStringLiteral("sSpeedButton19"), [this] { editorCommand(selectRows_ ? editor_commands::SelectLineExecute : editor_commands::SelectColumnExecute); });
    add(QStringLiteral("Chnct1"), [this] { chooseTableSelection(false); });
    add(QStringLiteral("Chndng1"), [this] { chooseTableSelection(true); });
    add(QStringLiteral("sBGotoPage"), [this] {
        if (FormPageNumber)
            FormPageNumber->showOrRestore();
    });
    // A cancelled dialog returns an empty name and nothing is inserted. The front editor is looked
    // up after the dialog closes, not before it opens.
    add(QStringLiteral("sBInsertPicture"), [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Chèn ảnh"), platform::dialogStartPath(QString()),
                                                          QStringLiteral("Ảnh (*.png *.jpg *.jpeg *.bmp *.ico)"));
        if (!file.isEmpty())
            if (TFrameEditors* e = frontEditor())
                e->insertPicture(file);
    });
    using Border = editor_commands::Border;
    // Each menu entry applies its border at once and also becomes what the border button repeats.
    const std::pair<const char*, Border> borders[] = {
        {"Khngvin1", Border::AllOff}, {"Vindi1", Border::Bottom}, {"Vinngoi1", Border::Outer}, {"Vinphi1", Border::Right},
        {"Vintri1", Border::Left},    {"Vintrn1", Border::Top},   {"Vintrong1", Border::Inner}, {"Vinttc1", Border::AllOn}};
    // The init-capture is needed because C++17 does not let a lambda capture a structured binding
    // by its name.
    for (const auto& [name, border] : borders)
        add(QString::fromLatin1(name), [this, border = border] {
            // Stored before the command runs and regardless of an editor in front, so a choice
            // made with none there still counts for the next click on the border button.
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
        // One button serves two commands, deleting a table or an area; which one is decided by a
        // caption at the moment of the click, see deleteByCaption().
        add(QString::fromLatin1(g.deleteArea), [this, captionOf] { deleteByCaption(captionOf); });
    }

    // The map page's tab switch.
    if (auto* maps = qobject_cast<TFGmaps*>(FGmaps)) {
        // Both handlers keep the map frame's pointer found here. The frame must exist before the
        // commands are registered and live as long as they can run. If FGmaps is null or of
        // another type, neither button gets a handler from this block.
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
        // The entry carries the name of its drawing action in the "drawingAction" property. The
        // handler is registered under the entry's own object name but runs the action by the
        // property's name, so the two may differ.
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
    // The same command appears in two pop-ups and on the title bar. Each control name can be
    // claimed once, so each is registered by itself with the same method.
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
    // currentPopup_ is read at the click, so the button opens the menu that is current then;
    // nothing happens when no menu is found for it.
    add(QStringLiteral("sTitleBar1Items15"), [this] {
        if (QMenu* m = ribbonMenu(currentPopup_))
            m->popup(QCursor::pos());
    });
    add(QStringLiteral("sTitleBar1Items22"), [this] { PopupMenuSkin->popup(QCursor::pos()); });
    add(QStringLiteral("sTitleBar1Items24"), [this] {
        // Made on the first click and reused by later ones.
        if (!sMagnifier1)
            sMagnifier1 = new platform::skin::Magnifier(this);
        sMagnifier1->start();
    });
    add(QStringLiteral("Help"), method(&TMainForm::HelpExecute));
    add(QStringLiteral("sButtonMenu"), method(&TMainForm::sButtonMenuClick));
    registerUpdateCommands();
    registerFilePageCommands();

    // Pre-steps are kept apart from handlers: they go in through setPreStep(), so a page can still
    // claim the same control in bindCommands() without clashing with the shell.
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
        // Flips between the two values before the page's handler runs, so the handler reads the
        // new choice: a click at ByPointPosition lets it see ByDirection. Running the handler
        // first would make it work with the old value.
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
        // The lambda keeps the address of the frame's global and the bare pointer to the default
        // name. The frame is thus the one present at the click, and `unsaved` must be a string
        // that outlives the command table, such as a literal.
        return [frame, unsaved] {
            // The step relies on abandon() not returning, here and below: the next lines
            // dereference *frame, and the page's handler must not go on without a file.
            if (!*frame)
                platform::abandon();
            // A document counts as unsaved when it has no file name or still bears the default
            // one. Only the last part of the path is compared, so "Binhsai.mb" counts as unsaved
            // in any folder. It is a lambda because the answer may change once Open() has run.
            const auto isUnsaved = [&] {
                const QString name = QFileInfo((*frame)->FileName).fileName();
                return (*frame)->FileName.isEmpty() || name == QLatin1String(unsaved);
            };
            if (isUnsaved())
                (*frame)->Open();
            // Asked again because the user may have left Open() without choosing a file; the
            // command then ends here.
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
    // The creator is a plain function pointer copied into the step by an init-capture, so the
    // local table may go out of scope after registration.
    for (const auto& [name, creator] : drawingTabs)
        commands_.setPreStep(QString::fromLatin1(name), [creator = creator] {
            creator();
            // The page's handler draws into ActiveDrawingFrame, so the command stops if the
            // creator left none in front.
            if (!ActiveDrawingFrame)
                platform::abandon();
        });
    // The coordinate page's kind switches show the kind on the kind button.
    for (const char* name : {"TD1", "TD2", "TD4", "TD4B", "TD3", "TD3B", "sBitBtn2"})
        commands_.setPreStep(QString::fromLatin1(name), [this, name] { coordinateKind(QString::fromLatin1(name)); });
    // The number in the name is the value stored: "M0" sets 0, "M2" sets 2. It is in place before
    // the page's own handler runs.
    for (int format = 0; format < 3; ++format)
        commands_.setPreStep(QStringLiteral("M%1").arg(format), [format] { TotalStationFormat = format; });
    commands_.setPreStep(QStringLiteral("MenuSaveGPX"), [] { GpxKmlSaveKind = 1; });
    commands_.setPreStep(QStringLiteral("MenuSaveKML"), [] { GpxKmlSaveKind = 2; });
    // "R1" to "R3" leave 1 to 3 in IdLoad for the handler that follows.
    for (int load = 1; load <= 3; ++load)
        commands_.setPreStep(QStringLiteral("R%1").arg(load), [load] { IdLoad = load; });
    // Unlike "R1" to "R3" this one leaves IdLoad as it is and only insists on a drawing in front.
    commands_.setPreStep(QStringLiteral("R4"), [] {
        if (!ActiveDrawingFrame)
            platform::abandon();
    });
    // The cross-section viewer of the profile page.
    commands_.setPreStep(QStringLiteral("sBitBtn8"), [this] {
        // The flag and the view change together, so the next click does the opposite of this one.
        // showToggles() comes last, when the flag has its new value.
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

// ---- The editor toolbars -------------------------------------------------------------

TFrameEditors* TMainForm::frontEditor() const { return editorInFront() ? ActiveEditorFrame : nullptr; }

// Runs a command on the editor in front and does nothing if there is none. The focus goes back to
// the text afterwards, since a click on a ribbon control can take it away and typing would then
// miss the document.
void TMainForm::editorCommand(const std::function<void(TFrameEditors*)>& command)
{
    if (TFrameEditors* e = frontEditor()) {
        command(e);
        e->editor()->setFocus();
    }
}

// Translates a part ("font", "size", "color0" to "color2", "page") into the object name of that
// control on the front editor's toolbar. With no editor in front, an unknown part or a toolbar
// without a page box the result is empty, and the caller has to cope with finding no control.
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

// Applies style button k (1 to 12) to the front editor. Toggling styles have a pair of calls, one
// to set and one to take back, chosen by the stored flag and not by the button's checked state,
// which the click itself may have changed already.
void TMainForm::styleButtonClick(int k)
{
    TFrameEditors* e = frontEditor();
    if (!e)
        return;
    // Normal (6) and the indents (11 and 12) act once and have no pressed state, so they leave
    // before the toggling below.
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
    // With the flag of style 1 false a click calls FontBOLD() and the next one FontBOLD1().
    // Bullets and numbering are both taken back by WPI_CO_BULLETS1().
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
    // Set from the value read before the call. If the editor has reported its new state meanwhile
    // and showEditorState() has updated the flag, inverting the flag itself would turn it back.
    stylePressed_[size_t(k)] = !pressed;
    showStyleButtons();
    e->editor()->setFocus();
}

// A number outside 1 to 12 answers false instead of reading past the flags, which are indexed by k
// itself and not by k - 1.
bool TMainForm::styleButtonPressed(int k) const { return k >= 1 && k <= 12 && stylePressed_[size_t(k)]; }

void TMainForm::showStyleButtons()
{
    // Every copy shows the state; a click's own toggle of a copy is undone here.
    for (const EditorToolbar& t : editorToolbars())
        for (int k : {1, 2, 3, 4, 5, 7, 8, 9, 10})
            if (auto* b = qobject_cast<QAbstractButton*>(ribbonControl(QString::fromLatin1(t.styles[k - 1]))))
                b->setChecked(stylePressed_[size_t(k)]);
    // Same order as EditorToolbar::align. The buttons are checked by comparison with the one
    // stored alignment_, so at most one of the four on a toolbar shows as pressed.
    const Qt::Alignment aligns[4] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    for (const EditorToolbar& t : editorToolbars())
        for (int a = 0; a < 4; ++a)
            if (auto* b = qobject_cast<QAbstractButton*>(ribbonControl(QString::fromLatin1(t.align[a]))))
                b->setChecked(alignment_ == aligns[a]);
}

// Applies alignment `a` (0 left, 1 centre, 2 right, 3 justified). Clicking the alignment already
// in force sends nothing to the editor, yet the buttons are still refreshed: the click may have
// unchecked the button, and showStyleButtons() checks it again.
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

// Takes over the state an editor reports at its cursor. The flags and the alignment are shared by
// the toolbars, so a report from an editor that is not the active one is dropped; otherwise it
// would change what the next click on a style button does.
void TMainForm::showEditorState(TFrameEditors* e, const TEditorState& s)
{
    if (e != ActiveEditorFrame)
        return;
    const QTextCharFormat& f = s.format;
    // Weights below Bold, demi-bold among them, leave the button up. Entry 8 (hidden) is not taken
    // from the state here and keeps what the last click set.
    stylePressed_[1] = f.fontWeight() >= QFont::Bold;
    stylePressed_[2] = f.fontItalic();
    stylePressed_[3] = f.fontUnderline();
    stylePressed_[4] = f.verticalAlignment() == QTextCharFormat::AlignSubScript;
    stylePressed_[5] = f.verticalAlignment() == QTextCharFormat::AlignSuperScript;
    stylePressed_[7] = f.fontStrikeOut();
    stylePressed_[9] = s.bullets;
    stylePressed_[10] = s.numbering;
    // The mask drops vertical flags, so AlignLeft with AlignVCenter becomes plain AlignLeft.
    // Without it the equality tests against the aligns arrays would fail and no button would be
    // checked.
    alignment_ = s.alignment & Qt::AlignHorizontal_Mask;
    // AlignAbsolute alone names no side and would match no button, so it counts as left. Qt gives
    // AlignLeading the same value as AlignLeft.
    if (alignment_ == Qt::AlignLeading || alignment_ == Qt::AlignAbsolute)
        alignment_ = Qt::AlignLeft;
    showStyleButtons();
    // An editor that belongs to no toolbar row still updates the shared buttons above but has no
    // page label or size box to fill.
    if (const EditorToolbar* t = toolbarOf(e)) {
        if (t->pageCount)
            if (auto* l = findChild<QLabel*>(QString::fromLatin1(t->pageCount)))
                l->setText(QStringLiteral("/%1").arg(s.pageCount));
        // A format that sets no point size reports 0; the box then keeps its former text instead
        // of showing a zero.
        if (auto* size = qobject_cast<QComboBox*>(ribbonControl(QString::fromLatin1(t->size))))
            if (f.fontPointSize() > 0)
                size->setEditText(platform::formatShortest(f.fontPointSize()));
    }
}

// The box is found through the front editor's toolbar, so a choice is read from the toolbar that
// belongs to that editor. Without an editor or a box nothing changes.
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

// The text in the size box is the starting size. The command returns the new size as text, which
// goes back into the box so that the next click starts from it.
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

// `which` selects the target: 0 the text, 1 its background, 2 the paragraph. A chooseColour_
// function, if set, answers in place of the dialog.
void TMainForm::colourChosen(int which)
{
    TFrameEditors* e = frontEditor();
    if (!e)
        return;
    const QColor colour = chooseColour_ ? chooseColour_(which)
                                        : QColorDialog::getColor(Qt::black, this, QStringLiteral("Chọn màu"));
    // The dialog returns an invalid colour when it is cancelled, and the text then keeps its
    // colour.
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
    // The page number is asked of the editor after the step, not counted here, so a step that
    // could not be made does not show a false page.
    next ? editor_commands::NextPageExecute(e) : editor_commands::PriorpageExecute(e);
    if (auto* box = findChild<QLineEdit*>(QStringLiteral("sEdit1")))
        box->setText(QString::number(e->currentPage()));
}

// Remembers the choice for "sSpeedButton19", carries it out at once and puts it in that button's
// caption. The choice is kept even with no editor in front.
void TMainForm::chooseTableSelection(bool rows)
{
    selectRows_ = rows;
    editorCommand(rows ? editor_commands::SelectLineExecute : editor_commands::SelectColumnExecute);
    if (auto* b = qobject_cast<QToolButton*>(ribbonControl(QStringLiteral("sSpeedButton19"))))
        b->setText(rows ? QStringLiteral("Chọn dòng") : QStringLiteral("Chọn cột"));
}

// The caption is the state here: "Xóa bảng" deletes the table in the front editor, "Xóa vùng" goes
// to DeleteAreaExecute(), and any other text or a missing button does nothing. Changing or
// translating these captions means changing them here and in wireEditor() together.
void TMainForm::deleteByCaption(const QString& button)
{
    auto* b = qobject_cast<QAbstractButton*>(ribbonControl(button));
    const QString caption = b ? b->text() : QString();
    if (caption == QStringLiteral("Xóa bảng"))
        editorCommand(editor_commands::DeleteTableExecute);
    else if (caption == QStringLiteral("Xóa vùng"))
        DeleteAreaExecute();
}

// Connects an editor to the ribbon. It gets the skin here only if the main window has been shown
// and there is a skin manager. Call it once per editor: a second call would add the connections
// again and run each handler twice.
void TMainForm::wireEditor(TFrameEditors* e)
{
    if (MainWindowShown && sSkinManager1)
        e->SkinChange(sSkinManager1->skinName());
    connect(e, &TFrameEditors::editorEntered, this, [this, e] {
        SetShortCutDefault();
        // While a report is in front the clear buttons delete its table.
        for (const char* name : {"sButton60", "sButton80", "sButton43"})
            if (auto* b = qobject_cast<QAbstractButton*>(ribbonControl(QString::fromLatin1(name)))) {
                // Must be the exact text deleteByCaption() compares with; it is what turns the
                // grid groups' delete buttons to the table branch.
                b->setText(QStringLiteral("Xóa bảng"));
                b->setToolTip(QStringLiteral("Xóa bỏ bảng"));
            }
        // The editor's zoom slider takes the place of the map's; both write to status panel 5.
        if (sTrackBar3) {
            sTrackBar3->show();
            TrbZoom->hide();
        }
        if (GotoPage)
            GotoPage->setVisible(true);
        // Shows the state at once instead of waiting for the next stateChanged. It takes effect
        // only if ActiveEditorFrame is already `e`, as showEditorState() drops reports from other
        // editors.
        showEditorState(e, e->state());
    });
    // Only the shortcuts are taken back here; the captions, the sliders and GotoPage stay as
    // entering the editor left them.
    connect(e, &TFrameEditors::editorLeft, this, [this] { SetShortCutNone(); });
    connect(e, &TFrameEditors::stateChanged, this, [this, e](const TEditorState& s) { showEditorState(e, s); });
}

void TMainForm::sTrackBar3Change(int position)
{
    TFrameEditors* e = frontEditor();
    if (!e)
        return;
    // The command can answer with another position than the one passed in. The slider is moved
    // only when it differs, so a position already in agreement causes no further change. The panel
    // shows the zoom from the answer, not the slider's position: a zoom of 150 reads "150%".
    const editor_commands::SliderZoom z = editor_commands::sTrackBar3Change(e, position);
    if (z.position != sTrackBar3->value())
        sTrackBar3->setValue(z.position);
    setPanelText(5, QStringLiteral("%1%").arg(z.zoom));
}

void TMainForm::TrbZoomChange()
{
    // The panel below is written even when there is no map to zoom; a slider value of 12 reads
    // "Zoom=12".
    if (auto* maps = qobject_cast<TFGmaps*>(FGmaps))
        maps->map().setZoom(TrbZoom->value());
    setPanelText(5, QStringLiteral("Zoom=%1").arg(TrbZoom->value()));
}
