/*
 * Runs a dialog that reads a point file into an editable grid and plots its rows into a drawing. A
 * command name picks the file title, the filter and a kind; the kind's presets go in first, then
 * the file, whose field count blanks the captions of the columns it lacks. The run button turns
 * the boxes into settings and chooses the plotter call from the page in front and the block name,
 * so Preset and BtRaidiemClick have to agree on both. On the text page the captions and roles of
 * the five boxes give the layout. A load replaces the grid, file_ and fN together.
 */
#include "drawing/ui/form_raidiem.h"

#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"
#include "platform/cad/controller.h"
#include "platform/core/app_paths.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/ui/grid_view.h"

#include "ui_form_raidiem.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>

// Set by the first dialog constructed and cleared by that dialog's destructor; a further instance
// neither replaces nor clears it.
TFRaidiem* FRaidiem = nullptr;

namespace {

// The position is the role number: 2 is X, 3 is Y, 4 the elevation, 5 the description. Preset's
// role lists and the rules in TextLayoutFor count on these numbers, so a new order here would
// change what they mean.
const char* const kRoles[] = {"Thứ tự", "Tên điểm", "X (North)", "Y (East)", "H (Elev)", "Mô tả"};
const char* const kDms = "(° ' \")";
// Pairs of caption and patterns parted by bars. Several patterns are parted by "; " with the
// space, which is the exact text askOpenName splits on.
const char* const kFilterA = "Tệp số liệu tọa độ (*.xyz, *.txt)|*.xyz; *.txt|Tất cả tệp text (*.*)|*.*";
const char* const kFilterB = "Tệp số liệu tọa độ tim (*.tdt, *.txt)|*.tdt; *.txt|Tất cả tệp text (*.*)|*.*";
const char* const kFilterC = "Tệp số liệu tọa độ (*.xyh, *.txt)|*.xyh; *.txt|Tất cả tệp text (*.*)|*.*";
const char* const kFilterD = "Tệp số liệu tọa độ (*.tdd, *.txt)|*.tdd; *.txt|Tất cả tệp text (*.*)|*.*";
const char* const kFilterE =
    "Tệp số liệu tọa độ (*.xyz, *.xyh, *.xy, *.txt)|*.xyz; *.xyh; *.xy; *.txt|Tất cả tệp text (*.*)|*.*";
const char* const kOpenXyz = "Mở tệp số liệu tọa độ X Y Z";

// A hook, when set, answers in place of the Qt dialog. An empty result means that no file was
// chosen.
QString askOpenName(const QString& title, const char* filter)
{
    DrawingFileRequest r{title, QString::fromUtf8(filter), 1, {}};
    if (auto& hook = TFrameDrawing::fileDialog())
        return hook(r, false).path;
    // Qt wants the patterns in brackets and parted by blanks: the pair "caption|*.xyz; *.txt"
    // becomes "caption (*.xyz *.txt)". A last piece without a partner is dropped.
    const QStringList parts = r.filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1].split(QStringLiteral("; ")).join(QLatin1Char(' '))
                       + QLatin1Char(')');
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, QString(), filters.join(QStringLiteral(";;")));
}

} // namespace

// Each row of kRules is one layout, box by box. Roles 2, 3, 4 with boxes 4 and 5 blank fit row 2;
// roles 1, 2, 3, 4 with box 5 blank fit row 4. No two rows can fit the same boxes, so it does no
// harm that the loop runs on after a match. A new row has to keep that true.
int TextLayoutFor(const std::array<QString, 5>& captions, const std::array<int, 5>& roles, int current)
{
    // -1: must be blank; else the role the box must hold (shown)
    static const int kRules[8][5] = {
        {2, 3, 5, -1, -1}, {3, 2, 5, -1, -1}, {2, 3, 4, -1, -1}, {3, 2, 4, -1, -1},
        {1, 2, 3, 4, -1},  {1, 3, 2, 4, -1},  {1, 2, 3, 4, 5},   {1, 3, 2, 4, 5},
    };
    int layout = current;
    for (int k = 0; k < 8; ++k) {
        bool fits = true;
        for (int b = 0; b < 5 && fits; ++b) {
            const bool blank = captions[size_t(b)].trimmed().isEmpty();
            // Caption and role are tested apart because LoadFile blanks a caption without changing
            // the index behind it. A blank box thus fails a rule that wants a role, even when its
            // index is the right one.
            fits = kRules[k][b] < 0 ? blank : !blank && roles[size_t(b)] == kRules[k][b];
        }
        if (fits)
            layout = k;
    }
    return layout;
}

// The model has one number column and five data columns. The widgets of the form are copied into
// the public members first, as everything after setupUi, the other methods included, works through
// those members.
TFRaidiem::TFRaidiem(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), ui_(new Ui::TFRaidiem),
      grid_(std::make_unique<platform::GridModel>(6, 24))
{
    ui_->setupUi(this);
    CBB[0] = ui_->CBB1, CBB[1] = ui_->CBB2, CBB[2] = ui_->CBB3, CBB[3] = ui_->CBB4, CBB[4] = ui_->CBB5;
    Edit1 = ui_->Edit1, Edit2 = ui_->Edit2, Edit3 = ui_->Edit3, Edit4 = ui_->Edit4, Edit5 = ui_->Edit5;
    Edit6 = ui_->Edit6, Edit8 = ui_->Edit8, Edit9 = ui_->Edit9, EditDR = ui_->EditDR, EditTLNutdiem = ui_->EditTLNutdiem;
    CBox7 = ui_->CBox7, ComboBox3 = ui_->ComboBox3, CBoxFont = ui_->CBoxFont, ComboBoxDD = ui_->ComboBoxDD;
    CheckBoxCDiem = ui_->CheckBoxCDiem, CheckBoxTD = ui_->CheckBoxTD, CheckBoxGC = ui_->CheckBoxGC, CBClose = ui_->CBClose;
    sRadioGroup1_[0] = ui_->sRadioGroup1_0, sRadioGroup1_[1] = ui_->sRadioGroup1_1;
    sLabel12 = ui_->sLabel12, Label10 = ui_->Label10;
    PageCT = ui_->PageCT, TabPointBL = ui_->TabPointBL, TabPointTe = ui_->TabPointTe;
    BtRaidiem = ui_->BtRaidiem, BtCancel = ui_->BtCancel, TabOpen = ui_->TabOpen, TabSave = ui_->TabSave;
    ComboBoxDD->hide();
    ComboBox3->hide();
    Edit4->setToolTip(QStringLiteral("Độ cao lớn hơn giá trị này này sẽ không được rải lên bản vẽ"));
    Edit5->setToolTip(QStringLiteral("Độ cao nhỏ hơn giá trị này sẽ không được rải lên bản vẽ "));
    // The boxes are editable so that a caption can be blanked apart from the chosen item;
    // read-only edits keep the user from typing a role that does not exist.
    for (QComboBox* b : CBB)
        if (QLineEdit* e = b->lineEdit())
            e->setReadOnly(true);

    grid_->setFixedRows(1);
    grid_->setFixedColumns(1);
    grid_->setCell(0, 0, QStringLiteral("TT"));
    GridLoad = new platform::GridView(grid_.get(), ui_->GridHolder);
    GridLoad->setObjectName(QStringLiteral("GridLoad"));
    auto* l = new QHBoxLayout(ui_->GridHolder);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(GridLoad);
    GridLoad->setColumnWidth(0, 44);
    for (int c = 1; c <= 5; ++c)
        GridLoad->setColumnWidth(c, 112);

    // Enter in the last cell of the last row adds a numbered row.
    connect(GridLoad, &platform::GridView::keyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !GridLoad->editorOpen() && grid_->col() == 5
            && grid_->row() == grid_->rowCount() - 1) {
            // Row 0 holds the headings, so the old row count is both the index and the number of
            // the new row: a grid of 24 rows ends with number 23 and gains row 24.
            const int row = grid_->rowCount();
            grid_->setRowCount(row + 1);
            grid_->setCell(0, row, QString::number(row));
            GridLoad->setCurrentCell(0, row); // the view's own step moves on to column 1
        }
    });
    // activated comes from a user's choice and not from setCurrentIndex, so setRole does not set
    // off roleChanged.
    for (QComboBox* b : CBB)
        connect(b, &QComboBox::activated, this, [this] { roleChanged(); });
    connect(CheckBoxCDiem, &QCheckBox::clicked, this, [this] { markerChanged(); });
    connect(BtRaidiem, &QPushButton::clicked, this, [this] { BtRaidiemClick(); });
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(TabOpen, &QPushButton::clicked, this, [this] { OpenFile(); });
    connect(TabSave, &QPushButton::clicked, this, [this] { SaveFile(); });
    // The frame is looked up at each run, not kept, so the dialog can outlive a drawing. An unset
    // activeFrame() gives null, and the run then does nothing.
    target = [] { return TFormDrawing::activeFrame() ? TFormDrawing::activeFrame()() : nullptr; };
    // Placed 5 pixels inside the main window's top right corner: a window at x 100, 1200 wide,
    // puts a dialog 400 wide at 895.
    if (parent && parent->window()) {
        const QWidget* main = parent->window();
        move(main->x() + main->width() - width() - 5, main->y() + 5);
    }
    if (!FRaidiem)
        FRaidiem = this;
}

// Members are destroyed before the QDialog base deletes its child widgets. Left to that, the view
// would still stand when grid_ was already gone.
TFRaidiem::~TFRaidiem()
{
    // the view goes before the grid it shows
    delete GridLoad;
    GridLoad = nullptr;
    if (FRaidiem == this)
        FRaidiem = nullptr;
}

// Boxes count from 1, the array from 0. A box with no item chosen gives -1.
int TFRaidiem::role(int box) const { return CBB[box - 1]->currentIndex(); }

// The caption is written as well as the index, so a box that LoadFile blanked shows its role
// again.
void TFRaidiem::setRole(int box, int r)
{
    CBB[box - 1]->setCurrentIndex(r);
    if (QLineEdit* e = CBB[box - 1]->lineEdit())
        e->setText(CBB[box - 1]->itemText(r));
}

// What the user sees, which can be empty while role() still gives an index.
QString TFRaidiem::caption(int box) const
{
    const QComboBox* b = CBB[box - 1];
    return b->lineEdit() ? b->lineEdit()->text() : b->currentText();
}

// Takes back the renamed items and fills blanked captions again. The chosen indices stay as they
// are.
void TFRaidiem::GetCBBDef()
{
    for (QComboBox* b : CBB) {
        for (int i = 0; i < 6; ++i)
            b->setItemText(i, QString::fromUtf8(kRoles[i]));
        if (b->lineEdit())
            b->lineEdit()->setText(b->currentText());
    }
    sLabel12->setText(QStringLiteral("Góc xoay:"));
    Label10->setText(QString::fromUtf8(kDms));
}

void TFRaidiem::Preset(Kind kind)
{
    // Shows either the typed block name or the list. BtRaidiemClick tells the two cases apart by
    // the visibility of Edit9, so this switch also decides how the points are plotted. A null
    // block leaves the old text in the hidden field.
    const auto blockField = [this](bool edit9, const char* layer, const char* block) {
        Edit9->setVisible(edit9);
        ComboBox3->setVisible(!edit9);
        Edit8->setText(QString::fromUtf8(layer));
        if (block)
            Edit9->setText(QString::fromUtf8(block));
    };
    const auto roles = [this](std::array<int, 5> r) {
        for (int b = 0; b < 5; ++b)
            setRole(b + 1, r[size_t(b)]);
    };
    // Renames the item in all five boxes, since a role can be chosen in any of them; the shown
    // text is renewed just where that item is the current one.
    const auto relabel = [this](int item, const char* caption) {
        for (QComboBox* b : CBB) {
            b->setItemText(item, QString::fromUtf8(caption));
            if (b->currentIndex() == item && b->lineEdit())
                b->lineEdit()->setText(b->currentText());
        }
    };
    // The default captions come before the switch, so that names given by the kind preset before
    // do not linger. StakeNames can do without: items 0 and 1 are the ones that get renamed, and
    // it names both itself.
    if (kind != Kind::StakeNames)
        GetCBBDef();
    PageCT->setCurrentWidget(kind == Kind::Texts ? TabPointTe : TabPointBL);
    switch (kind) {
    case Kind::Point:
        blockField(true, "DiemBD", "Point.dwg");
        roles({0, 2, 3, 4, 5});
        break;
    case Kind::Pointx:
        blockField(true, "DiemBD1", "Pointx.dwg");
        roles({0, 2, 3, 4, 5});
        break;
    case Kind::Pointx1:
        blockField(true, "Diemtim", "Pointx1.dwg");
        roles({0, 2, 3, 4, 5});
        break;
    case Kind::Control:
        blockField(false, "DiemKC", nullptr);
        CBox7->setCurrentIndex(3);
        roles({1, 2, 3, 4, 5});
        break;
    case Kind::Apex:
        blockField(true, "Dinhtuyen", "dinh1.dwg");
        CBox7->setCurrentIndex(2);
        relabel(1, "Tên đỉnh");
        roles({1, 2, 3, 4, 5});
        break;
    case Kind::Clearance:
        blockField(true, "GPMB", "gpmb.dwg");
        CBox7->setCurrentIndex(2);
        relabel(1, "Tên cọc");
        roles({1, 2, 3, 4, 5});
        break;
    case Kind::StakeNames:
        blockField(true, "Tencoc", "TimT.dwg");
        relabel(0, "Lý trình");
        relabel(1, "Tên cọc");
        // Box 1 takes the stake name, box 2 the chainage, boxes 3 and 4 X and Y, box 5 the
        // description. The renaming comes first, so that setRole picks up the new captions. Edit2
        // carries the offset from the centre line in metres for this kind, and its label and unit
        // change to match.
        roles({1, 0, 2, 3, 5});
        sLabel12->setText(QStringLiteral("Cách tim:"));
        Label10->setText(QStringLiteral("( m )"));
        Edit2->setText(QStringLiteral("50"));
        Edit2->setFocus();
        break;
    case Kind::Texts:
        CBox7->setCurrentIndex(3);
        roles({1, 2, 3, 4, 5});
        break;
    }
}

bool TFRaidiem::LoadFile(const QString& s)
{
    drawing::PointFile f;
    if (!drawing::LoadPointFile(s, *grid_, &f))
        return false;
    // file_ and fN change only after a successful read, so SaveFile goes on naming the earlier
    // file when a load fails.
    file_ = f;
    fN = s;
    // A short file still leaves blank rows to type in.
    if (grid_->rowCount() < 24)
        grid_->setRowCount(24);
    grid_->setCell(0, 0, QStringLiteral("TT"));
    for (int b = 1; b <= 5; ++b)
        if (CBB[b - 1]->lineEdit())
            CBB[b - 1]->lineEdit()->setText(CBB[b - 1]->currentText());
    // The file has no data for these columns: three fields blank boxes 4 and 5, four fields blank
    // box 5 alone, five blank none. TextLayoutFor reads the blanks as unused boxes.
    if (f.fieldCount <= 3)
        for (int b : {4, 5})
            if (CBB[b - 1]->lineEdit())
                CBB[b - 1]->lineEdit()->clear();
    if (f.fieldCount == 4 && CBB[4]->lineEdit())
        CBB[4]->lineEdit()->clear();
    setWindowTitle(QStringLiteral("RẢI ĐIỂM LÊN BẢN VẼ - ") + QFileInfo(s).fileName());
    return true;
}

void TFRaidiem::roleChanged()
{
    if (PageCT->currentWidget() == TabPointTe) {
        std::array<QString, 5> captions;
        std::array<int, 5> roles{};
        for (int b = 0; b < 5; ++b) {
            captions[size_t(b)] = caption(b + 1);
            roles[size_t(b)] = role(b + 1);
        }
        // The hidden ComboBoxDD keeps the layout between calls. Roles that fit no rule leave its
        // index unchanged, and BtRaidiemClick later hands that index to the plotter.
        ComboBoxDD->setCurrentIndex(TextLayoutFor(captions, roles, ComboBoxDD->currentIndex()));
    }
    const int layout = ComboBoxDD->currentIndex();
    if (layout <= 1)
        CheckBoxCDiem->setText(QStringLiteral("Thêm điểm (Point) vào vị trí chèn văn bản (text)"));
    else if (layout <= 3)
        CheckBoxCDiem->setText(QStringLiteral("Thêm điểm (Point) vào vị trí chèn độ cao"));
    // Names (role 1) first appear in layout 4 and descriptions beside them in layout 6, so each
    // tick box opens from there on.
    CheckBoxTD->setEnabled(layout >= 4);
    CheckBoxGC->setEnabled(layout >= 6);
}

void TFRaidiem::markerChanged()
{
    const bool on = CheckBoxCDiem->isChecked();
    CheckBoxCDiem->setText(on ? QStringLiteral("Thêm điểm (nút tròn) vào vị trí chèn văn bản (text), tỷ lệ")
                              : QStringLiteral("Thêm điểm (nút tròn) vào vị trí chèn văn bản (text)"));
    EditTLNutdiem->setVisible(on);
}

void TFRaidiem::BtRaidiemClick()
{
    TFrameDrawing* f = target ? target() : nullptr;
    // Without a visible drawing the click ends here, before any cell or setting is read.
    if (!f || !f->isVisible())
        return;
    GridLoad->setCurrentCell(grid_->col(), grid_->row()); // an open cell's text counts
    platform::cad::CadDocument& doc = *f->document();
    if (plotter.supportFolder.isEmpty())
        plotter.supportFolder = platform::programPath(QStringLiteral("Support"));
    std::array<int, 5> roles{};
    for (int b = 0; b < 5; ++b)
        roles[size_t(b)] = role(b + 1);
    try {
        const drawing::PlotSettings s = drawing::ReadPlotSettings(Edit1->text(), Edit2->text(), Edit4->text(), Edit5->text(),
                                                                  Edit3->text(), Edit6->text(), CBox7->currentIndex());
        const QString layer = Edit8->text().trimmed();
        if (PageCT->currentWidget() == TabPointBL) {
            // isVisibleTo(this) answers for the field even while the dialog itself is hidden;
            // isVisible() would then be false and send the run to the control point branch.
            const QString block = (Edit9->isVisibleTo(this) ? Edit9->text() : ComboBox3->currentText()).trimmed();
            // Upper case makes the comparison blind to case, so "Point.dwg" meets "POINT.DWG". The
            // name selects the plotter call, and one that is not listed below plots nothing.
            const QString upper = block.toUpper();
            if (!Edit9->isVisibleTo(this)) {
                if (upper == QLatin1String("DCC2.DWG") || upper == QLatin1String("DCC2-1.DWG"))
                    plotter.PlotControlPoints(doc, *grid_, roles, s, block, layer);
            } else if (upper == QLatin1String("POINT.DWG") || upper == QLatin1String("POINTX.DWG")
                       || upper == QLatin1String("POINTX1.DWG")) {
                plotter.PlotPointBlocks(doc, *grid_, roles, s, block, layer);
            } else if (upper == QLatin1String("TIMT.DWG")) {
                bool ok = false;
                const double offset = platform::parseDouble(Edit2->text().trimmed(), &ok);
                if (!ok)
                    platform::fail(QStringLiteral("Cách tim \"%1\" không phải là số").arg(Edit2->text().trimmed()));
                plotter.PlotStakeNames(doc, *grid_, roles, s, offset, layer);
                const QString offsetText = Edit2->text();
                GetCBBDef();
                Edit2->setText(offsetText);
            } else if (upper == QLatin1String("DINH1.DWG") || upper == QLatin1String("GPMB.DWG")) {
                plotter.PlotDescBlocks(doc, *grid_, roles, s, block, layer);
            }
        } else {
            drawing::TextPlotOptions o;
            o.layout = ComboBoxDD->currentIndex();
            bool ok = false;
            // A width factor that is no number ends the run through the catch below, whereas a
            // marker scale that cannot be read becomes 0.7.
            o.widthFactor = platform::parseDouble(EditDR->text().trimmed(), &ok);
            if (!ok)
                platform::fail(QStringLiteral("Độ rộng chữ \"%1\" không phải là số").arg(EditDR->text().trimmed()));
            o.align = sRadioGroup1_[1]->isChecked() ? 1 : 0;
            o.font = CBoxFont->currentText().trimmed();
            o.marker = CheckBoxCDiem->isChecked();
            o.markerScale = platform::parseDoubleOr(EditTLNutdiem->text().trimmed(), 0.7);
            // Ticked and enabled travel apart, because a box that roleChanged disables keeps its
            // tick.
            o.names = CheckBoxTD->isChecked();
            o.namesEnabled = CheckBoxTD->isEnabled();
            o.descriptions = CheckBoxGC->isChecked();
            o.descriptionsEnabled = CheckBoxGC->isEnabled();
            plotter.PlotTexts(doc, *grid_, s, o);
        }
    } catch (const platform::Failure& e) {
        platform::showError(QStringLiteral("RẢI ĐIỂM LÊN BẢN VẼ"), e.message());
        return;
    }
    // The plotter has marked a cell. Clearing the tick keeps the dialog open past the end of this
    // method, with the cursor on that cell; the drawing is still refreshed with what was plotted.
    if (plotter.Flagged) {
        CBClose->setChecked(false);
        GridLoad->setCurrentCell(plotter.FlaggedColumn, plotter.ResumeRow);
    }
    if (!plotter.note.isEmpty())
        platform::showMessage(QStringLiteral("RẢI ĐIỂM LÊN BẢN VẼ"), plotter.note);
    f->controller()->SnapPutMode(256);
    f->controller()->SnapPutOn(true);
    f->VecadUpdate();
    if (CBClose->isChecked())
        close();
}

bool TFRaidiem::SaveFile()
{
    // There must be a loaded file that still exists on disk; this writes over a file and does not
    // create one.
    if (fN.isEmpty() || !QFileInfo::exists(fN))
        return false;
    GridLoad->setCurrentCell(grid_->col(), grid_->row());
    if (!platform::askYesNo(QStringLiteral("Ghi tệp"), QStringLiteral("Ghi đè tệp ") + fN + QStringLiteral("?")))
        return false;
    QString error;
    if (!drawing::SavePointFile(file_, *grid_, &error)) {
        platform::showError(QStringLiteral("Ghi tệp"), QStringLiteral("Không ghi được tệp ") + fN + QStringLiteral(": ") + error);
        return false;
    }
    drawing::PointFile reread;
    // The reread goes into a scratch grid, so the user's cells and cursor stay put while file_
    // takes the new line positions. If it fails, the earlier file_ is kept.
    platform::GridModel scratch(6, 24);
    if (drawing::LoadPointFile(fN, scratch, &reread))
        file_ = reread; // rows now stand where they were written
    return true;
}

// The presets stay as they are, whichever kind was set. A cancelled dialog changes nothing.
void TFRaidiem::OpenFile()
{
    const QString s = askOpenName(QString::fromUtf8(kOpenXyz), kFilterA);
    if (!s.isEmpty())
        LoadFile(s);
}

// The constructor stores the pointer in FRaidiem, so the result of new is not kept here. The
// parent owns the dialog; if it goes down with that parent, the next call builds another.
// mainWindow counts only when one is built.
TFRaidiem& fRaidiem(QWidget* mainWindow)
{
    if (!FRaidiem)
        new TFRaidiem(mainWindow ? mainWindow : QApplication::activeWindow());
    return *FRaidiem;
}

// True means that the name was recognised, not that a file was loaded: a cancelled dialog and a
// missing file return true as well, so the caller does not try the name elsewhere.
bool RunPointFileCommand(const QString& name)
{
    struct Opener {
        const char* name;
        const char* title;
        const char* filter;
        TFRaidiem::Kind kind;
    };
    static const Opener kOpeners[] = {
        {"NhapDiemSD", kOpenXyz, kFilterA, TFRaidiem::Kind::Point},
        {"NhapDSV", kOpenXyz, kFilterA, TFRaidiem::Kind::Pointx},
        {"NhapDTim", kOpenXyz, kFilterB, TFRaidiem::Kind::Pointx1},
        {"NhapBM", "Mở tệp số liệu tọa độ điểm lưới khống chế mặt bằng độ cao", kFilterC, TFRaidiem::Kind::Control},
        {"RaiDinh1", "Mở tệp số liệu tọa độ đỉnh", kFilterD, TFRaidiem::Kind::Apex},
        {"RaiGPMB", "Mở tệp số liệu tọa độ cọc GPMB", kFilterE, TFRaidiem::Kind::Clearance},
        {"ChenTenCoc", kOpenXyz, kFilterB, TFRaidiem::Kind::StakeNames},
        {"RaiText", kOpenXyz, kFilterA, TFRaidiem::Kind::Texts},
    };
    for (const Opener& o : kOpeners) {
        if (name != QLatin1String(o.name))
            continue;
        const QString file = askOpenName(QString::fromUtf8(o.title), o.filter);
        if (file.isEmpty())
            return true;
        TFRaidiem& d = fRaidiem();
        // Preset has to come before LoadFile, which blanks captions by the file's field count; the
        // other way round setRole would fill them again. The file is asked for before both, so
        // cancelling leaves an open dialog untouched.
        d.Preset(o.kind);
        if (!d.LoadFile(file)) {
            platform::showError(QStringLiteral("RẢI ĐIỂM LÊN BẢN VẼ"), QStringLiteral("Không có tệp ") + file);
            return true;
        }
        d.show();
        d.raise();
        return true;
    }
    return false;
}
