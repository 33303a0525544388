/*
 * Draws location cards for the control points of the drawing in front, from texts and settings
 * entered in one dialog. The system, province, class and template boxes adjust one another, and
 * the template choice also loads a DXF into the preview widget. OK reads the block grid, gathers
 * points and entities into members and starts tool 5552; the click that follows comes back through
 * the handler in registerCardTools, draws from those members and empties them. So OK has to come
 * before that click, and registerCardTools before either pick. The handlers reach the dialog
 * through a global pointer, which its destructor clears.
 */
#include "drawtools/ui/card_dialog.h"

#include "datum/zones.h"
#include "drawing/frame_tools.h"
#include "drawing/tool_protocol.h"
#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"
#include "drawtools/ui/transform_form.h"
#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/cad/ui/cad_view.h"
#include "platform/core/app_paths.h"
#include "platform/core/progress.h"
#include "shell/services/result_tabs.h"

#include "ui_form_tao_ghichudiem.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

// Set by ShowFTaoGhichudiem and reset by the destructor; the tool handlers test it for null, since
// a tool can outlive the dialog.
TFTaoGhichudiem* FTaoGhichudiem = nullptr;

namespace cad = platform::cad;
using namespace drawtools;

namespace {

// Stands in for an empty SupportFolder, both in the preview and in the card run, so that the two
// read the same folder.
QString programSupport() { return QDir(platform::programFolder()).filePath(QStringLiteral("Support")); }

const QString kNoRoute = QStringLiteral(
    "Chọn tuyến chưa dùng được: chưa có thiết lập tuyến để tính lý trình và khoảng cách tim của mốc; "
    "ghi chú điểm TD để trống lý trình và khoảng cách tim");

} // namespace

// ---------------------------------------------------------------- preview

TFViewTN::TFViewTN(QWidget* parent) : QWidget(parent), doc_(std::make_unique<cad::CadDocument>())
{
    // The document is made empty in the initializer list, so the controller and view have
    // something to work on before the first Open.
    setObjectName(QStringLiteral("FViewTN"));
    controller_ = new cad::CadController(doc_.get(), this);
    view_ = new cad::CadView(controller_, this);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(view_);
    doc_->PutReadOnly(true);
}

TFViewTN::~TFViewTN() = default;

// Reads into a separate document and swaps it in only after the read succeeds; doc_, view_ and
// file_ are untouched on either failure.
bool TFViewTN::Open(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return false;
    setCursor(Qt::WaitCursor);
    auto next = std::make_unique<cad::CadDocument>();
    const bool ok = cad::readDxfFile(fileName, *next);
    // Restored before the result is tested, so a failed read does not leave the wait cursor on.
    unsetCursor();
    if (!ok)
        return false;
    next->PutReadOnly(true);
    // The view was built on the controller and the controller on the raw document pointer, so they
    // go in that order; the assignment to doc_ below destroys the old document.
    delete view_;
    delete controller_;
    doc_ = std::move(next);
    controller_ = new cad::CadController(doc_.get(), this);
    view_ = new cad::CadView(controller_, this);
    layout()->addWidget(view_);
    view_->setGeometry(rect());  // the fit needs the view's size now, before the layout runs
    view_->show();
    // Set only after a load has succeeded: resizeEvent takes a non-empty name to mean that there
    // is a drawing to fit.
    file_ = fileName;
    controller_->zoomExtents();
    view_->regen();
    return true;
}

// Starts from a full fit each time, so repeated calls do not add up. Z = 1.2 zooms by 1/1.2, about
// 0.83, which leaves a margin; with zero or a negative Z the plain fit stays, and nothing is
// divided by it.
void TFViewTN::SetGraphic1(double Z)
{
    zoom_ = Z;
    controller_->zoomExtents();
    // The card's extent shown Z times over: the whole card with a margin, its
    // title included (magnified by Z, its edges fell outside the frame).
    if (Z > 0)
        controller_->zoomBy(1.0 / Z);
    view_->regen();
}

void TFViewTN::resizeEvent(QResizeEvent* event)
{
    // The refit waits for the event loop, when the layout has given the inner view its new size.
    // Passing this as the context drops the pending call if the widget is destroyed first.
    QWidget::resizeEvent(event);
    // The fit follows the frame's size (it is laid out after the first load).
    if (!file_.isEmpty())
        QTimer::singleShot(0, this, [this] { SetGraphic1(zoom_); });
}

// ---------------------------------------------------------------- dialog

TFTaoGhichudiem::TFTaoGhichudiem(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TFTaoGhichudiem>())
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("FTaoGhichudiem"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);
    // The index of the chosen item is compared with the kCard constants and handed to
    // SetProjection, so the names must stay in the order of those constants.
    ui_->CHETD->addItems(cardSystemNames());
    ui_->CDiaPhuong->addItems(datum::provinceNames());
    ui_->CDiaPhuong->setCurrentIndex(datum::kDefaultProvinceIndex);
    // The box can be typed in; without this, Enter would add the typed text to the list of
    // provinces.
    ui_->CDiaPhuong->setInsertPolicy(QComboBox::NoInsert);
    ui_->EKTdo->setText(QStringLiteral("105"));
    ui_->EKTPhut->setText(QStringLiteral("00"));
    ui_->EHEDC->setText(QStringLiteral("Quốc gia"));
    // CMauChange and CCAPChange compare these texts literally, so a changed wording must be
    // changed there too.
    ui_->CCAP->addItems({QStringLiteral("Cấp 2"), QStringLiteral("Cấp 1"), QStringLiteral("Hạng IV")});
    // The item index is the template kind used by ShowPreview, sketchSize and the card run. Kinds
    // 0 and 1, and 2 and 3, are pairs that differ by class, which CCAPChange steps between by
    // adding or subtracting 1.
    ui_->CMau->addItems({QStringLiteral("Mẫu ghi chú điểm ĐCC2-HE"), QStringLiteral("Mẫu ghi chú điểm GPS - HE"),
                         QStringLiteral("Mẫu ghi chú điểm ĐCC2-TD"), QStringLiteral("Mẫu ghi chú điểm GPS-TD"),
                         QStringLiteral("Mẫu ghi chú điểm đầy đủ")});
    ui_->EMM->setText(QStringLiteral("20"));
    ui_->EDM->setText(QStringLiteral("30"));
    ui_->ETM->setText(QStringLiteral("40"));
    ui_->ESoVC->setText(QStringLiteral("3"));
    ui_->ELayVC->setText(QStringLiteral("VATCHUAN"));
    ui_->CBox1->setChecked(true);
    ui_->DNgay->setDate(QDate::currentDate());
    zone_ = new QButtonGroup(this);
    // The ids 0 and 1 are what checkedId returns to values() and OKClick.
    zone_->addButton(ui_->RadioGroup1_0, 0);
    zone_->addButton(ui_->RadioGroup1_1, 1);
    ui_->RadioGroup1_0->setChecked(true);
    // textEdited comes only from the user's typing, so the setText inside does not call the
    // handler again.
    for (QLineEdit* e : {ui_->ETENDUAN, ui_->EDVL})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            if (t != t.toUpper())
                e->setText(t.toUpper());
        });
    QTableWidget* g = ui_->GridK;
    g->setColumnCount(5);
    g->setHorizontalHeaderLabels({QStringLiteral("Khối"), QStringLiteral("Độ cao"), QStringLiteral("C"),
                                  QStringLiteral("Tđiểm"), QStringLiteral("C")});
    g->verticalHeader()->hide();
    // Sets every column, so it has to come before the two calls that narrow the tick columns 2 and
    // 4.
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    g->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    g->horizontalHeader()->setSectionResizeMode(4, QHeaderView::ResizeToContents);
    g->setRowCount(5);

    FViewTN = new TFViewTN(ui_->GView);
    auto* l = new QVBoxLayout(ui_->GView);
    l->setContentsMargins(0, 15, 0, 0);
    l->addWidget(FViewTN);

    // Chainages of TD cards need the route set-up.
    if (!GetLytrinhKcOffset()) {
        ui_->BtnChontuyen->setEnabled(false);
        ui_->BtnChontuyen->setToolTip(kNoRoute);
    }
    // The route whose chainages TD cards give is picked in the drawing.
    connect(ui_->BtnChontuyen, &QPushButton::clicked, this, [] { formDrawing().run(QStringLiteral("Chontuyen")); });
    // activated is sent for a user's choice and not for setCurrentIndex or setCurrentText.
    // CMauChange and CCAPChange can therefore set each other's box without calling each other in a
    // loop.
    connect(ui_->CMau, &QComboBox::activated, this, [this] { CMauChange(); });
    connect(ui_->CCAP, &QComboBox::activated, this, [this] { CCAPChange(); });
    connect(ui_->CHETD, &QComboBox::activated, this, [this] { CHETDChange(); });
    connect(ui_->CDiaPhuong, &QComboBox::activated, this, [this] { CDiaPhuongChange(); });
    // Covers a province typed by hand, which activated alone would not report when the user just
    // leaves the box.
    connect(ui_->CDiaPhuong->lineEdit(), &QLineEdit::editingFinished, this, [this] { CDiaPhuongChange(); });
    // Keeps the shared count in step with the box; text that is no whole number gives 0.
    connect(ui_->ESoVC, &QLineEdit::editingFinished, this,
            [this] { drawing::referenceLetters().ReferenceObjectCount = ui_->ESoVC->text().trimmed().toInt(); });
    connect(ui_->BTButtonGetCorner, &QPushButton::clicked, this, [this] {
        if (TFrameDrawing* f = frame())
            drawing::toolProtocol().startTool(*f, 5550);
    });
    connect(ui_->BtnTaoVC, &QPushButton::clicked, this, [this] {
        TFrameDrawing* f = frame();
        if (!f || !f->document())
            return;
        // Shared with the drawing tools, so layer, count and letter code are all set before tool
        // 5551 starts. The code goes back to 65 at each click, and lettering does not carry on
        // from an earlier run.
        drawing::ReferenceLetters& r = drawing::referenceLetters();
        r.layer = ui_->ELayVC->text().trimmed();
        r.ReferenceObjectCount = ui_->ESoVC->text().trimmed().toInt();
        r.ReferenceLetterCode = 65;
        f->document()->AddTStyle(QStringLiteral("SVATCHUAN"), QStringLiteral("Arial"));
        f->document()->AddLayer(r.layer, 1, 0, 0);
        drawing::toolProtocol().startTool(*f, 5551);
    });
    connect(ui_->OK, &QPushButton::clicked, this, [this] { OKClick(); });
    // Top right of the screen.
    if (const QScreen* s = screen())
        move(s->availableGeometry().right() - width() - 2, 2);
}

TFTaoGhichudiem::~TFTaoGhichudiem()
{
    // Compared first, so that destroying some other instance does not clear the pointer to the one
    // in use.
    if (FTaoGhichudiem == this)
        FTaoGhichudiem = nullptr;
}

TFrameDrawing* TFTaoGhichudiem::frame() const { return activeFrame ? activeFrame() : ActiveDrawingFrame; }

// Cells that were never filled have no item and read as empty text or unticked. Empty rows are cut
// from the end only: with rows 0 and 2 filled out of five, three rows come back, the blank one
// between them included.
TBlockGrid TFTaoGhichudiem::blockGrid() const
{
    TBlockGrid grid;
    const QTableWidget* g = ui_->GridK;
    auto text = [g](int r, int c) { return g->item(r, c) ? g->item(r, c)->text() : QString(); };
    auto ticked = [g](int r, int c) { return g->item(r, c) && g->item(r, c)->checkState() == Qt::Checked; };
    for (int r = 0; r < g->rowCount(); ++r)
        grid.push_back({text(r, 0), text(r, 1), ticked(r, 2), text(r, 3), ticked(r, 4)});
    while (!grid.empty() && grid.back().empty())
        grid.pop_back();
    return grid;
}

// Keeps at least five rows to type in: a grid of 2 shows 5, a grid of 7 shows 7. The spare rows
// get no items, which blockGrid reads back as empty and drops.
void TFTaoGhichudiem::setBlockGrid(const TBlockGrid& grid)
{
    QTableWidget* g = ui_->GridK;
    g->clearContents();
    g->setRowCount(std::max<int>(5, int(grid.size())));
    auto box = [](bool on) {
        auto* i = new QTableWidgetItem;
        // Without the editable flag, the cell can be ticked but not typed in.
        i->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        i->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        i->setTextAlignment(Qt::AlignCenter);
        return i;
    };
    for (int r = 0; r < int(grid.size()); ++r) {
        const TBlockGridRow& row = grid[size_t(r)];
        g->setItem(r, 0, new QTableWidgetItem(row.block));
        g->setItem(r, 1, new QTableWidgetItem(row.heightTag));
        g->setItem(r, 2, box(row.heightTicked));
        g->setItem(r, 3, new QTableWidgetItem(row.nameTag));
        g->setItem(r, 4, box(row.nameTicked));
    }
}

// Takes the texts as they stand, with no check or conversion; the projection settings reach the
// run separately, through OKClick.
TCardDialogValues TFTaoGhichudiem::values() const
{
    TCardDialogValues v;
    v.ENGUOILAP = ui_->ENGUOILAP->text(), v.ENGUOIKT = ui_->ENGUOIKT->text();
    v.ETH = ui_->ETH->text(), v.EXA = ui_->EXA->text(), v.EHU = ui_->EHU->text(), v.ETI = ui_->ETI->text();
    v.EKTdo = ui_->EKTdo->text(), v.EKTPhut = ui_->EKTPhut->text();
    v.HTD = ui_->CHETD->currentText();
    v.EHEDC = ui_->EHEDC->text(), v.ETENDUAN = ui_->ETENDUAN->text(), v.EDVL = ui_->EDVL->text();
    v.EMM = ui_->EMM->text(), v.EDM = ui_->EDM->text(), v.ETM = ui_->ETM->text();
    v.CCAP = ui_->CCAP->currentText();
    v.DNgay = ui_->DNgay->date();
    v.zone = zone_->checkedId();
    return v;
}

// Runs at every show, so the block grid is scanned afresh from the drawing then in front and ETI
// is set to the province again. CCAPChange comes last, as it may move the template to match the
// class, and reloads the preview.
void TFTaoGhichudiem::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ShowPreview();
    ui_->ETI->setText(ui_->CDiaPhuong->currentText());
    ScanBlockKinds();
    CCAPChange();
}

void TFTaoGhichudiem::ScanBlockKinds()
{
    TFrameDrawing* f = frame();
    if (!f || !f->document())
        return;
    // Starts empty, so the scan replaces the rows shown. With no drawing in front the return above
    // leaves the table as it was.
    TBlockGrid grid;
    drawtools::ScanBlockKinds(*f->document(), grid);
    setBlockGrid(grid);
}

void TFTaoGhichudiem::GetBMSE(cad::CadDocument& doc, cad::EntityId id)
{
    // Works on a copy of the table and writes it back only when the pick was accepted, so a click
    // that gives nothing leaves the rows alone.
    TBlockGrid grid = blockGrid();
    if (drawtools::GetBMSE(doc, id, grid))
        setBlockGrid(grid);
}

// Sets which boxes the template kind uses, then loads its picture. The sizes belong to kind 4
// alone and the project name to kinds 2 to 4. If the file cannot be loaded, the earlier picture
// and its zoom stay.
void TFTaoGhichudiem::ShowPreview()
{
    const int kind = ui_->CMau->currentIndex();
    // The fields each kind writes.
    const bool sizes = kind == 4;
    ui_->EMM->setEnabled(sizes);
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->EDM, ui_->ETM, ui_->LMM, ui_->LDM, ui_->LTM, ui_->LMM1, ui_->LDM1, ui_->LTM1})
        w->setEnabled(sizes);
    ui_->ETENDUAN->setEnabled(kind >= 2);
    ui_->ETENDUAN->setPlaceholderText(kind == 4 ? QStringLiteral("Nhập tên dự án tại ô này")
                                                : QStringLiteral("Nhập tên dự án viết tắt - Ghi trên mặt mốc"));
    const QString file = QDir(SupportFolder.isEmpty() ? programSupport() : SupportFolder).filePath(previewTemplateName(kind) + QStringLiteral(".dxf"));
    FViewTN->setVisible(true);
    if (FViewTN->Open(file))
        FViewTN->SetGraphic1(1.2);
}

// Even kinds 0 and 2 set the class to "Cấp 2", odd kinds 1 and 3 to "Hạng IV"; kind 4 leaves the
// class as chosen.
void TFTaoGhichudiem::CMauChange()
{
    const int k = ui_->CMau->currentIndex();
    if (k == 0 || k == 2)
        ui_->CCAP->setCurrentText(QStringLiteral("Cấp 2"));
    else if (k == 1 || k == 3)
        ui_->CCAP->setCurrentText(QStringLiteral("Hạng IV"));
    ShowPreview();
}

// The reverse of CMauChange: with kind 3, "Cấp 2" gives 2, and with kind 0, "Hạng IV" gives 1.
// "Cấp 1" and kind 4 change nothing. The preview follows the switch, so that it shows the final
// kind.
void TFTaoGhichudiem::CCAPChange()
{
    const QString c = ui_->CCAP->currentText();
    const int k = ui_->CMau->currentIndex();
    if (c == QStringLiteral("Cấp 2") && (k == 1 || k == 3))
        ui_->CMau->setCurrentIndex(k - 1);
    else if (c == QStringLiteral("Hạng IV") && (k == 0 || k == 2))
        ui_->CMau->setCurrentIndex(k + 1);
    ShowPreview();
}

void TFTaoGhichudiem::CHETDChange()
{
    const int s = ui_->CHETD->currentIndex();
    // These two systems take no meridian from the province: 105 degrees 0 minutes is filled in and
    // the province box is closed. WGS-84 also selects zone button 1, while the other keeps the
    // zone already chosen.
    if (s == kCardWGS84 || s == kCardUTM1975) {
        ui_->CDiaPhuong->setEnabled(false);
        ui_->RadioGroup1->setEnabled(true);
        if (s == kCardWGS84)
            ui_->RadioGroup1_1->setChecked(true);
        ui_->EKTdo->setText(QStringLiteral("105"));
        ui_->EKTPhut->setText(QStringLiteral("0"));
        return;
    }
    ui_->CDiaPhuong->setEnabled(true);
    const auto m = s == kCardVN2000 ? datum::GetkinhtuyenVN2000(ui_->CDiaPhuong->currentText())
                                    : datum::GetkinhtuyenHN72(ui_->CDiaPhuong->currentText());
    // With no meridian found for the province, the boxes keep their text.
    if (m) {
        ui_->EKTdo->setText(m->degreesText());
        ui_->EKTPhut->setText(m->minutesText());
    }
    ui_->RadioGroup1->setEnabled(s == kCardVN2000);
    if (s == kCardVN2000)
        ui_->RadioGroup1_0->setChecked(true);
}

// The corrected name is written back first, because the lookup and ETI below read it from the box.
// Unlike CHETDChange, this leaves the chosen zone button as it is, and in the systems without a
// province meridian only ETI follows.
void TFTaoGhichudiem::CDiaPhuongChange()
{
    ui_->CDiaPhuong->setCurrentText(datum::fixProvinceText(ui_->CDiaPhuong->currentText().trimmed()));
    const int s = ui_->CHETD->currentIndex();
    if (s == kCardVN2000 || s == kCardHN72) {
        const auto m = s == kCardVN2000 ? datum::GetkinhtuyenVN2000(ui_->CDiaPhuong->currentText())
                                        : datum::GetkinhtuyenHN72(ui_->CDiaPhuong->currentText());
        if (m) {
            ui_->EKTdo->setText(m->degreesText());
            ui_->EKTPhut->setText(m->minutesText());
        }
        ui_->RadioGroup1->setEnabled(s == kCardVN2000);
    }
    ui_->ETI->setText(ui_->CDiaPhuong->currentText());
}

// Prepares the run but draws nothing: the lists wait in members until the user picks the place of
// the first card. Entities are collected first, since GetDiemKC works from them.
void TFTaoGhichudiem::OKClick()
{
    TFrameDrawing* f = frame();
    if (!f || !f->document())
        return;
    const int system = ui_->CHETD->currentIndex();
    // Only HN72 reads the archive of common points; the list is a member, and its address goes to
    // the projection for all systems.
    if (system == kCardHN72)
        commonPoints_ = ReadCommonPointArchive();
    projection_.SetProjection(system, zone_->checkedId(), ui_->EKTdo->text(), ui_->EKTPhut->text(), &commonPoints_);
    TPointCollection c;
    sketchSize(ui_->CMau->currentIndex(), c.sketchWidth, c.sketchHeight);
    c.referenceLayer = ui_->ELayVC->text();
    EntityList = CollectEntities(*f->document());
    PointList = GetDiemKC(*f->document(), blockGrid(), EntityList, c);
    drawing::toolProtocol().startTool(*f, 5552);
}

// Needs the lists left by OKClick and returns 0 if either is empty. They are emptied at the end,
// so a further click draws nothing until OK is pressed again.
int TFTaoGhichudiem::VeGhichudiem(cad::CadDocument& doc, double X0, double Y0)
{
    if (PointList.empty() || EntityList.empty())
        return 0;
    TCardRun run;
    run.supportFolder = SupportFolder.isEmpty() ? programSupport() : SupportFolder;
    run.kind = ui_->CMau->currentIndex();
    run.wholeOnly = ui_->CBox1->isChecked();
    double h;
    sketchSize(run.kind, run.sketchWidth, h);
    run.texts = cardTexts(values());
    run.projection = &projection_;
    int last = 0;
    platform::setProgress(0, 100);
    // Called during the run; last lives in this function and outlasts the calls. The bar only
    // moves forward: after 40, a report of 35 or 40 is ignored and 41 moves it. Pumping events
    // keeps the windows painted in a long run.
    run.progress = [&last](const QString& name, int percent) {
        platform::pumpEvents();
        platform::setStatusText(3, QStringLiteral("Đang vẽ sơ họa mốc điểm : ") + name);
        if (percent > last && percent <= 100) {
            last = percent;
            platform::setProgress(percent, 100);
        }
        return true;
    };
    const int n = drawtools::VeGhichudiem(doc, PointList, EntityList, X0, Y0, run);
    platform::setStatusText(3, QString());
    platform::setProgress(0, 0);
    PointList.clear();
    EntityList.clear();
    return n;
}

// The main window becomes the parent and deletes the dialog with itself; the destructor then
// clears the pointer, and the next call makes a new one.
void ShowFTaoGhichudiem(QWidget* mainWindow)
{
    if (!FTaoGhichudiem)
        FTaoGhichudiem = new TFTaoGhichudiem(mainWindow);
    if (FTaoGhichudiem->isHidden())
        FTaoGhichudiem->show();
    else
        FTaoGhichudiem->setWindowState(Qt::WindowNoState);
}

void registerCardTools()
{
    drawing::ToolProtocol& p = drawing::toolProtocol();
    // The tool is not cancelled after a click, so several block kinds can be picked one after the
    // other.
    p.setClick(5550, [](drawing::ToolContext& ctx) {
        ctx.prompt(QStringLiteral(
            "Kích chuột trái tiếp tục chọn block thuộc tính điểm khống chế tọa độ, kết thúc lệnh kích chuột phải..."));
        if (FTaoGhichudiem)
            FTaoGhichudiem->GetBMSE(ctx.doc, ctx.controller.GetEntityByCursor());
    });
    // One click is enough: the cards are drawn and the tool is cancelled, even when the dialog is
    // gone. X0 takes the drawing's y and Y0 its x, the surveying order in which X points north.
    p.setClick(5552, [](drawing::ToolContext& ctx) {
        ctx.host.closePrompt();
        if (FTaoGhichudiem)
            FTaoGhichudiem->VeGhichudiem(ctx.doc, ctx.p.y, ctx.p.x);
        ctx.cancel();
    });
}
