/*
 * Runs the builder window around one BuilderDocument. The three grids show the document's own
 * models, while the other controls are copied into doc_.settings by readControls and back by
 * showControls. Commands therefore read the controls first, call the plane functions on the
 * document, then refresh the window, with RadioGroupDHChange setting the enabled states last.
 * Drawing commands work on the plane page's drawing frame, and TaoBSMB passes the result to the
 * plane page. Button commands run inside guarded, which is where an Abort thrown by a cancelled
 * question ends up.
 */
#include "network/plane/ui/form_tinhnguoc_bsmb.h"

#include "ui_tinhnguoc_bsmb.h"

#include "drawing/tool_protocol.h"
#include "drawing/ui/frame_drawing.h"
#include "network/plane/builder_figure.h"
#include "network/plane/builder_files.h"
#include "network/plane/builder_observations.h"
#include "network/plane/figure_from_drawing.h"
#include "network/plane/ui/form_caichinh.h"
#include "network/plane/ui/form_kieu_nha.h"
#include "network/plane/ui/frame_apnet.h"
#include "platform/cad/document.h"
#include "platform/core/app_paths.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/grid/ui/grid_view.h"
#include "shell/services/result_tabs.h"
#include "shell/services/tab_creators.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QVBoxLayout>

#include <cmath>

TFTinhnguocBSMB* FTinhnguocBSMB = nullptr;

namespace {

const QString kOpenFilter = QStringLiteral(
    "Số liệu tọa độ tính ngược số liệu BSMB (*.tnmb, *.xyh)|*.tnmb; *.xyh|Tệp liệu số liệu đồ hình lưới (*.gc)|*.gc|Tất "
    "cả  (*.*)|*.*");
const QString kSaveFilter = QStringLiteral("Số liệu tọa độ tính ngược số liệu BSMB (*.tnmb)|*.tnmb|Tất cả  (*.*)|*.*");
const QString kDuplicateCaption = QStringLiteral("TÍNH NGƯỢC BÌNH SAI MẶT BẰNG");

// The builder's commands end as the program's commands do.
void guarded(const std::function<void()>& command) { platform::runGuarded(plane::kBuilderCaption, command); }

} // namespace

// Later calls return the same window and ignore mainWindow, until the destructor has cleared the
// pointer.
TFTinhnguocBSMB* BuilderWindow(QWidget* mainWindow)
{
    if (!FTinhnguocBSMB)
        FTinhnguocBSMB = new TFTinhnguocBSMB(mainWindow);
    return FTinhnguocBSMB;
}

TFTinhnguocBSMB::TFTinhnguocBSMB(QWidget* parent) : QDialog(parent), ui_(new Ui::TFTinhnguocBSMB)
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("FTinhnguocBSMB"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // The views work directly on the models in doc_, so code that changes the tables needs no
    // copying step, unlike the edit boxes. setupUi has to come first, since makeGrid adds each
    // view to the layout of its group box.
    Gridtoado = makeGrid(doc_.Gridtoado, "Gridtoado", ui_->GroupToado);
    Gridtengoc = makeGrid(doc_.Gridtengoc, "Gridtengoc", ui_->GroupTengoc);
    GridTencanh = makeGrid(doc_.GridTencanh, "GridTencanh", ui_->GroupTencanh);
    // Coordinates need the room of their digits; the name tables less.
    for (int c : {2, 3})
        Gridtoado->setColumnWidth(c, 100);
    Gridtoado->setColumnWidth(4, 70);
    Gridtoado->setColumnWidth(5, 64);
    ui_->sSplitter1->setStretchFactor(0, 5);
    ui_->sSplitter1->setStretchFactor(1, 3);
    ui_->sSplitter1->setStretchFactor(2, 2);
    for (platform::GridView* g : {Gridtengoc, GridTencanh})
        g->setDefaultColumnWidth(72);
    ui_->sSplitter1->setSizes({470, 290, 220});
    resize(1180, 520);
    RadioGroupDH.attach(ui_->RadioGroupDH, this);
    chooseOpenFile = [](const FileRequest& r) { return network_ui::runFileDialog(r, false); };
    chooseSaveFile = [](const FileRequest& r) { return network_ui::runFileDialog(r, true); };
    auto* menu = new QMenu(ui_->ButtonGhitep);
    QAction* save = menu->addAction(QStringLiteral("Ghi tệp"));
    save->setObjectName(QStringLiteral("MenuItemSave"));
    save->setToolTip(QStringLiteral("Ghi tệp tin hiện tại"));
    QAction* saveAs = menu->addAction(QStringLiteral("Ghi tệp sang tên khác"));
    saveAs->setObjectName(QStringLiteral("MenuItemSaveAS"));
    saveAs->setToolTip(QStringLiteral("Ghi tệp sang "));
    connect(save, &QAction::triggered, this, [this] { guarded([this] { Save(); }); });
    connect(saveAs, &QAction::triggered, this, [this] { guarded([this] { SaveAS(); }); });
    ui_->ButtonGhitep->setMenu(menu);
    ui_->ButtonGhitep->setPopupMode(QToolButton::MenuButtonPopup);
    connectControls();
    // Settings go into the controls before the enabled states are worked out, because those states
    // depend on the chosen kind and on the check box.
    showControls();
    RadioGroupDHChange();
    if (!FTinhnguocBSMB)
        FTinhnguocBSMB = this;
    // The end of the window selection of tool mode 1055: the picked network.
    drawing::toolProtocol().setFinish(1055, [](drawing::ToolContext& ctx) {
        // The callback is held by the tool protocol and not by this window, so it goes through the
        // global pointer, which the destructor clears, instead of capturing this. A host that is
        // not a TFrameDrawing is ignored.
        auto* frame = dynamic_cast<TFrameDrawing*>(&ctx.host);
        if (!frame || !FTinhnguocBSMB)
            return;
        guarded([frame] { FTinhnguocBSMB->EntityBySelect(*frame); });
        FTinhnguocBSMB->ShowBuilder();
    });
}

TFTinhnguocBSMB::~TFTinhnguocBSMB()
{
    if (FTinhnguocBSMB == this)
        FTinhnguocBSMB = nullptr;
}

// The group box becomes the parent and so the owner of the view; the model stays owned by doc_ and
// is only pointed to. Column 0 is set narrower than the default width.
platform::GridView* TFTinhnguocBSMB::makeGrid(platform::GridModel& model, const char* name, QWidget* box)
{
    auto* v = new platform::GridView(&model, box);
    v->setObjectName(QString::fromLatin1(name));
    v->setDefaultColumnWidth(80);
    v->setColumnWidth(0, 40);
    v->setDefaultAlignment(Qt::AlignCenter);
    box->layout()->addWidget(v);
    return v;
}

void TFTinhnguocBSMB::connectControls()
{
    Ui::TFTinhnguocBSMB& f = *ui_;
    // Binds a button to a member command through guarded. It takes void members only, which is why
    // SaveAS, returning bool, is connected by its own lambda in the constructor.
    const auto on = [this](QAbstractButton* b, void (TFTinhnguocBSMB::*command)()) {
        connect(b, &QAbstractButton::clicked, this, [this, command] { guarded([this, command] { (this->*command)(); }); });
    };
    on(f.ButtonTaomoitep, &TFTinhnguocBSMB::New);
    on(f.ButtonMotep, &TFTinhnguocBSMB::Open);
    on(f.ButtonGhitep, &TFTinhnguocBSMB::Save);
    on(f.ButtonRaidiem, &TFTinhnguocBSMB::Raidiem);
    on(f.ButtonVeKTLuoi, &TFTinhnguocBSMB::VeKTLuoi);
    on(f.ButtonDWGtoGrid, &TFTinhnguocBSMB::DWGtoGrid);
    on(f.ButtonDatCaichinh, &TFTinhnguocBSMB::DatCaichinh);
    on(f.ButtonTutaodohinh, &TFTinhnguocBSMB::TuTaodohinh);
    on(f.ButtonTaoBSMB, &TFTinhnguocBSMB::TaoBSMB);
    RadioGroupDH.onClick = [this] { RadioGroupDHChange(); };
    connect(f.CheckBoxCanhGoc, &QCheckBox::clicked, this, [this] { RadioGroupDHChange(); });
    // Length boxes end in "m" when left.
    for (QLineEdit* e : {f.Editcanh1, f.EditCanhgoc1, f.EditCanhgoc})
        connect(e, &QLineEdit::editingFinished, this, [e] { e->setText(plane::ChuanhoaDai(e->text())); });
    connect(f.EditCanh, &QLineEdit::editingFinished, this, [this] {
        Ui::TFTinhnguocBSMB& u = *ui_;
        u.EditCanh->setText(plane::ChuanhoaDai(u.EditCanh->text()));
        // While the box for the second length is disabled it follows this one in the ratio 800 to
        // 350: a length of 700 gives 700 * 800 / 350 = 1600, written as "1600m". Once enabled it
        // belongs to the user and is left alone.
        if (!u.EditCanhgoc->isEnabled())
            u.EditCanhgoc->setText(QString::number(std::llround(plane::DocSo(u.EditCanh->text(), 800) * 800 / 350)) +
                                   QStringLiteral("m"));
    });
    connect(f.EditCC, &QLineEdit::editingFinished, this, [this] {
        QString t = plane::ChuanhoaDai(ui_->EditCC->text());
        // This box holds millimetres, so its text must end in two letters m. A normalised "5m" has
        // "5" before the last letter and becomes "5mm"; "5mm" already has an m there and stays.
        if (t.size() > 1 && t[t.size() - 2] != QLatin1Char('m') && t[t.size() - 2] != QLatin1Char('M'))
            t += QLatin1Char('m');
        ui_->EditCC->setText(t);
    });
}

// The plane functions see doc_.settings and not the widgets, so a command that skips this call
// works with the values of the previous one.
void TFTinhnguocBSMB::readControls()
{
    Ui::TFTinhnguocBSMB& f = *ui_;
    plane::BuilderSettings& s = doc_.settings;
    // A negative item index is stored as 0, so the settings always hold a usable kind.
    s.RadioGroupDH = std::max(0, RadioGroupDH.ItemIndex());
    s.EditCC = f.EditCC->text();
    s.EditTLC = f.EditTLC->text();
    s.Editcanh1 = f.Editcanh1->text();
    s.EditCanh = f.EditCanh->text();
    s.CheckBoxCanhGoc = f.CheckBoxCanhGoc->isChecked();
    s.EditCanhgoc1 = f.EditCanhgoc1->text();
    s.EditCanhgoc = f.EditCanhgoc->text();
    s.CBoxAutoVeLuoi = f.CBoxAutoVeLuoi->isChecked();
    s.CBoxTypeGoc = f.CBoxTypeGoc->currentIndex();
    s.CBoxTypeCanh = f.CBoxTypeCanh->currentIndex();
}

void TFTinhnguocBSMB::showControls()
{
    Ui::TFTinhnguocBSMB& f = *ui_;
    const plane::BuilderSettings& s = doc_.settings;
    if (RadioGroupDH.ItemIndex() != s.RadioGroupDH)
        RadioGroupDH.SetItemIndex(s.RadioGroupDH);
    f.EditCC->setText(s.EditCC);
    f.EditTLC->setText(s.EditTLC);
    f.Editcanh1->setText(s.Editcanh1);
    f.EditCanh->setText(s.EditCanh);
    f.CheckBoxCanhGoc->setChecked(s.CheckBoxCanhGoc);
    f.EditCanhgoc1->setText(s.EditCanhgoc1);
    f.EditCanhgoc->setText(s.EditCanhgoc);
    f.CBoxAutoVeLuoi->setChecked(s.CBoxAutoVeLuoi);
    f.CBoxTypeGoc->setCurrentIndex(s.CBoxTypeGoc);
    f.CBoxTypeCanh->setCurrentIndex(s.CBoxTypeCanh);
}

// Works out the enabled states from the kind, the check box, running_ and the side table. With
// kind 1, the box unchecked and an empty GridTencanh, the first pair of lengths is enabled, the
// second pair is disabled, ButtonTutaodohinh is enabled and ButtonTaoBSMB is disabled. Callers
// that want a button enabled regardless must set it after this call.
void TFTinhnguocBSMB::RadioGroupDHChange()
{
    Ui::TFTinhnguocBSMB& f = *ui_;
    const bool byTables = RadioGroupDH.ItemIndex() == 1;
    f.EditCanh->setEnabled(byTables);
    f.Editcanh1->setEnabled(byTables);
    f.EditCanhgoc->setEnabled(byTables && f.CheckBoxCanhGoc->isChecked());
    f.EditCanhgoc1->setEnabled(byTables && f.CheckBoxCanhGoc->isChecked());
    // During a run this button is the stop button, so it has to stay enabled whatever kind is
    // chosen.
    f.ButtonTutaodohinh->setEnabled(byTables || running_);
    f.ButtonTaoBSMB->setEnabled(!byTables || plane::NotEmpty(doc_.GridTencanh));
    // The labels copy the state of their boxes, so these two lines must follow the ones that set
    // it.
    f.LEditCanhgoc1->setEnabled(f.EditCanhgoc1->isEnabled());
    f.LEditcanh1->setEnabled(f.Editcanh1->isEnabled());
}

// Gives the user a chance to save before data is replaced. Returning means the caller may go on,
// which includes the answer No; Cancel throws Abort, so the caller's remaining steps do not run.
void TFTinhnguocBSMB::CheckFileSave()
{
    if (!doc_.modified())
        return;
    const platform::DialogAnswer a = platform::Dialogs::current().ask(
        plane::kBuilderCaption,
        QStringLiteral("Số liệu tại các bảng có thay đổi, lưu thay đổi vào tệp tin %1?").arg(doc_.Filename),
        platform::DialogButtons::YesNoCancel, platform::DialogIcon::Question);
    if (a == platform::DialogAnswer::Cancel)
        throw platform::Abort();
    if (a == platform::DialogAnswer::Yes)
        Save();
}

void TFTinhnguocBSMB::New()
{
    // The question comes before the clearing: a Cancel leaves by exception and the tables stay as
    // they are.
    CheckFileSave();
    doc_.clear();
}

void TFTinhnguocBSMB::LoadFile(const QString& path)
{
    // Settings the load does not touch must hold the window's present values, or showControls
    // would put older ones back on screen.
    readControls();
    plane::LoadFile(doc_, path);
    showControls();
    RadioGroupDHChange();
    ui_->ButtonTaoBSMB->setEnabled(ui_->ButtonTaoBSMB->isEnabled() || plane::NotEmpty(doc_.GridTencanh));
}

void TFTinhnguocBSMB::Open()
{
    FileRequest r;
    r.title = QStringLiteral("Mở tệp số liệu tọa độ");
    r.defaultExt = QStringLiteral("*.tnmb");
    r.filter = kOpenFilter;
    // The file is chosen before anything is asked or cleared, so leaving the file dialog changes
    // nothing.
    const FileChoice c = chooseOpenFile(r);
    if (c.path.isEmpty())
        return;
    // The filter index counts from 1, so 2 is the *.gc entry of kOpenFilter. The branch follows
    // the chosen filter and not the file's extension.
    if (c.filterIndex == 2) {
        // A figure file names the points of the coordinate table: the table
        // stays, only the figure tables are asked about and cleared.
        if ((doc_.Gridtengoc.modified() || doc_.GridTencanh.modified()))
            CheckFileSave();
        // Cells are emptied from row 1 and column 1 on; row 0 and column 0 are left as they are.
        for (platform::GridModel* g : {&doc_.Gridtengoc, &doc_.GridTencanh})
            for (int row = 1; row < g->rowCount(); ++row)
                for (int col = 1; col < g->columnCount(); ++col)
                    g->setCell(col, row, QString());
        readControls();
        plane::LoadFileGC(doc_, c.path);
        showControls();
        RadioGroupDHChange();
        // These come after RadioGroupDHChange, which would disable ButtonTaoBSMB again for kind 1
        // with an empty side table.
        ui_->ButtonVeKTLuoi->setEnabled(true);
        ui_->ButtonTaoBSMB->setEnabled(true);
        return;
    }
    New();
    LoadFile(c.path);
}

void TFTinhnguocBSMB::Save()
{
    // A document without a file name goes through SaveAS, which asks for one and does the writing
    // itself.
    if (doc_.Filename.isEmpty()) {
        SaveAS();
        return;
    }
    QString error;
    if (!plane::SaveFile(doc_, doc_.Filename, &error))
        platform::fail(QStringLiteral("Không thể ghi vào tệp: [") + doc_.Filename + QStringLiteral("] ") + error);
    doc_.setModified(false);
}

// Returns false when no path was chosen or overwriting was not confirmed, and true after the
// write. TaoBSMB hands this result on through its saveBuilderAs hook.
bool TFTinhnguocBSMB::SaveAS()
{
    FileRequest r;
    r.title = QStringLiteral("Ghi tệp");
    r.defaultExt = QStringLiteral("*.tnmb");
    r.filter = kSaveFilter;
    const FileChoice c = chooseSaveFile(r);
    if (c.path.isEmpty())
        return false;
    // Only Yes overwrites; No and Cancel both end the command with the document's name and
    // modified state unchanged.
    if (QFileInfo::exists(c.path) &&
        platform::Dialogs::current().ask(plane::kBuilderCaption,
                                         QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin %1").arg(c.path),
                                         platform::DialogButtons::YesNoCancel,
                                         platform::DialogIcon::Question) != platform::DialogAnswer::Yes)
        return false;
    QString error;
    if (!plane::SaveFile(doc_, c.path, &error))
        platform::fail(QStringLiteral("Không thể ghi vào tệp: [") + c.path + QStringLiteral("] ") + error);
    // The document takes the new name after the write call, so later Save calls go to this file
    // without asking.
    doc_.Filename = c.path;
    doc_.setModified(false);
    return true;
}

// Switches the one button between start and stop. The window title shows progress during a run, so
// ending the run puts the normal title back.
void TFTinhnguocBSMB::setRunning(bool on)
{
    running_ = on;
    ui_->ButtonTutaodohinh->setText(on ? QStringLiteral("Dừng") : QStringLiteral("Tự tạo đồ hình"));
    if (!on)
        setWindowTitle(plane::kBuilderTitle);
}

// CreadFrameDrawBSMB is called for its effect on DrawingFramePlaneNet. The pointer can be null,
// above all with create false, so callers test it and its document.
TFrameDrawing* TFTinhnguocBSMB::planeDrawing(bool create)
{
    if (!DrawingFramePlaneNet && create)
        CreadFrameDrawBSMB();
    return DrawingFramePlaneNet;
}

void TFTinhnguocBSMB::TuTaodohinh()
{
    // A second click arrives here while the first call is still computing, let in by processEvents
    // below. It only raises stop_ and resets the button; the first call sees the flag at its next
    // poll and finishes by itself.
    if (running_) {
        stop_ = true;
        setRunning(false);
        return;
    }
    readControls();
    if (plane::NotEmpty(doc_.Gridtengoc) || plane::NotEmpty(doc_.GridTencanh)) {
        if (platform::Dialogs::current().ask(
                windowTitle(),
                QStringLiteral("Bảng tên góc hoặc Bảng tên cạnh không trống rỗng  \"%1\"?")
                    .arg(QStringLiteral("Xóa dữ liệu và tiếp tục tạo đồ hình ấn [OK] hoặc thoát ấn [Cancel]")),
                platform::DialogButtons::OkCancel, platform::DialogIcon::Question) != platform::DialogAnswer::Ok)
            return;
        for (platform::GridModel* g : {&doc_.Gridtengoc, &doc_.GridTencanh}) {
            for (int row = 1; row < g->rowCount(); ++row)
                for (int col = 1; col < g->columnCount(); ++col)
                    g->setCell(col, row, QString());
            // Emptying the cells was agreed to just now, so it should not count as an unsaved
            // change of these two tables.
            g->setModified(false);
        }
    }
    // The limits are checked before a pass runs.
    plane::ReadFigureLimits(doc_.settings);
    // A stopped run leaves this flag true, and without the reset the next run would stop at its
    // first poll.
    stop_ = false;
    setRunning(true);
    QElapsedTimer pump;
    pump.start();
    // Polled by the computation. Events are handled when more than 40 ms have passed since the
    // last time, which keeps the window alive without slowing the work at every poll. The lambda
    // refers to the local pump, so it must be removed from doc_ before this function is left, on
    // the error path too.
    doc_.stopRequested = [this, &pump] {
        if (pump.elapsed() > 40) {
            QApplication::processEvents();
            pump.restart();
        }
        return stop_;
    };
    std::vector<plane::TTenCanh> sides;
    try {
        sides = plane::TuTaodohinh(doc_, [this](const QString& t) { setWindowTitle(t); });
    } catch (...) {
        doc_.stopRequested = {};
        setRunning(false);
        throw;
    }
    doc_.stopRequested = {};
    setRunning(false);
    if (!sides.empty() && doc_.settings.CBoxAutoVeLuoi)
        if (TFrameDrawing* d = planeDrawing(true); d && d->document()) {
            // The points must be in the drawing before the sides are drawn; OKInsertBM tells
            // whether they were placed already.
            if (!doc_.OKInsertBM)
                plane::RaidiemKC(doc_, *d->document(), platform::programPath(QStringLiteral("Support")));
            plane::VeCanhDohinh(*d->document(), sides);
            d->VecadUpdate();
            ui_->ButtonDWGtoGrid->setEnabled(true);
        }
    ui_->ButtonVeKTLuoi->setEnabled(true);
    ui_->ButtonTaoBSMB->setEnabled(true);
}

void TFTinhnguocBSMB::TaoBSMB()
{
    readControls();
    TFrameAPNET* page = PlaneFrame();
    if (!page)
        return;
    // Tinhnguoc works with the page's document as well, so the page's controls must be read into
    // it just like the builder's own.
    page->readControls();
    plane::TinhnguocHooks hooks;
    hooks.askSavePlaneDocument = [page] {
        page->CheckFileSave();
        return true;
    };
    hooks.saveBuilderAs = [this](plane::BuilderDocument&) { return SaveAS(); };
    hooks.openInPlanePage = [page](const QString& mb) {
        // The askSavePlaneDocument hook is where the page's old data is asked about. Marking the
        // page unmodified here means OpenDocument starts from a page with nothing left to save.
        page->document().SetModified(false);
        page->OpenDocument(mb);
    };
    plane::Tinhnguoc(doc_, page->document(), hooks);
    // With Loi set the window stays open, so the user still has the tables in front of him.
    if (!doc_.Loi)
        close();
}

void TFTinhnguocBSMB::Raidiem()
{
    readControls();
    TFrameDrawing* d = planeDrawing(true);
    if (!d || !d->document())
        return;
    // Places the points on every call, whereas VeKTLuoi and the automatic figure do so only while
    // OKInsertBM is false.
    plane::RaidiemKC(doc_, *d->document(), platform::programPath(QStringLiteral("Support")));
    d->VecadUpdate();
    ui_->ButtonDWGtoGrid->setEnabled(true);
}

void TFTinhnguocBSMB::VeKTLuoi()
{
    readControls();
    TFrameDrawing* d = planeDrawing(true);
    if (!d || !d->document())
        return;
    if (!doc_.OKInsertBM)
        plane::RaidiemKC(doc_, *d->document(), platform::programPath(QStringLiteral("Support")));
    // XoaLuoiMB has to run before the drawing step; the other way round it would work on the
    // figure just drawn.
    plane::XoaLuoiMB(*d->document());
    plane::VeLuoiKiemtra(doc_, *d->document());
    d->VecadUpdate();
    ui_->ButtonDWGtoGrid->setEnabled(true);
}

void TFTinhnguocBSMB::DWGtoGrid()
{
    readControls();
    // The active drawing has priority over the plane page's own, and no drawing is created, since
    // a new one would have no figure to read.
    TFrameDrawing* d = ActiveDrawingFrame ? ActiveDrawingFrame : planeDrawing(false);
    if (!d || !d->document())
        return;
    plane::CapNhatDohinhtuluoi(doc_, *d->document(), [this](const QString& text) {
        platform::Dialogs::current().ask(windowTitle(), text, platform::DialogButtons::Ok, platform::DialogIcon::Question);
    });
    showControls();
    RadioGroupDHChange();
    setWindowTitle(plane::kBuilderTitle);
    // Set after RadioGroupDHChange so that its result for kind 1 does not stand.
    ui_->ButtonTaoBSMB->setEnabled(true);
}

void TFTinhnguocBSMB::DatCaichinh()
{
    TFrameAPNET* page = PlaneFrame();
    if (!page)
        return;
    if (!FCaichinh)
        FCaichinh = new TFCaichinh(this);
    // The page's choices are copied in at every opening, as they may have changed since the pop-up
    // was last shown.
    FCaichinh->showPage(page->document());
    // Lines the right edges up, less 2 pixels: a builder at x 100 and 1180 wide with a pop-up 300
    // wide gives 100 + 1180 - 300 - 2 = 978.
    FCaichinh->move(x() + width() - FCaichinh->width() - 2, y() + ui_->sPanel1->height() + 27);
    FCaichinh->show();
    FCaichinh->raise();
}

// Builds the tables from the selected entities of the given drawing. The hooks supply the
// questions, the renaming box and the file names, so the plane function needs no window of its
// own.
void TFTinhnguocBSMB::EntityBySelect(TFrameDrawing& frame)
{
    if (!frame.document())
        return;
    readControls();
    plane::EntityBySelectHooks hooks;
    hooks.askDuplicate = [](const QString& text) {
        return platform::Dialogs::current().ask(kDuplicateCaption, text, platform::DialogButtons::YesNoCancel,
                                                platform::DialogIcon::Question);
    };
    hooks.rename = [this](int number, const QString& name) {
        if (!FKieuNha)
            FKieuNha = new TFKieuNha(parentWidget() ? parentWidget() : this);
        return FKieuNha->askName(QStringLiteral("Sửa tên điểm thứ tự: ") + QString::number(number), name);
    };
    QString file = frame.FileNameDWG;
    // The name "Drawing.dwg" counts as unnamed, like an empty one. The user is asked to save, and
    // the name is read again afterwards because saving may have changed it.
    if (file.isEmpty() || QFileInfo(file).fileName() == QStringLiteral("Drawing.dwg")) {
        platform::Dialogs::current().ask(window()->windowTitle(),
                                         QStringLiteral("Tên tệp tin chưa có  \"%1\"?")
                                             .arg(QStringLiteral("ghi lại bản vẽ lưới để lấy tên tệp")),
                                         platform::DialogButtons::Ok, platform::DialogIcon::Question);
        frame.SaveASVeCAD1();
        file = frame.FileNameDWG;
    }
    // A drawing still unnamed (its save cancelled) has no folder to search.
    if (!file.isEmpty() && QFileInfo(file).fileName() != QStringLiteral("Drawing.dwg"))
        hooks.sideFileFolder = QFileInfo(file).absolutePath();
    // Taken from the plane page's drawing, which need not be the frame the selection came from.
    hooks.drawingFile = DrawingFramePlaneNet ? DrawingFramePlaneNet->FileNameDWG : QString();
    if (TFrameAPNET* page = PlaneFrame()) {
        const plane::PlaneSettings& s = page->document().settings;
        hooks.reductions.Gauss = s.RadioGroup4 == 3 ? 1 : 0;
    }
    plane::EntityBySelect(doc_, *frame.document(), frame.document()->selection(), hooks);
    // With both name tables filled the kind becomes 1. This is set before showControls and
    // RadioGroupDHChange so that the radio group and the enabled states follow it.
    if (plane::NotEmpty(doc_.Gridtengoc) && plane::NotEmpty(doc_.GridTencanh))
        doc_.settings.RadioGroupDH = 1;
    showControls();
    RadioGroupDHChange();
}

void TFTinhnguocBSMB::ShowBuilder()
{
    // A minimised window also counts as visible in Qt, so showNormal is needed to bring it back;
    // raise alone would not.
    if (isVisible()) {
        showNormal();
        raise();
        return;
    }
    show();
}
