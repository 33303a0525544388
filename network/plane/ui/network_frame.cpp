/*
 * Drives a network page from user input to computation and back to the document: key presses in
 * the grids, ribbon presses and file commands end in virtual calls that the concrete page answers.
 * A run passes mayStart, which either stops the running one or lets a new one begin, and
 * runGuarded then swaps the button captions and holds the computation scope around the work. The
 * stop flag, running_ and the button captions are the state these steps share. Commands that
 * replace the document first go through CheckFileSave, whose exception on Cancel keeps the old
 * document in place.
 */
#include "network/plane/ui/network_frame.h"

#include "network/plane/closure_routes.h"

#include "shell/services/page_tabs.h"
#include "shell/services/program_values.h"
#include "shell/services/result_tabs.h"
#include "shell/services/tab_creators.h"

#include "drawing/ui/frame_drawing.h"
#include "shell/editor/frame_editors.h"

#include "common/grid_cells.h"
#include "common/names.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/run_host.h"
#include "platform/grid/ui/grid_view.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QScopedValueRollback>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

using network_ui::kCaption;
using platform::GridModel;
using platform::GridView;

namespace {

const QString kRunIdle = QStringLiteral("Bình sai");
const QString kDesignIdle = QStringLiteral("Thiết kế");
const QString kCheckIdle = QStringLiteral("Kiểm tra");
const QString kRoutesIdle = QStringLiteral("Tự tạo tuyến khép");
// This caption is also state: mayStart and pushRibbon compare a button's caption with it to tell a
// stop button from an idle one. No idle caption may have the same text.
const QString kStop = QStringLiteral("Dừng");
const QString kRouteStatus = QStringLiteral("Gõ Enter thay đổi ô cùng dòng; → thêm cột; ↓ thêm dòng");

} // namespace

namespace network_ui {

// A factor of zero or below counts as 1.0, so widths never collapse before the scale is known.
// With a factor of 1.25, a width of 75 gives 93.75 and rounds to 94.
int scaled(int width) { return int(std::lround(width * (ScreenScaleFactor > 0 ? ScreenScaleFactor : 1.0))); }

} // namespace network_ui

TNetworkFrame::TNetworkFrame(const QString& name, const QString& documentName, network_ui::NetworkPageTraits traits,
                             QWidget* parent)
    : TWorkFrame(name, documentName, parent), traits_(std::move(traits))
{
    // Both dialogs are held as replaceable functions and called only through chooseFileToOpen and
    // chooseFileToSave, so replacing them here covers those two paths.
    chooseOpenFile = [](const FileRequest& r) { return network_ui::runFileDialog(r, false); };
    chooseSaveFile = [](const FileRequest& r) { return network_ui::runFileDialog(r, true); };
    // The other page's computation holds these buttons too.
    network_ui::onComputationChanged(this, [this] { pushRibbon(); });
}

TNetworkFrame::~TNetworkFrame() = default;

// The tab strip leaves the frame's own layout and goes into pageHost, then the body takes its
// place in the frame. pageHost must already have a layout, so the form has to be set up first.
void TNetworkFrame::placeBody(QWidget* body, QWidget* pageHost)
{
    layout()->removeWidget(tabs());
    pageHost->layout()->addWidget(tabs());
    layout()->addWidget(body);
    tabs()->setObjectName(QStringLiteral("sPageControl1"));
}

// ---- Grids

GridView* TNetworkFrame::makeGrid(int index, GridModel* model, const char* name, QWidget* parent)
{
    auto* v = new GridView(model, parent);
    v->setObjectName(QString::fromLatin1(name));
    v->setDefaultColumnWidth(network_ui::scaled(100));
    v->setDefaultAlignment(Qt::AlignCenter);
    v->installEventFilter(this);
    // While a cell is edited the keys go to the editor widget and not to the view, so each opened
    // editor needs this filter too. Qt keeps a single entry when the same filter is installed
    // again, so a reused editor is not handled twice.
    connect(v, &GridView::editorOpened, this, [this, v] {
        if (QWidget* e = v->cellEditor())
            e->installEventFilter(this);
    });
    // Grids may be made in any order; skipped slots hold null until their own call. All slots up
    // to the highest index must be filled before keys arrive, since eventFilter dereferences each
    // one in turn.
    if (grids_.size() <= size_t(index))
        grids_.resize(size_t(index) + 1, nullptr);
    grids_[size_t(index)] = v;
    return v;
}

void TNetworkFrame::showCell(int page, int index, int col, int row)
{
    // The tab is switched before the focus is set, because Qt gives keyboard focus only to a
    // visible widget.
    if (tabs()->currentIndex() != page)
        tabs()->setCurrentIndex(page);
    GridView* v = gridView(index);
    v->setFocus();
    v->setCurrentCell(col, row);
}

void TNetworkFrame::showRouteStatus()
{
    // The routes tab number is used here as a grid index as well, so the route grid must be made
    // under the same number as its tab.
    const GridModel& g = gridView(traits_.routesPage)->grid();
    platform::setStatusText(1, g.modified() ? QStringLiteral("Bảng thay đổi") : QString());
    platform::setStatusText(0, QStringLiteral("Dòng: ") + QString::number(g.row()) + QStringLiteral("; Cột: ") +
                                   QString::number(g.col()));
    platform::setStatusText(2, QString());
    platform::setStatusText(3, kRouteStatus);
}

bool TNetworkFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TWorkFrame::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    for (int g = 0; g < int(grids_.size()); ++g) {
        GridView* v = grids_[size_t(g)];
        // A key belongs to a grid when it was sent to the view itself or to that view's open cell
        // editor.
        const bool editor = v->editorOpen() && watched == v->cellEditor();
        if (watched != v && !editor)
            continue;
        if (enter) {
            if (editor) {
                // The text typed goes into the cell; the cursor stays for the validator.
                QWidget* e = v->cellEditor();
                // The commit must come before the snapshot below: the typed text is then part of
                // the "before" state and is not mistaken for a proposal. The slots are called by
                // name because they are protected in Qt's item view. NoHint closes the editor
                // without moving to another cell.
                QMetaObject::invokeMethod(v, "commitData", Q_ARG(QWidget*, e));
                QMetaObject::invokeMethod(v, "closeEditor", Q_ARG(QWidget*, e),
                                          Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
            }
            // the rows Enter may write: this one and the next
            const GridModel& m = v->grid();
            // The cursor is kept now because gridEnter may move it, and noteProposals needs the
            // cell where Enter was pressed.
            const int c0 = m.col(), r0 = m.row();
            std::vector<QStringList> before;
            for (int r = r0; r <= r0 + 1; ++r) {
                QStringList row;
                // A row that does not exist yet is recorded as empty strings. If Enter is pressed
                // in row 5 of a grid with 6 rows and gridEnter adds row 6, all text in row 6 then
                // differs from the snapshot and is noted.
                for (int c = 0; c < m.columnCount(); ++c)
                    row << (r < m.rowCount() ? m.cell(c, r) : QString());
                before.push_back(row);
            }
            gridEnter(g);
            noteProposals(g, c0, r0, before);
            // Enter is consumed here, so the view does not act on it a second time.
            return true;
        }
        if (key->key() == Qt::Key_Right && g == traits_.routesPage && !editor)
            routeGridRight();
        // The key still goes on to the grid, so after routeGridRight the view makes its normal
        // cursor move.
        return false;
    }
    return TWorkFrame::eventFilter(watched, event);
}

// Compares the two rows with their state before gridEnter and remembers each cell from column 1 on
// that now holds a new, non-blank text. For example, a cell that went from empty to "P4" is stored
// with that text, while an unchanged cell is not. Column 0 is left out, as it is in
// dropUntakenProposals.
void TNetworkFrame::noteProposals(int grid, int col, int row, const std::vector<QStringList>& before)
{
    const GridModel& m = gridView(grid)->grid();
    // Enter on a cell takes what it holds, a proposal included.
    std::erase_if(proposals_, [&](const Proposal& p) { return p.grid == grid && p.col == col && p.row == row; });
    for (int i = 0; i < int(before.size()); ++i) {
        const int r = row + i;
        if (r >= m.rowCount())
            break;
        // Columns added by gridEnter lie beyond the snapshot and have nothing to compare with, so
        // the loop ends at the shorter width.
        for (int c = 1; c < m.columnCount() && c < int(before[size_t(i)].size()); ++c) {
            const QString now = m.cell(c, r);
            if (now != before[size_t(i)][c] && !now.trimmed().isEmpty())
                proposals_.push_back({grid, c, r, now});
        }
    }
}

// Works upwards from the last row of each grid and stops at the first row with any text that was
// not proposed. If row 7 holds only proposals and row 6 has a typed value, row 7 is emptied and
// row 6 and everything above stay as they are. Rows are blanked, not removed.
void TNetworkFrame::dropUntakenProposals()
{
    for (int g = 0; g < int(grids_.size()); ++g) {
        GridModel& m = gridView(g)->grid();
        const auto proposed = [&](int c, int r) {
            return std::any_of(proposals_.begin(), proposals_.end(), [&](const Proposal& p) {
                // The text must still be the proposed one: a proposal the user has since
                // overwritten counts as the user's own entry.
                return p.grid == g && p.col == c && p.row == r && p.text == m.cell(c, r);
            });
        };
        for (int r = m.rowCount() - 1; r >= m.fixedRows(); --r) {
            bool empty = true, onlyProposed = true;
            for (int c = 1; c < m.columnCount(); ++c) {
                if (m.cell(c, r).trimmed().isEmpty())
                    continue;
                empty = false;
                if (!proposed(c, r))
                    onlyProposed = false;
            }
            // Blank rows do not end the search, so a half-filled row above them is still found.
            if (empty)
                continue;
            if (!onlyProposed)
                break;
            for (int c = 1; c < m.columnCount(); ++c)
                m.setCell(c, r, QString());
        }
    }
    // Proposals that survived are forgotten too, so a later run treats them as ordinary entries.
    proposals_.clear();
}

// ---- Pages

void TNetworkFrame::showPage(int page)
{
    // QTabWidget reports index -1 when it has no current tab.
    if (page < 0)
        return;
    const QString caption = tabs()->tabText(page).trimmed();
    // The traits hold the address of the tab pointer, so this reads the tab's present value, which
    // is null while the tab does not exist.
    TFrameEditors* editor = *traits_.editor;
    TFrameDrawing* drawing = *traits_.drawing;
    // Tabs up to lastGridPage use their own number as the grid index. Later tabs are recognised by
    // caption, since their position is not fixed here.
    if (page <= traits_.lastGridPage) {
        gridView(page)->setFocus();
        ActiveEditorFrame = nullptr;
        ActiveDrawingFrame = nullptr;
        showCurrentFileName(documentFileName());
        if (page == traits_.routesPage)
            showRouteStatus();
    } else if (caption == QStringLiteral("Kết quả") && editor) {
        ActiveDrawingFrame = nullptr;
        ActiveEditorFrame = editor;
        showCurrentFileName(editor->FileName);
    } else if (caption == QStringLiteral("Bản vẽ lưới") && drawing) {
        ActiveEditorFrame = nullptr;
        ActiveDrawingFrame = drawing;
        showCurrentFileName(drawing->FileNameDWG);
    }
}

// ---- Run buttons

void TNetworkFrame::pushRibbon()
{
    // Until the page is placed in a main window, window() returns the page itself and there is no
    // ribbon to update.
    QWidget* w = window();
    if (!w || w == this)
        return;
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (auto* c = w->findChild<QAbstractButton*>(QString::fromLatin1(traits_.buttonNames[i]))) {
            const RunButton& b = buttons_[i];
            c->setText(b.caption);
            c->setToolTip(b.hint);
            // The other computations wait while one runs, on either page.
            c->setEnabled((!running_ && !network_ui::computationRunning()) || b.caption == kStop);
        }
}

// Rebuilds all three buttons from the document's present kind, so it also picks up a change
// between adjustment and design.
void TNetworkFrame::restoreRunButtons()
{
    const bool design = designKind();
    buttons_[0] = {design ? kDesignIdle : kRunIdle, design ? traits_.designHint : traits_.runHint, 4};
    buttons_[1] = {kCheckIdle, traits_.checkHint, 0};
    buttons_[2] = {kRoutesIdle, traits_.routesHint, traits_.routesImage};
    running_ = false;
    pushRibbon();
}

// Ignored during a run, because overwriting the stop caption would turn the stop button into a
// start button. The caption is only stored here and reaches the ribbon with the next pushRibbon.
void TNetworkFrame::showRunCaption(const QString& caption)
{
    if (!running_)
        buttons_[0] = {caption, designKind() ? traits_.designHint : traits_.runHint, 4};
}

// This only asks for a stop; the computation ends when it next looks at the flag. running_ is
// already false by then, which is why mayStart also asks computationRunning before letting another
// run begin.
void TNetworkFrame::DungtoIconRun()
{
    restoreRunButtons();
    stop_.request();
}

bool TNetworkFrame::mayStart(int button)
{
    if (buttons_[size_t(button)].caption == kStop) {
        DungtoIconRun();
        return false;
    }
    return !running_ && !network_ui::computationRunning();
}

void TNetworkFrame::RunBS()
{
    if (!mayStart(0))
        return;
    dropUntakenProposals();
    runComputation(false);
}

void TNetworkFrame::RunKT()
{
    if (!mayStart(1))
        return;
    dropUntakenProposals();
    runComputation(true);
}

void TNetworkFrame::runGuarded(int button, const std::function<void()>& body, const std::function<void()>& after)
{
    // A stop requested during an earlier run stays set until here; without the reset the new run
    // would end at once.
    stop_.reset();
    running_ = true;
    // Held until the function returns, on the exception path as well.
    const network_ui::ComputationScope computation;
    const QString stopHints[] = {traits_.runStopHint, traits_.checkStopHint, traits_.routesHint};
    buttons_[size_t(button)] = {kStop, stopHints[button], traits_.stopImage};
    pushRibbon();
    try {
        body();
    } catch (...) {
        // The buttons are restored before the exception goes on to the caller, and `after` is
        // skipped.
        restoreRunButtons();
        throw;
    }
    restoreRunButtons();
    if (after)
        after();
}

// The host points to this frame's stop flag and to the caller's marks, so it must not outlive
// either of them.
platform::RunHost TNetworkFrame::pageHost(platform::CellMarks* marks) const
{
    platform::RunHost host = platform::windowHost();
    host.stop = &stop_;
    host.marks = marks;
    host.report = shell::reportTabOf(traits_.page);
    host.drawing = shell::drawingTabOf(traits_.page);
    return host;
}

void TNetworkFrame::RunTaoK()
{
    if (!mayStart(2))
        return;
    readControls();
    // An empty first grid ends the command before any button changes.
    if (GridIsEmpty(firstGrid()))
        return;
    plane::RouteSearchHost host;
    host.askYes = [](const QString& text) { return platform::askYesNo(kCaption, text); };
    host.tell = [](const QString& text) {
        platform::Dialogs::current().ask(kCaption, text, platform::DialogButtons::Ok, platform::DialogIcon::Question);
    };
    host.status = [](const QString& text) { platform::setStatusText(3, text); };
    // The search occupies this call, so a press on the stop button is delivered only when the
    // search lets events through here.
    host.processEvents = [] { platform::windowHost().processEvents(); };
    host.stopRequested = [this] { return stop_.requested(); };
    // The closing step also runs after a stop, unless the search ended with an exception. It
    // leaves the single-line layout alone, which has no route grid to show.
    runGuarded(2, [&] { searchRoutes(host); }, [this] {
        if (singleLayout())
            return;
        tabs()->setCurrentIndex(traits_.routesPage);
        platform::setStatusText(3, kRouteStatus);
        gridView(traits_.routesPage)->setFocus();
    });
}

// ---- Document commands

void TNetworkFrame::CheckFileSave()
{
    if (!documentModified())
        return;
    // The modified state is passed as a function because Save can end without writing, for
    // instance when its name dialog is cancelled.
    network_ui::askToSaveDocument(kCaption, traits_.changedQuestion.arg(documentFileName()), tabs(), [this] { Save(); },
                                  [this] { return documentModified(); });
}

// The report and the drawing are asked about before the document. If the user cancels the
// document's question, the exception ends the closing.
void TNetworkFrame::CheckFileSaveClose()
{
    if (TFrameEditors* editor = *traits_.editor)
        editor->CheckFileSave();
    if (TFrameDrawing* drawing = *traits_.drawing)
        drawing->CheckFileDrawing();
    CheckFileSave();
}

void TNetworkFrame::newKind(int layout, int mode, int method)
{
    if (running_)
        return;
    // The question comes before anything is reset, so Cancel leaves the document untouched.
    CheckFileSave();
    tabs()->setCurrentIndex(0);
    readControls();
    resetDocument(layout, mode, method);
    showDocument();
}

void TNetworkFrame::NewCurent()
{
    readControls();
    const std::array<int, 3> kind = currentKind();
    newKind(kind[0], kind[1], kind[2]);
}

void TNetworkFrame::showDocument()
{
    // Proposals are stored by cell position and mean nothing in another document.
    proposals_.clear();
    FileName = documentFileName();
    ShowKieu();
    // Cleared after ShowKieu, so changes made while laying out the page do not count as the
    // user's.
    setDocumentModified(false);
    setTitle(documentFileName());
}

// Only the displayed name comes from `path`; FileName always follows the document.
void TNetworkFrame::setTitle(const QString& path)
{
    FileName = documentFileName();
    showCurrentFileName(path);
}

void TNetworkFrame::LoadFileDropped(const QString& path)
{
    if (running_)
        return;
    // A dropped document replaces this one as the open command does.
    CheckFileSave();
    tabs()->setCurrentIndex(0);
    OpenDocument(path);
}

void TNetworkFrame::LoadFilePickNetDropped(const QString& path)
{
    if (running_)
        return;
    // Asked and reset as the PICKNET open command does.
    CheckFileSave();
    tabs()->setCurrentIndex(0);
    openForeign(3, path);
}

void TNetworkFrame::OpenFormat(int filterIndex)
{
    // The rollback restores the previous filter even when Open is left by an exception.
    const QScopedValueRollback<int> preset(openFilterPreset_, filterIndex);
    Open();
}

void TNetworkFrame::askAndOpenForeign(int filterIndex, const QString& path)
{
    CheckFileSave();
    openForeign(filterIndex, path);
}

FileChoice TNetworkFrame::chooseFileToOpen(const QString& filter, int filterIndex)
{
    FileRequest r;
    r.title = QStringLiteral("Mở tệp");
    r.defaultExt = traits_.documentPattern;
    r.filter = filter;
    r.filterIndex = filterIndex;
    r.document = documentFileName();
    return chooseOpenFile(r);
}

FileChoice TNetworkFrame::chooseFileToSave(const QString& filter)
{
    FileRequest r;
    r.title = QStringLiteral("Ghi tệp");
    r.defaultExt = traits_.documentPattern;
    r.filter = filter;
    r.fileName = ExtractBaseName(documentFileName());
    r.document = documentFileName();
    return chooseSaveFile(r);
}

// A new target needs no question. For an existing one only Yes allows writing; No and Cancel both
// refuse.
bool TNetworkFrame::mayOverwrite(const QString& target)
{
    return !QFileInfo::exists(target) ||
           platform::Dialogs::current().ask(kCaption,
                                            QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin %1").arg(target),
                                            platform::DialogButtons::YesNoCancel,
                                            platform::DialogIcon::Question) == platform::DialogAnswer::Yes;
}

void TNetworkFrame::showWriteError(const QString& target, const QString& error, bool advice)
{
    platform::showError(kCaption, QStringLiteral("Không thể ghi vào tệp: [") + target + QStringLiteral("] ") + error +
                                      (advice ? QStringLiteral("\nXem lại trước khi thực hiện lại") : QString()));
}

void TNetworkFrame::Save()
{
    if (running_)
        return;
    // The controls are read first so that settings changed on screen are part of what is written.
    readControls();
    if (documentUnnamed()) {
        SaveAS();
        return;
    }
    // A failed write leaves the document marked as modified, so the save question will still come
    // up.
    if (writeDocument(documentFileName()))
        setDocumentModified(false);
}

void TNetworkFrame::openReportFile(const QString& path)
{
    if (platform::ReportTab* tab = shell::reportTabOf(traits_.page))
        tab->showReport(path);
}

void TNetworkFrame::openDrawingFile(const QString& path)
{
    // The tab is created before its pointer is read, otherwise the first drawing opened would find
    // null.
    traits_.createDrawing();
    if (TFrameDrawing* drawing = *traits_.drawing) {
        drawing->CheckFileDrawing();
        // Relies on the drawing tab being the last one in the strip. The name is shown only if the
        // file could be opened.
        tabs()->setCurrentIndex(tabs()->count() - 1);
        if (drawing->OpenFile(path))
            showCurrentFileName(path);
    }
}
