// The main window's shared grid services and grid editing commands.

#include "main_form.h"

#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"

#include "form_calculate.h"
#include "grid_hooks.h"
#include "shell/core/grid_edits.h"
#include "shell/editor/editor_commands.h"
#include "shell/editor/frame_editors.h"
#include "shell/services/page_frames.h"
#include "shell/services/result_tabs.h"

#include "platform/core/numtext.h"
#include "platform/grid/ui/grid_find_dialog.h"
#include "platform/grid/ui/grid_view.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTextEdit>

namespace shell {

namespace {
// The map is a function-local static, built on the first call, so registration works even from
// another source's static initialisation.
std::map<QString, GridEditHooks>& hookTable()
{
    static std::map<QString, GridEditHooks> table;
    return table;
}
} // namespace

// Each owner has one entry: registering again replaces the earlier hooks, and a set with no
// callback at all removes the owner.
void registerGridEditHooks(const QString& owner, GridEditHooks hooks)
{
    // The test names each callback in turn. One added to GridEditHooks must be added here too, or
    // a set holding just that callback would be dropped as empty.
    if (!hooks.rowsInserted && !hooks.rowsRemoved && !hooks.columnsChanged && !hooks.rowsChanged && !hooks.pasted
        && !hooks.cellRestored && !hooks.rowsReplayed)
        hookTable().erase(owner);
    else
        hookTable()[owner] = std::move(hooks);
}

const std::map<QString, GridEditHooks>& gridEditHooks() { return hookTable(); }

namespace {
// The source starts as an empty function, so callers of conversionSystemsSource must test it
// before calling, as PasteG does.
std::function<ConversionSystems()>& systemsSource()
{
    static std::function<ConversionSystems()> source;
    return source;
}
} // namespace

void setConversionSystemsSource(std::function<ConversionSystems()> source) { systemsSource() = std::move(source); }
std::function<ConversionSystems()> conversionSystemsSource() { return systemsSource(); }

} // namespace shell

using platform::GridModel;
using platform::GridView;

namespace {

// The grid `name` of the frame or form `owner` (matched by object names).
bool isGrid(const GridView* g, const char* owner, const char* name)
{
    if (!g || g->objectName() != QLatin1String(name))
        return false;
    // The whole parent chain is searched, so layout widgets may stand between the grid and its
    // owner. Both names must match exactly, including case.
    for (const QObject* o = g->parent(); o; o = o->parent())
        if (o->objectName() == QLatin1String(owner))
            return true;
    return false;
}

bool isAngleGrid(const GridView* g)
{
    return isGrid(g, "FrameAPNET", "Gridgoc") || isGrid(g, "FrameCoordinate", "Gridtridotd");
}

bool isStakeGrid(const GridView* g)
{
    return isGrid(g, "FrameProfileSection", "GridTracdoc") || isGrid(g, "FrameCoordinate", "GridTracdoc");
}

// Calls f with each owner's hooks in the order of the owner names. A hook must not register or
// clear hooks while it runs, because the map is being iterated.
template <typename F>
void eachHook(F&& f)
{
    for (const auto& [owner, hooks] : shell::gridEditHooks())
        f(hooks);
}

// A widget on a page that is not in front counts as not shown, because isVisible is also false
// when a parent is hidden.
bool shown(const QWidget* w) { return w && w->isVisible(); }

} // namespace

// These grids have two heading rows, so their data starts at row 2 instead of row 1. Numbering,
// row appending and pasting depend on this answer.
bool TMainForm::IsTwoHeaderGrid(const GridView* g)
{
    return isGrid(g, "FFrameChangeCoordinate", "GridToado") || isGrid(g, "FFrameChangeCoordinate", "GridDiemTrung")
        || isGrid(g, "FDiemSongTrung", "GridDiemTrung");
}

// Builds the shared actions, the find dialogs and the pop-up menu. The order matters: the actions
// must exist before their shortcuts are saved and before the menu takes them, and the shortcuts
// must be saved before SetShortCutNone empties them.
void TMainForm::buildGridServices()
{
    struct Def {
        QAction** slot;
        const char* name;
        const char* text;
        QKeySequence key;
        void (TMainForm::*run)();
    };
    const Def defs[] = {
        {&DeleteArea, "DeleteArea", "Xóa vùng được chọn", QKeySequence(Qt::Key_Delete), &TMainForm::DeleteAreaExecute},
        {&CopyE, "CopyE", "Sao chép", QKeySequence(Qt::CTRL | Qt::Key_C), &TMainForm::CopyEExecute},
        {&UnDoE, "UnDoE", "Hoàn tác", QKeySequence(Qt::CTRL | Qt::Key_Z), &TMainForm::UnDoEExecute},
        {&RedoE, "RedoE", "Làm lại", QKeySequence(Qt::CTRL | Qt::Key_Y), &TMainForm::RedoEExecute},
        {&PasteE, "PasteE", "Dán", QKeySequence(Qt::CTRL | Qt::Key_V), &TMainForm::PasteEExecute},
        {&CutE, "CutE", "Cắt", QKeySequence(Qt::CTRL | Qt::Key_X), &TMainForm::CutEExecute},
        {&FineE, "FineE", "Tìm kiếm", QKeySequence(Qt::CTRL | Qt::Key_F), &TMainForm::FineEExecute},
        {&ReplaceE, "ReplaceE", "Thay thế", QKeySequence(Qt::CTRL | Qt::Key_H), &TMainForm::ReplaceEExecute},
        {&GotoPage, "GotoPage", "Tới trang", QKeySequence(Qt::CTRL | Qt::Key_G), nullptr},
    };
    // Their handlers are rows of the window's command table (main_form_ribbon.cpp).
    for (const Def& d : defs) {
        auto* a = new QAction(QString::fromUtf8(d.text), this);
        a->setObjectName(QString::fromLatin1(d.name));
        a->setShortcut(d.key);
        // A window shortcut fires wherever the focus is in the window, so it would take Ctrl+C or
        // Delete from other input fields. For this reason the shortcuts are set only while a grid
        // is in use.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        *d.slot = a;
    }
    GotoPage->setToolTip(QStringLiteral("Tới trang gõ"));
    GotoPage->setVisible(false);
    GetShortCutDefault();
    // No grid has the focus yet.
    SetShortCutNone();

    GridFindDialog = new platform::GridFindDialog(false, this);
    GridReplaceDialog = new platform::GridFindDialog(true, this);

    PopupMenuG = new QMenu(this);
    PopupMenuG->setObjectName(QStringLiteral("PopupMenuG"));
    // Each entry's command is a row of the window's command table; one
    // without a command is disabled there.
    auto add = [this](QMenu* menu, const char* text, void (TMainForm::*run)(), const char* name) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        if (run)
            gridMenuCommands_.emplace_back(a->objectName(), run);
        return a;
    };
    // Undo, redo and the area deletion enter the menu as the shared actions themselves, so their
    // enabled state is the same in the menu and elsewhere.
    PopupMenuG->addAction(UnDoE);
    PopupMenuG->addAction(RedoE);
    QMenu* rows = PopupMenuG->addMenu(QStringLiteral("Chèn dòng"));
    InsLineT = add(rows, "Lên trên", &TMainForm::InsertLineT, "InsLineT");
    add(rows, "Xuống dưới", &TMainForm::InsertLineD, "InsLineD");
    QMenu* cols = PopupMenuG->addMenu(QStringLiteral("Chèn cột"));
    InSCT = add(cols, "Sang trái", &TMainForm::InsertColumnT, "InSCT");
    add(cols, "Sang phải", &TMainForm::InsertColumnP, "InSCP");
    // Hidden until a grid is entered or clicked; gridCommandsOn shows them.
    InsLineT->setVisible(false);
    InSCT->setVisible(false);
    add(PopupMenuG, "Xóa dòng", &TMainForm::DeleteRow, "DeleteRowG");
    add(PopupMenuG, "Xóa cột", &TMainForm::DeleteColumnG, "DeleteColumnG");
    add(PopupMenuG, "Cắt", &TMainForm::CutG, "CutG");
    add(PopupMenuG, "Sao chép", &TMainForm::CopyG, "CopyG");
    add(PopupMenuG, "Dán", &TMainForm::PasteG, "PasteG");
    PopupMenuG->addAction(DeleteArea);
    add(PopupMenuG, "Tìm kiếm", &TMainForm::FineEExecute, "FineG");
    add(PopupMenuG, "Thay thế", &TMainForm::ReplaceEExecute, "ReplaceG");
    CongtruCDTim = add(PopupMenuG, "Cộng trừ độ cao trắc dọc", nullptr, "CongtruCDTim");
    CongtrultTD = add(PopupMenuG, "Cộng trừ lý trình trắc dọc", nullptr, "CongtrultTD");
    add(PopupMenuG, "Cộng trừ nhân chia cột", &TMainForm::Calculate1, "Calculate1");
    TachGocDPG = add(PopupMenuG, "Tách góc độ phút giây cách nhau", nullptr, "T5");
    HienBangYTC = add(PopupMenuG, "Hiện bảng, nhập thêm YTC ngoài phạm vi vẽ TD", nullptr, "N79");
    add(PopupMenuG, "Sao chép ô lựa chọn giống ô hiện tai ", &TMainForm::C5Click, "C5");
    add(PopupMenuG, "Điền ô trống giá trị tăng thêm 1 so với ô hiện tại", &TMainForm::C6Click, "C6");
    add(PopupMenuG, "Gán thêm chữ vào tên điểm", nullptr, "D10");
    add(PopupMenuG, "Xóa các ký tự không phải là số các ô lựa chọn", &TMainForm::DeleteCellNonumber, "X2");
    add(PopupMenuG, "Đổi giá trị cột tọa độ X và Y cho nhau", &TMainForm::ChangeColXY, "D14");
    // These entries suit only certain grids; GetGridDi chooses which of them to show for the grid
    // entered.
    for (QAction* a : {CongtruCDTim, CongtrultTD, TachGocDPG, HienBangYTC})
        a->setVisible(false);

    FormCalculate = new TFormCalculate(this);
}

// Connects a grid to the shared services. Call it once per grid, after buildGridServices: a second
// call would connect the lambdas again, and one press of the down key would run KeyUpDown twice.
void TMainForm::WireGrid(GridView* g)
{
    if (!g)
        return;
    connect(g, &GridView::entered, this, [this, g] { GetGridDi(g); });
    connect(g, &GridView::clicked, this, [this, g] { UpdateCursorPosGrid(g); });
    // Leaving a grid only takes the shortcuts away. Grid still points to it, so menu and ribbon
    // commands go on working on the grid last used.
    connect(g, &GridView::left, this, [this] { SetShortCutNone(); });
    connect(g, &GridView::keyDown, this, [this, g](int key, Qt::KeyboardModifiers) { KeyUpDown(g, key); });
    connect(g, &GridView::wheelDown, this, [this, g] { GridMouseWheelDown(g); });
    connect(g, &GridView::wheelUp, this, [this, g] { GridMouseWheelUp(g); });
    // The editor takes the keys while it is open.
    connect(g, &GridView::editorOpened, this, [this, g] {
        if (Grid == g)
            SetShortCutNone();
    });
    connect(g, &GridView::editorClosed, this, [this, g] {
        // The editor may close because the focus has moved to another control. The shortcuts then
        // stay off, so the grid's focus is checked as well.
        if (Grid == g && g->hasFocus())
            SetShortCutDefault();
    });
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& pos) {
        // Makes this grid the current one before the menu opens, because the menu's commands act
        // on Grid and not on the grid under the mouse.
        UpdateCursorPosGrid(g);
        PopupMenuG->popup(g->viewport()->mapToGlobal(pos));
    });
    // An undo and a redo both give a cell back its text.
    const auto restored = [g](int c, int r, const QString& t) {
        eachHook([&](const shell::GridEditHooks& h) {
            if (h.cellRestored)
                h.cellRestored(g, c, r, t);
        });
    };
    g->grid().setUndoListener(restored);
    g->grid().setRedoListener(restored);
    // ... and rows inserted or removed come back or go again: the pages'
    // records beside the rows follow them.
    g->grid().setRowsReplayListener([this, g](int at, int count, bool inserted) {
        // The numbers are put right before the hooks run, the same order as in insertRows and
        // DeleteRow. Pages hear of a replay through rowsReplayed, not through rowsInserted or
        // rowsRemoved.
        renumber(g, inserted);
        eachHook([&](const shell::GridEditHooks& h) {
            if (h.rowsReplayed)
                h.rowsReplayed(g, at, count, inserted);
        });
    });
    GetGridColorFix(g);
    AddStyledGrid(g);
}

void TMainForm::clearButtonsToGridForm()
{
    for (const char* name : {"sButton60", "sButton80", "sButton43"}) {
        // Several pages may have a button of the same name, so all matches are changed, not just
        // the first.
        for (QWidget* b : findChildren<QWidget*>(QString::fromLatin1(name))) {
            b->setProperty("text", QStringLiteral("Xóa vùng"));
            b->setProperty("imageIndex", 28);
            b->setToolTip(QStringLiteral("Xóa vùng (Ấn del)"));
            b->setEnabled(true);
        }
    }
}

// Makes g the current grid, the one every editing command here works on, and fits the shortcuts,
// dialogs and menu entries to it.
void TMainForm::GetGridDi(GridView* g)
{
    Grid = g;
    SetShortCutDefault();
    if (auto* zoom = findChild<QWidget*>(QStringLiteral("sTrackBar3")))
        zoom->hide();
    // Both dialogs follow the focus, so one that is already open searches the grid just entered.
    GridFindDialog->setGrid(g);
    GridReplaceDialog->setGrid(g);
    const bool stake = isStakeGrid(g);
    // GridTracdoc of FrameProfileSection gets these two entries and HienBangYTC; the grid of the
    // same name in FrameCoordinate gets only these two.
    CongtruCDTim->setVisible(stake);
    CongtrultTD->setVisible(stake);
    TachGocDPG->setVisible(isGrid(g, "FrameAPNET", "Gridgoc"));
    HienBangYTC->setVisible(isGrid(g, "FrameProfileSection", "GridTracdoc"));
    g->setDefaultAlignment(Qt::AlignCenter);
    g->setActiveCellShown(true);
    gridCommandsOn(g);
    g->setAttribute(Qt::WA_AlwaysShowToolTips, true);
}

void TMainForm::gridCommandsOn(GridView* g)
{
    UnDoE->setEnabled(g->grid().canUndo());
    RedoE->setEnabled(g->grid().canRedo());
    // Paste is offered without a look at the clipboard; PasteG stops by itself when nothing was
    // pasted.
    PasteE->setEnabled(true);
    InsLineT->setVisible(true);
    InSCT->setVisible(true);
    clearButtonsToGridForm();
}

void TMainForm::UpdateCursorPosGrid(GridView* g)
{
    gridCommandsOn(g);
    SetShortCutDefault();
    if (auto* zoom = findChild<QWidget*>(QStringLiteral("sTrackBar3")))
        zoom->hide();
    const shell::SelectionReadout r = shell::selectionReadout(g->grid(), isAngleGrid(g));
    setPanelText(0, r.minMax);
    setPanelText(1, r.sumAvg);
    setPanelText(2, g->grid().modified() ? QStringLiteral("Thay đổi") : QString());
    setPanelText(3, QStringLiteral("Ấn phím Enter: Chuyển đổi ô trong bảng. Kích chuột phải: Hiện Menu"));
    // This comes after the call above that turned the shortcuts on: an open editor needs Ctrl+C,
    // Ctrl+V and Delete for its own text.
    if (g->editorOpen())
        SetShortCutNone();
    else
        SetShortCutDefault();
    Grid = g;
}

// The down key may add a row at the end of the grid and the up key may take an empty last one
// away. The mouse wheel comes through here too.
void TMainForm::KeyUpDown(GridView* g, int key)
{
    GridModel& m = g->grid();
    if (key == Qt::Key_Down || key == 40) {
        // AppendGridRow does the work as well as giving the answer, so it must stay left of the
        // ||. A grid with two heading rows can gain a row but leaves here, as it has no check
        // boxes or buttons to add.
        if (!shell::AppendGridRow(m, IsTwoHeaderGrid(g)) || IsTwoHeaderGrid(g))
            return;
        const int last = m.rowCount() - 1;
        if (isGrid(g, "FTinhnguocBSMB", "Gridtoado") || isGrid(g, "FormXYHtoGPS", "Gridtencanh")) {
            m.addCheckBox(m.columnCount() - 1, last, false);
            g->setCellAlignment(m.columnCount() - 1, last, Qt::AlignCenter);
        } else if (isGrid(g, "FrameGoogleMaps", "GridNhapTF")) {
            // Column 5's box, column 4's button and their settings are the same as in PasteG, so
            // typed and pasted rows match. Change both places together.
            m.addCheckBox(5, last, true);
            g->addButton(4, last, QStringLiteral("Kích chuột"), 105, 22);
        }
    } else if (key == Qt::Key_Up || key == 38) {
        shell::TrimEmptyLastRow(m);
    }
}

void TMainForm::GridMouseWheelDown(GridView* g) { KeyUpDown(g, Qt::Key_Down); }

void TMainForm::GridMouseWheelUp(GridView* g) { KeyUpDown(g, Qt::Key_Up); }

namespace {
// Lists the nine shared actions in a fixed order. The array is static and refilled on each call,
// so the pointer is good for the callers' short loops and all of them see the same order.
QAction* const* editActions(TMainForm* f, int* n)
{
    static QAction* list[9];
    // SavedEditShortCuts is matched to this order by index. A new action needs the array sizes,
    // the loop bound and the count changed with it.
    QAction* a[9] = {f->DeleteArea, f->CopyE, f->UnDoE, f->RedoE, f->PasteE, f->CutE, f->FineE, f->ReplaceE, f->GotoPage};
    for (int i = 0; i < 9; ++i)
        list[i] = a[i];
    *n = 9;
    return list;
}
} // namespace

// Saves the shortcuts now set on the actions. Call it only while they are set: after
// SetShortCutNone it would save empty ones, and SetShortCutDefault could not bring the keys back.
void TMainForm::GetShortCutDefault()
{
    int n = 0;
    QAction* const* a = editActions(this, &n);
    SavedEditShortCuts.clear();
    // A missing action still takes a place, with an empty shortcut, so the later indexes stay in
    // step.
    for (int i = 0; i < n; ++i)
        SavedEditShortCuts << (a[i] ? a[i]->shortcut() : QKeySequence());
}

void TMainForm::SetShortCutDefault()
{
    int n = 0;
    QAction* const* a = editActions(this, &n);
    // The bound on the saved list makes a call before GetShortCutDefault harmless: the list is
    // empty and no shortcut changes.
    for (int i = 0; i < n && i < SavedEditShortCuts.size(); ++i)
        if (a[i])
            a[i]->setShortcut(SavedEditShortCuts[i]);
}

void TMainForm::SetShortCutNone()
{
    int n = 0;
    QAction* const* a = editActions(this, &n);
    for (int i = 0; i < n; ++i)
        if (a[i])
            a[i]->setShortcut(QKeySequence());
}

void TMainForm::SetGridFontsize(GridView* g)
{
    // pointSize is -1 for a font set in pixels, so 8 is used then. The grid's font is nine eighths
    // of the window's: 8 gives 9, and 10 gives 11.25, rounded to 11.
    const int size = font().pointSize() > 0 ? font().pointSize() : 8;
    g->setFontSizes(int(platform::roundHalfEven(size * 9.0 / 8.0)));
}

void TMainForm::GetGridColorFix(GridView* g)
{
    g->setGridStyle(StyleGrid);
    SetGridFontsize(g);
    if (!g->activeCellShown())
        g->setActiveCellShown(true);
}

// ---- Editing commands

bool TMainForm::editorInFront() const { return ActiveEditorFrame && ActiveEditorFrame->isVisible(); }

void TMainForm::renumber(GridView* g, bool afterInsert)
{
    GridModel& m = g->grid();
    if (shown(FFrameChangeCoordinate) && IsTwoHeaderGrid(g)) {
        shell::NumberGridRows(m, 2);
        // Columns 4 and 8 are coloured again from the first data row down, so inserted rows match
        // the rest. The colour value holds blue in its high byte and red in its low one.
        for (int r = 2; r < m.rowCount(); ++r) {
            m.setCellColor(4, r, 0xE8EBEE); // #EEEBE8
            m.setCellColor(8, r, 0xE8EBEE);
        }
        (void)afterInsert;
        return;
    }
    shell::NumberGridRows(m, 1);
}

// Inserts as many rows as are selected, above the current row for offset 0 and below it for offset
// 1. With the cursor on row 5 they start at row 5 or row 6.
void TMainForm::insertRows(int offset)
{
    GridView* g = Grid;
    if (!g)
        return;
    GridModel& m = g->grid();
    const platform::GridRect s = m.selection();
    // Cells divided by width gives the rows: 12 selected cells in a selection 3 wide make 4. The
    // lower bound of 1 prevents a division by zero.
    const int n = m.selectedCellCount() / std::max(1, s.width());
    const int at = m.row() + offset;
    {
        // The undo step ends with this block, before the renumbering and the hooks. On undo or
        // redo, the replay listener set in WireGrid renumbers the rows and tells the pages.
        GridModel::UndoGroup step(m);
        m.insertRows(at, n);
    }
    renumber(g, true);
    eachHook([&](const shell::GridEditHooks& h) {
        if (h.rowsInserted)
            h.rowsInserted(g, at, n);
    });
}

void TMainForm::insertColumns(int offset)
{
    GridView* g = Grid;
    if (!g)
        return;
    GridModel& m = g->grid();
    {
        GridModel::UndoGroup step(m);
        // Adds as many columns as the selection is wide, beside the cursor's column: two selected
        // columns add two.
        m.insertColumns(m.col() + offset, m.selection().width());
    }
    columnsChanged(g);
}

void TMainForm::columnsChanged(GridView* g)
{
    eachHook([&](const shell::GridEditHooks& h) {
        if (h.columnsChanged)
            h.columnsChanged(g);
    });
}

// Tells the pages that cell contents changed in rows top to bottom, both included.
void TMainForm::rowsChanged(GridView* g, int top, int bottom)
{
    eachHook([&](const shell::GridEditHooks& h) {
        if (h.rowsChanged)
            h.rowsChanged(g, top, bottom);
    });
}

void TMainForm::changeSelection(const std::function<void(GridView& grid)>& edit)
{
    GridView* g = Grid;
    if (!g)
        return;
    // The selection is read before the edit, so the hooks get the rows that were selected even if
    // the edit moves the selection.
    const platform::GridRect s = g->grid().selection();
    edit(*g);
    rowsChanged(g, s.top, s.bottom);
}

void TMainForm::InsertLineT() { insertRows(0); }

void TMainForm::InsertLineD() { insertRows(1); }

void TMainForm::InsertColumnT() { insertColumns(0); }

void TMainForm::InsertColumnP() { insertColumns(1); }

void TMainForm::DeleteRow()
{
    GridView* g = Grid;
    // A grid of two rows or fewer is left alone, so a grid with one heading row keeps at least one
    // row under it when the last ones are deleted singly.
    if (!g || g->grid().rowCount() <= 2)
        return;
    GridModel& m = g->grid();
    const platform::GridRect s = m.selection();
    // Heading rows are cut out of the selection. With one fixed row, a selection of rows 0 to 3
    // removes rows 1 to 3, a count of 3; a selection of row 0 alone gives t = 1 and b = 0, and
    // nothing is removed.
    const int t = std::max(s.top, m.fixedRows()), b = s.bottom;
    if (b < t)
        return;
    {
        GridModel::UndoGroup step(m);
        m.removeRows(t, b - t + 1);
    }
    renumber(g, false);
    eachHook([&](const shell::GridEditHooks& h) {
        if (h.rowsRemoved)
            h.rowsRemoved(g, t, b - t + 1);
    });
}

void TMainForm::DeleteColumnG()
{
    GridView* g = Grid;
    if (!g)
        return;
    GridModel& m = g->grid();
    const platform::GridRect s = m.selection();
    // Fixed columns are kept in the same way: with one of them, a selection of columns 0 to 2
    // removes columns 1 and 2.
    const int l = std::max(s.left, m.fixedColumns());
    if (s.right < l)
        return;
    {
        GridModel::UndoGroup step(m);
        m.removeColumns(l, s.right - l + 1);
    }
    columnsChanged(g);
}

void TMainForm::DeleteAreaExecute()
{
    changeSelection([](GridView& g) { g.clearSelectedCells(); });
}

void TMainForm::CutG()
{
    changeSelection([](GridView& g) { g.cutSelection(); });
}

void TMainForm::CopyG()
{
    if (Grid)
        Grid->copySelection();
}

void TMainForm::PasteG()
{
    GridView* g = Grid;
    if (!g)
        return;
    GridModel& m = g->grid();
    // The paste and the rules that follow it are one undo step.
    GridModel::UndoGroup step(m);
    // When nothing was pasted, the numbering, the name and height rules and the hooks are all
    // skipped.
    if (!g->pasteClipboard())
        return;
    const bool conversion = isGrid(g, "FFrameChangeCoordinate", "GridToado") || isGrid(g, "FFrameChangeCoordinate", "GridDiemTrung");
    if (conversion) {
        // Looks in heading row 1 for the two columns with the same heading. The tests below treat
        // zero as not found and then skip the rule for that pair.
        const auto [n1, n2] = shell::FindHeadingColumns(m, 1, QStringLiteral("Tên điểm"));
        const auto [h1, h2] = shell::FindHeadingColumns(m, 1, QStringLiteral("H-Height(m)"));
        const auto source = shell::conversionSystemsSource();
        // With no source set, stand-by systems are used and keepHeights is false, so no height
        // cell is locked or greyed.
        const shell::ConversionSystems sys = source ? source() : shell::ConversionSystems{0, 1, 1, 1};
        const bool keepHeights = source && shell::HeightsNotConverted(sys.oldSystem, sys.newSystem, sys.oldKind, sys.newKind);
        for (int i = 2; i < m.rowCount(); ++i) {
            // Row 2 is the first data row and gets number 1.
            m.setCell(0, i, QString::number(i - 1));
            if (n1 > 0 && n2 > 0) {
                if (g->objectName() == QLatin1String("GridToado")) {
                    // Only a filled first name is copied, so an empty one does not wipe out a name
                    // already in the second column.
                    if (!m.cell(n1, i).isEmpty())
                        m.setCell(n2, i, m.cell(n1, i));
                } else {
                    shell::CommonPointNameRule(m, i, n1, n2);
                }
            }
            if (h1 > 0 && h2 > 0) {
                // A row is locked only if its first height is empty and the heights are not
                // converted. The flag is written for each data row, so a lock left by earlier
                // contents is lifted once the height is filled in.
                const bool lock = m.cell(h1, i).isEmpty() && keepHeights;
                m.setReadOnly(h1, i, lock);
                m.setReadOnly(h2, i, lock);
            }
        }
        if (h1 > 0 && h2 > 0) {
            // The grey covers both height columns from row 2 down, locked or not. It is left off
            // when either system is 6, although the locks above still apply then.
            const bool grey = keepHeights && sys.oldSystem != 6 && sys.newSystem != 6;
            for (int i = 2; i < m.rowCount(); ++i) {
                m.setCellColor(h1, i, grey ? 0xE8EBEE : platform::kGridWhite);
                m.setCellColor(h2, i, grey ? 0xE8EBEE : platform::kGridWhite);
            }
        }
    } else if (isGrid(g, "FDiemSongTrung", "GridDiemTrung")) {
        auto [n1, n2] = shell::FindHeadingColumns(m, 1, QStringLiteral("Tên điểm"));
        // If either heading is missing, both columns fall back to 1 and 4, so a found column is
        // not paired with a guessed one.
        if (!n1 || !n2)
            n1 = 1, n2 = 4;
        for (int i = 2; i < m.rowCount(); ++i) {
            m.setCell(0, i, QString::number(i - 1));
            shell::CommonPointNameRule(m, i, n1, n2);
        }
    } else if (IsTwoHeaderGrid(g)) {
        shell::NumberGridRows(m, 2);
    } else {
        shell::NumberGridRows(m, 1);
    }
    if (isGrid(g, "FTinhnguocBSMB", "Gridtoado") || isGrid(g, "FormXYHtoGPS", "Gridtencanh")
        || isGrid(g, "FormXYHtoGPS", "Gridtoado") || isGrid(g, "FrameGoogleMaps", "GridNhapTF")) {
        const int last = m.columnCount() - 1;
        for (int r = 1; r < m.rowCount(); ++r) {
            // A row with nothing but spaces in columns 1 and 2 counts as empty and gets no check
            // box or button.
            if (m.cell(1, r).trimmed().isEmpty() && m.cell(2, r).trimmed().isEmpty())
                continue;
            if (isGrid(g, "FrameGoogleMaps", "GridNhapTF")) {
                if (!m.hasCheckBox(5, r))
                    m.addCheckBox(5, r, true);
                g->addButton(4, r, QStringLiteral("Kích chuột"), 105, 22);
                continue;
            }
            // Only rows without a box get one, so the ticks already set in other rows survive the
            // paste.
            if (!m.hasCheckBox(last, r))
                m.addCheckBox(last, r, false);
            // This grid has two check box columns, the last and the one before it.
            if (isGrid(g, "FormXYHtoGPS", "Gridtoado") && !m.hasCheckBox(last - 1, r))
                m.addCheckBox(last - 1, r, false);
        }
    }
    // The hooks still run inside the undo step, because the group lives until the method returns.
    eachHook([&](const shell::GridEditHooks& h) {
        if (h.pasted)
            h.pasted(g);
    });
}

void TMainForm::UndoG()
{
    // No hooks are called here: the listeners set in WireGrid pass each restored cell and replayed
    // row on to the pages.
    if (Grid)
        Grid->undo();
    showUndoState();
}

void TMainForm::RedoG()
{
    if (Grid)
        Grid->redo();
    showUndoState();
}

void TMainForm::showUndoState()
{
    if (Grid) {
        UnDoE->setEnabled(Grid->grid().canUndo());
        RedoE->setEnabled(Grid->grid().canRedo());
    }
}

void TMainForm::Calculate1()
{
    // A minimised window still counts as visible, so showNormal is needed to restore it; show
    // serves for a hidden one.
    if (FormCalculate->isVisible())
        FormCalculate->showNormal();
    else
        FormCalculate->show();
    FormCalculate->raise();
}

void TMainForm::ChangeColXY()
{
    if (Grid)
        shell::SwapXYColumns(Grid->grid());
}

void TMainForm::C5Click()
{
    changeSelection([](GridView& g) { shell::CopyCurrentCellToSelection(g.grid()); });
}

void TMainForm::C6Click()
{
    GridView* g = Grid;
    if (!g)
        return;
    // The cursor row is read before the fill. With the cursor on row 3 of 10 rows, the hooks are
    // told of rows 4 to 9, and of nothing if no cell was filled.
    const int r = g->grid().row();
    if (shell::AscendingFill(g->grid()) > 0)
        rowsChanged(g, r + 1, g->grid().rowCount() - 1);
}

void TMainForm::DeleteCellNonumber()
{
    changeSelection([](GridView& g) { shell::DeleteCellNonumber(g.grid()); });
}

// ---- The shared edit actions: the report in front takes them, else the grid.

void TMainForm::editorElseGrid(bool (*onEditor)(TFrameEditors*), void (TMainForm::*onGrid)(), const char* drawingAction)
{
    // The report editor is asked first, with null when none is in front. If it does not take the
    // command, a visible drawing gets it, and only after that the current grid.
    if (onEditor(editorInFront() ? ActiveEditorFrame : nullptr))
        return;
    if (drawingAction && shown(ActiveDrawingFrame)) {
        formDrawing().run(QString::fromLatin1(drawingAction), ActiveDrawingFrame);
        return;
    }
    (this->*onGrid)();
}

void TMainForm::CopyEExecute() { editorElseGrid(editor_commands::CopyE, &TMainForm::CopyG, "CopyClip"); }

void TMainForm::CutEExecute() { editorElseGrid(editor_commands::CutE, &TMainForm::CutG, "Cutcad"); }

void TMainForm::PasteEExecute() { editorElseGrid(editor_commands::PasteE, &TMainForm::PasteG, "Pastecad"); }

void TMainForm::UnDoEExecute() { editorElseGrid(editor_commands::UnDoE, &TMainForm::UndoG, "UndoCad"); }

void TMainForm::RedoEExecute() { editorElseGrid(editor_commands::RedoE, &TMainForm::RedoG, "Redocad"); }

void TMainForm::FineEExecute()
{
    // Find and replace have no drawing step: what the report does not take goes straight to the
    // grid dialog.
    if (!editor_commands::FineE(editorInFront() ? ActiveEditorFrame : nullptr))
        showGridFind(GridFindDialog);
}

void TMainForm::ReplaceEExecute()
{
    if (!editor_commands::ReplaceE(editorInFront() ? ActiveEditorFrame : nullptr))
        showGridFind(GridReplaceDialog);
}

void TMainForm::showGridFind(platform::GridFindDialog* dialog)
{
    if (!Grid)
        return;
    // The dialog is given the grid again because UpdateCursorPosGrid can change Grid without
    // telling the dialogs.
    dialog->setGrid(Grid);
    dialog->show();
    dialog->raise();
}
