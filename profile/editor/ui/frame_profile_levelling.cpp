// The levelling tab of the profile page: the detail and general layouts of
// its grid, the menu that switches between them, new and opened tables,
// Save of the table, and the Enter key while the surveyor types readings.
#include "profile/editor/ui/frame_profile_section.h"

#include "profile/editor/levelling.h"
#include "profile/editor/levelling_entry.h"
#include "profile/editor/levelling_workbook.h"
#include "profile/editor/overwrite_question.h"
#include "profile/editor/profile_files.h"

#include "shell/core/grid_edits.h"
#include "shell/services/program_values.h"
#include "shell/services/result_tabs.h"
#include "shell/services/tab_creators.h"

#include "common/a_string_list.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/progress.h"
#include "platform/grid/ui/grid_view.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QTabWidget>

#include <cmath>

using namespace profile;
using platform::GridModel;
using platform::GridView;

namespace {

// Positions in tabs(). They are compared with currentIndex() and shownTab_, so a tab inserted
// before these two has to move both numbers.
constexpr int kLevellingTab = 2, kLayoutTab = 3;
// The run button's image on the levelling tab (the run image of the network
// pages) and on the profile tabs.
constexpr int kLevellingRunImage = 56, kProfileRunImage = 241;
const QString kProfileRunCaption = QStringLiteral("Vẽ TDTN");

// The order of the two entries counts: openLevelling() takes filter index 2 to mean a workbook and
// reads any other choice as text.
const QString kTableFilter = QStringLiteral(
    "Định dạng brelko 3.22(*.prn, *.txt, *.csv)|*.prn; *.txt; *.csv|Định dạng Microsoft Excel 97 - 2003 (*.xls)|*.xls");

int scaled(int width) { return int(std::lround(width * ScreenScaleFactor)); }

// The hooks keep a reference to `g`, so they must not outlive the grid; levellingEnter() makes a
// new set for each key press.
LevellingHooks entryHooks(GridModel& g)
{
    LevellingHooks h;
    h.warn = [](const QString& m) { platform::showMessage(kCaption, m, platform::DialogIcon::Error); };
    h.select = [&g](int col, int row) { g.setCurrentCell(col, row); };
    return h;
}

// Enter on the levelling grid or in its cell editor: the typed text goes into
// the cell and the page decides where the cursor goes (the view's own move
// to the next column is not wanted here).
class LevellingKeys : public QObject {
public:
    LevellingKeys(GridView* view, std::function<void()> enter, QObject* parent)
        : QObject(parent), view_(view), enter_(std::move(enter))
    {
    }

protected:
    // False lets the event go on to the object watched; true, after Enter has been handled, stops
    // it there.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // The filter stays on every editor it was installed on, so only the one the view has open
        // now counts.
        const bool editor = view_->editorOpen() && watched == view_->cellEditor();
        if (watched != view_ && !editor)
            return false;
        // The editor is closed before enter_ runs, because the entry routines work on the grid and
        // not on the editor's text.
        if (editor)
            view_->finishEditing();
        enter_();
        return true;
    }

private:
    GridView* view_;
    std::function<void()> enter_;
};

} // namespace

// To be called once, when PopupMenu1, GridDC and tabs() exist: a second call would add the two
// menu entries again and connect every signal twice.
void TFrameProfileSection::connectLevelling()
{
    // An action group is exclusive by default, so checking one layout unchecks the other;
    // ShowDCCT() and ShowDCTQ() each check only their own.
    auto* kinds = new QActionGroup(this);
    ItemDD9 = PopupMenu1->addAction(QStringLiteral("Định dạng số liệu tính độ cao (Chi tiết)"));
    ItemDD10 = PopupMenu1->addAction(QStringLiteral("Định dạng số liệu tính độ cao (Tổng quát)"));
    ItemDD9->setObjectName(QStringLiteral("ItemDD9"));
    ItemDD10->setObjectName(QStringLiteral("ItemDD10"));
    for (QAction* a : {ItemDD9, ItemDD10}) {
        a->setCheckable(true);
        a->setVisible(false);
        kinds->addAction(a);
    }
    // setChecked() emits toggled but not triggered, so neither this line nor the later calls in
    // ShowDCCT() and ShowDCTQ() run the click handlers below.
    ItemDD9->setChecked(true);
    connect(ItemDD9, &QAction::triggered, this, [this] { platform::runGuarded(kCaption, [&] { ItemDD9Click(); }); });
    connect(ItemDD10, &QAction::triggered, this, [this] { platform::runGuarded(kCaption, [&] { ItemDD10Click(); }); });

    GridDC->setDefaultColumnWidth(scaled(90));
    GridDC->setColumnWidth(0, scaled(50));
    levellingKeys_ = new LevellingKeys(GridDC, [this] { levellingEnter(); }, this);
    GridDC->installEventFilter(levellingKeys_);
    // An open editor receives the keys itself, so the filter on GridDC alone would miss Enter
    // there. Installing the same filter again on a reused editor does not make it run twice.
    connect(GridDC, &GridView::editorOpened, this, [this] {
        if (QWidget* e = GridDC->cellEditor())
            e->installEventFilter(levellingKeys_);
    });
    // The signal also comes when code changes the tab, and newLevelling() and readLevellingTable()
    // count on that to show the table.
    connect(tabs(), &QTabWidget::currentChanged, this, [this](int index) { levellingTabChanged(index); });
}

void TFrameProfileSection::levellingEnter()
{
    GridModel& g = GridDC->grid();
    platform::runGuarded(kCaption, [&] {
        const LevellingHooks h = entryHooks(g);
        levellingDetail() ? NhapDCCT(g, h) : NhapDCTQ(g, h);
    });
    // The select hook moves only the model's current cell; this takes the view to the cell the
    // entry routine chose.
    GridDC->setCurrentCell(g.col(), g.row());
}

// The tab's caption is the only record of the layout in use here, and any text but the general
// caption counts as detail. Code that changes the layout must therefore set the caption before it
// calls ShowALLDC() or saves.
bool TFrameProfileSection::levellingDetail() const { return tabs()->tabText(kLevellingTab) != kGeneralLevellingCaption; }

void TFrameProfileSection::levellingTabChanged(int index)
{
    // The layout tab opens its menu and gives the page back to the tab it came from.
    if (index == kLayoutTab)
        return;
    // shownTab_ still holds the tab before this change, and the layout tab never gets into it.
    // Going 2, 3, 0 therefore counts as leaving the levelling tab, while 0 to 1 does not.
    const bool left = shownTab_ == kLevellingTab && index != kLevellingTab;
    shownTab_ = index;
    if (index == kLevellingTab) {
        ShowALLDC();
        return;
    }
    if (!left)
        return;
    ItemDD9->setVisible(false);
    ItemDD10->setVisible(false);
    if (levellingRibbon)
        levellingRibbon(kProfileRunCaption, kProfileRunImage, true);
    refresh();
}

void TFrameProfileSection::ShowALLDC()
{
    tabs()->setTabVisible(kLayoutTab, true);
    // The menu is shared with other entries; while the levelling tab is shown only the two layouts
    // may be seen in it.
    for (QAction* a : PopupMenu1->actions())
        a->setVisible(a == ItemDD9 || a == ItemDD10);
    levellingDetail() ? ShowDCCT() : ShowDCTQ();
    ActiveDrawingFrame = nullptr;
    showCurrentFileName(FileNameDC);
}

void TFrameProfileSection::ShowDCCT()
{
    ItemDD9->setChecked(true);
    PopupMenu1->setDefaultAction(ItemDD9);
    tabs()->setTabText(kLayoutTab, ItemDD9->text());
    // The qualifier is needed: without it the name would find this method and not the function
    // that lays out the grid.
    profile::ShowDCCT(GridDC->grid());
    // Pairs of column and width before scaling; columns not named keep the width they have, also
    // the one given by the other layout.
    showLevellingLayout({{6, 580}, {5, 90}}, kDetailLevellingCaption);
}

void TFrameProfileSection::ShowDCTQ()
{
    ItemDD10->setChecked(true);
    PopupMenu1->setDefaultAction(ItemDD10);
    tabs()->setTabText(kLayoutTab, ItemDD10->text());
    profile::ShowDCTQ(GridDC->grid());
    showLevellingLayout({{5, 180}, {6, 90}, {7, 400}}, kGeneralLevellingCaption);
}

void TFrameProfileSection::showLevellingLayout(std::initializer_list<std::pair<int, int>> widths, const QString& runCaption)
{
    shell::NumberGridRows(GridDC->grid(), 1);
    for (const auto& [col, width] : widths)
        GridDC->setColumnWidth(col, scaled(width));
    // The layout can be set while another tab is in front, and the ribbon must then keep that
    // tab's button.
    if (levellingRibbon && tabs()->currentIndex() == kLevellingTab)
        levellingRibbon(runCaption, kLevellingRunImage, false);
}

// The caption goes first, since levellingDetail() reads the layout from it and ShowDCCT() changes
// only the layout tab's text.
void TFrameProfileSection::ItemDD9Click()
{
    tabs()->setTabText(kLevellingTab, kDetailLevellingCaption);
    ShowDCCT();
}

void TFrameProfileSection::ItemDD10Click()
{
    tabs()->setTabText(kLevellingTab, kGeneralLevellingCaption);
    ShowDCTQ();
}

// ---- Tables

void TFrameProfileSection::CheckFileSaveDC()
{
    if (!GridDC->grid().modified())
        return;
    const QString text = levellingDetail() ? QStringLiteral("Số liệu độ cao chi tiết có thay đổi, lưu thay đổi vào tệp tin %1?")
                                           : QStringLiteral("Số liệu độ cao tổng quát có thay đổi, lưu thay đổi vào tệp tin %1?");
    // Yes on an unnamed table leads through SaveDC() to SaveASDC(), where giving up the file name
    // abandons too. Callers replace the grid's contents right after this method, so they depend on
    // abandon() not returning.
    switch (platform::askQuestion(kCaption, text.arg(FileNameDC), platform::DialogButtons::YesNoCancel)) {
    case platform::DialogAnswer::Yes: SaveDC(); break;
    case platform::DialogAnswer::No: break;
    default: platform::abandon();
    }
}

void TFrameProfileSection::SaveDC()
{
    // A table without a name of its own has no file to go back to; SaveASDC() asks for one and
    // keeps it in FileNameDC.
    if (FileNameDC.isEmpty() || FileNameDC == kDefaultLevellingName) {
        SaveASDC();
        return;
    }
    levellingDetail() ? SaveFileDCCT(GridDC->grid(), FileNameDC) : SaveFileDCTQ(GridDC->grid(), FileNameDC);
    // Cleared only after the writer has returned, so a write that throws leaves the table marked
    // as changed.
    GridDC->grid().setModified(false);
    platform::setStatusText(2, QString());
}

void TFrameProfileSection::SaveASDC()
{
    const QString path = askSaveName(levellingDetail() ? QStringLiteral("Ghi tệp tính độ cao chi tiết")
                                                       : QStringLiteral("Ghi tệp tính độ cao tổng quát"),
                                     QStringLiteral("*.prn"), QStringLiteral("Định dạng số liệu text (*.prn)|*.prn"),
                                     QFileInfo(BaseOf(FileNameDC)).fileName());
    if (path.isEmpty())
        platform::abandon();
    const QString target = BaseOf(path) + QStringLiteral(".prn");
    // The question is about `target`, the name really written, which can differ from the path
    // chosen in the dialog because the ending is set here.
    if (!AskOverwriteOnce({target}))
        platform::abandon();
    levellingDetail() ? SaveFileDCCT(GridDC->grid(), target) : SaveFileDCTQ(GridDC->grid(), target);
    // The new name is taken only once the file is written; if the writer throws, the table keeps
    // its old one.
    FileNameDC = target;
    GridDC->grid().setModified(false);
    showCurrentFileName(FileNameDC);
    platform::setStatusText(2, QString());
}

void TFrameProfileSection::newLevelling(bool detail)
{
    CheckFileSaveDC();
    GridModel& g = GridDC->grid();
    // Row 0 and column 0, the headings and row numbers, are left out of the clearing.
    for (int r = 1; r < g.rowCount(); ++r)
        for (int c = 1; c < g.columnCount(); ++c) {
            g.setCell(c, r, QString());
            g.setCellColor(c, r, platform::kGridWindow);
        }
    // Otherwise undo could bring cells of the previous table back into the new one.
    g.clearUndoHistory();
    tabs()->setTabText(kLevellingTab, detail ? kDetailLevellingCaption : kGeneralLevellingCaption);
    FileNameDC = kDefaultLevellingName;
    g.setModified(false);
    // Setting the index that is already current emits no currentChanged, so the table is shown
    // directly in that case; otherwise levellingTabChanged() does it.
    if (tabs()->currentIndex() == kLevellingTab)
        ShowALLDC();
    else
        tabs()->setCurrentIndex(kLevellingTab);
    g.setCurrentCell(1, 1);
    GridDC->setCurrentCell(1, 1);
}

void TFrameProfileSection::NewDCCT() { newLevelling(true); }

void TFrameProfileSection::NewDCTQ() { newLevelling(false); }

void TFrameProfileSection::openLevelling(bool detail)
{
    // The tab changes before the dialog opens, so it stays in front even when no file is chosen.
    tabs()->setCurrentIndex(kLevellingTab);
    FileRequest r;
    r.title = detail ? QStringLiteral("Mở tệp số liệu tính cao độ chi tiết") : QStringLiteral("Mở tệp số liệu tính cao độ tổng quát");
    r.filter = kTableFilter;
    r.filterIndex = 1;
    const FileChoice c = fileDialog(r, false);
    if (c.path.isEmpty())
        return;
    readLevellingTable(c.path, detail ? 1 : 2, c.filterIndex == 2);
}

void TFrameProfileSection::OpenDCCT() { openLevelling(true); }

void TFrameProfileSection::OpenDCTQ() { openLevelling(false); }

// `kind` is 1 for detail, 2 for general and 0 when the caller does not know. The result is false
// only when the user cancels the question about the kind; cancelling the save of the present table
// leaves through abandon().
bool TFrameProfileSection::readLevellingTable(const QString& path, int kind, bool workbook)
{
    // An older compressed table is no text: it is refused before anything changes.
    RefuseCompressed(path);
    // A workbook cannot be judged by its text lines, so one of unknown kind goes straight to the
    // question below.
    if (kind == 0 && !workbook) {
        aStringList lines;
        lines.LoadFromFile(path);
        QStringList all;
        for (int i = 0; i < lines.Count(); ++i)
            all << lines[i];
        kind = LevellingTableKind(all);
    }
    if (kind == 0) {
        const platform::DialogAnswer a = platform::askQuestion(
            kCaption,
            QStringLiteral("Không nhận ra loại bảng số liệu độ cao của tệp \"%1\".\nĐây là bảng tính độ cao chi tiết? "
                           "(Không: bảng tính độ cao tổng quát)")
                .arg(QFileInfo(path).fileName()),
            platform::DialogButtons::YesNoCancel);
        if (a == platform::DialogAnswer::Cancel)
            return false;
        kind = a == platform::DialogAnswer::Yes ? 1 : 2;
    }
    // Asked once the kind is settled but before the file is read, while the caption still tells
    // SaveDC() the old table's layout.
    CheckFileSaveDC();
    const bool detail = kind == 1;
    // Read aside: a table that fails to read leaves the tab as it was.
    GridModel read(8, 2);
    if (workbook)
        LoadFileXLS(read, path, detail ? 3 : 4);
    else
        detail ? LoadFileDCCT(read, path) : LoadFileDCTQ(read, path);
    GridModel& g = GridDC->grid();
    CopyGrid(g, read);
    g.setCurrentCell(1, 1);
    tabs()->setTabText(kLevellingTab, detail ? kDetailLevellingCaption : kGeneralLevellingCaption);
    // A ".txt", ".csv" or workbook table is saved back as a ".prn" beside it.
    FileNameDC = BaseOf(path) + QStringLiteral(".prn");
    // Caption and file name are set by now, as ShowALLDC() picks the layout from the one and
    // displays the other.
    if (tabs()->currentIndex() == kLevellingTab)
        ShowALLDC();
    else
        tabs()->setCurrentIndex(kLevellingTab);
    GridDC->setCurrentCell(1, 1);
    // Cleared last, so that copying the cells and laying out the grid do not leave a table just
    // opened marked as changed.
    g.setModified(false);
    return true;
}
