/*
 * Builds the sheet dialog and carries its settings into the drawing. When shown, it restores the
 * selections from the drawing's side file and fills blank corners from the shared
 * drawing::sheetPick(), which holds either a screen pick or the drawing's extent. A press of OK
 * turns the widgets into a SheetDialogTexts, has ReadSettings parse it, and lets ForEachSheet hand
 * over the sheets one by one to be drawn inside a single undo group. The handlers between keep
 * scale, zone, grid and meridian consistent with each other.
 */
#include "mapsheets/ui/taokhung_form.h"

#include "datum/zones.h"
#include "drawing/frame_tools.h"
#include "drawing/tool_protocol.h"
#include "drawing/ui/frame_drawing.h"
#include "mapsheets/sheet_cut.h"
#include "mapsheets/sheet_frame.h"
#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/progress.h"
#include "shell/services/result_tabs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace mapsheets;

// The one dialog of the program. CreateFTaokhungBando sets it and the destructor clears it, so a
// dialog deleted along with its parent window can be created again.
TFTaokhungBando* FTaokhungBando = nullptr;

// Shared by the label LTachkhung and the check box's tooltip, so the two explanations cannot drift
// apart.
const QString kApartSheetsPlace = QStringLiteral(
    "Tách khung: các mảnh được chép và cắt theo khung sang phía đông vùng vẽ, cách mép phải của vùng 500 m, "
    "hai mảnh kề nhau cách nhau K/C; bản vẽ gốc giữ nguyên.");

namespace {

QLineEdit* edit(QWidget* parent, const char* name, const QString& text = {})
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Hands back the widget with its own type, so that creating, naming and assigning to a member fit
// in one expression.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A corner box "Góc trên trái" / "Góc dưới phải" with its X and Y edits.
QGroupBox* cornerBox(QWidget* parent, const QString& title, const QString& xLabel, const QString& yLabel, QLineEdit* x,
                     QLineEdit* y)
{
    auto* box = new QGroupBox(title, parent);
    auto* g = new QGridLayout(box);
    g->setContentsMargins(4, 2, 4, 2);
    g->addWidget(new QLabel(xLabel, box), 0, 0);
    // The caller created the edit as a child of the panel; adding it to this layout makes the box
    // its parent, and so its owner.
    g->addWidget(x, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("m"), box), 0, 2);
    g->addWidget(new QLabel(yLabel, box), 1, 0);
    g->addWidget(y, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("m"), box), 1, 2);
    return box;
}

} // namespace

// All widgets get their start values before the first connect near the end, so none of the
// handlers runs during construction. A start value that needs a side effect, such as the hidden
// cadastral scale box, must therefore be set by hand here.
TFTaokhungBando::TFTaokhungBando(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FTaokhungBando"));
    setWindowTitle(QStringLiteral("TẠO KHUNG BẢN ĐỒ"));
    // The drawing has to stay usable while the dialog is open, because corners can be picked on
    // it.
    setModal(false);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(4);

    auto* top = named(new QGroupBox(QStringLiteral("Kiểu khung, tỷ lệ bản vẽ"), this), "PanelTop");
    auto* topRow = new QHBoxLayout(top);
    CBoBoxKieuBD = named(new QComboBox(top), "CBoBoxKieuBD");
    CBoBoxKieuBD->addItems({QStringLiteral("Kiểu khung bản đồ"), QStringLiteral("Kiểu khung BĐ địa chính")});
    CboBoxTyLe = named(new QComboBox(top), "CboBoxTyLe");
    CboBoxTyLe->setEditable(true);
    // The handlers below go by position in this list: index 5 is 1:10,000 and index 6 is 1:25,000.
    // Inserting or reordering scales means changing those limits and the spacing table in
    // CboBoxTyLeChange as well.
    CboBoxTyLe->addItems({"200", "500", "1000", "2000", "5000", "10000", "25000", "50000", "100000", "250000", "500000",
                          "1000000"});
    CboBoxTyLe->setCurrentIndex(2);
    CboBoxTyleDC = named(new QComboBox(top), "CboBoxTyleDC");
    CboBoxTyleDC->setEditable(true);
    CboBoxTyleDC->addItems({"200", "500", "1000", "2000", "5000", "10000"});
    CboBoxTyleDC->setCurrentIndex(2);
    // The two scale boxes share one place in the row; CBoBoxKieuBDChange shows one and hides the
    // other.
    CboBoxTyleDC->hide();
    topRow->addWidget(CBoBoxKieuBD, 1);
    topRow->addWidget(new QLabel(QStringLiteral("Tỷ lệ 1/"), top));
    topRow->addWidget(CboBoxTyLe);
    topRow->addWidget(CboBoxTyleDC);
    root->addWidget(top);

    auto* modeBox = named(new QGroupBox(QStringLiteral("Vẽ khung bản đồ theo"), this), "RGroupKieuKhung");
    auto* modeRow = new QHBoxLayout(modeBox);
    RGroupKieuKhung0 = named(new QRadioButton(QStringLiteral("Khung bất kỳ tọa độ phẳng"), modeBox), "RGroupKieuKhung0");
    RGroupKieuKhung1 = named(new QRadioButton(QStringLiteral("Khung chuẩn chia mảnh bản đồ"), modeBox), "RGroupKieuKhung1");
    RGroupKieuKhung0->setChecked(true);
    modeRow->addWidget(RGroupKieuKhung0);
    modeRow->addWidget(RGroupKieuKhung1);
    root->addWidget(modeBox);

    auto* pickRow = new QHBoxLayout;
    CheckBoxAutoGetcoordinate = named(new QCheckBox(QStringLiteral("Tự động lấy tọa độ góc khung bản vẽ"), this),
                                      "CheckBoxAutoGetcoordinate");
    BTButtonGetCorner = named(new QPushButton(QStringLiteral("Lấy tọa độ từ chọn màn hình"), this), "BTButtonGetCorner");
    pickRow->addWidget(CheckBoxAutoGetcoordinate, 1);
    pickRow->addWidget(BTButtonGetCorner);
    root->addLayout(pickRow);

    // the free frame's corners and the standard sheets' settings share one place
    auto* stack = new QStackedWidget(this);
    PanelTDkhungbv = named(new QWidget(stack), "PanelTDkhungbv");
    auto* freeRow = new QHBoxLayout(PanelTDkhungbv);
    freeRow->setContentsMargins(0, 0, 0, 0);
    EditXTL = edit(PanelTDkhungbv, "EditXTL");
    EditYTL = edit(PanelTDkhungbv, "EditYTL");
    EditXBR = edit(PanelTDkhungbv, "EditXBR");
    EditYBR = edit(PanelTDkhungbv, "EditYBR");
    freeRow->addWidget(cornerBox(PanelTDkhungbv, QStringLiteral("Góc trên trái"), QStringLiteral("X-Bắc  "),
                                 QStringLiteral("Y-Đông"), EditXTL, EditYTL));
    freeRow->addWidget(cornerBox(PanelTDkhungbv, QStringLiteral("Góc dưới phải"), QStringLiteral("X-Bắc  "),
                                 QStringLiteral("Y-Đông"), EditXBR, EditYBR));
    GroupBoxTDBV = named(new QWidget(stack), "GroupBoxTDBV");
    auto* std = new QGridLayout(GroupBoxTDBV);
    std->setContentsMargins(0, 0, 0, 0);
    ComboBox1 = named(new QComboBox(GroupBoxTDBV), "ComboBox1");
    ComboBox1->addItems({QStringLiteral("Hệ tọa độ VN2000"), QStringLiteral("Hệ tọa độ HN-72")});
    ComboBox12 = named(new QComboBox(GroupBoxTDBV), "ComboBox12");
    ComboBox12->setEditable(true);
    ComboBox12->addItems(datum::provinceNames());
    ComboBox12->setCurrentIndex(datum::kDefaultProvinceIndex);
    EKTdo = edit(GroupBoxTDBV, "EKTdo", QStringLiteral("105°"));
    EKTPhut = edit(GroupBoxTDBV, "EKTPhut", QStringLiteral("00'"));
    EKTdo->setToolTip(QStringLiteral("Nhập hoặc chọn độ kinh tuyến trục bản vẽ"));
    EKTPhut->setToolTip(EKTdo->toolTip());
    EKTdo->setMaximumWidth(60);
    EKTPhut->setMaximumWidth(50);
    // Radio buttons exclude each other among children of the same parent, so the zone pair needs
    // its own box to stay independent of the frame and grid choices.
    auto* zoneBox = named(new QGroupBox(QStringLiteral("Múi"), GroupBoxTDBV), "RadioGroup1");
    auto* zoneRow = new QHBoxLayout(zoneBox);
    zoneRow->setContentsMargins(4, 0, 4, 0);
    RadioGroup1_3 = named(new QRadioButton(QStringLiteral("3°"), zoneBox), "RadioGroup1_3");
    RadioGroup1_6 = named(new QRadioButton(QStringLiteral("6°"), zoneBox), "RadioGroup1_6");
    RadioGroup1_3->setChecked(true);
    zoneRow->addWidget(RadioGroup1_3);
    zoneRow->addWidget(RadioGroup1_6);
    auto* datumRow = new QHBoxLayout;
    datumRow->addWidget(ComboBox1);
    datumRow->addWidget(ComboBox12, 1);
    datumRow->addWidget(EKTdo);
    datumRow->addWidget(EKTPhut);
    datumRow->addWidget(zoneBox);
    std->addLayout(datumRow, 0, 0, 1, 2);
    EditXTL1 = edit(GroupBoxTDBV, "EditXTL1");
    EditYTL1 = edit(GroupBoxTDBV, "EditYTL1");
    EditXBR1 = edit(GroupBoxTDBV, "EditXBR1");
    EditYBR1 = edit(GroupBoxTDBV, "EditYBR1");
    std->addWidget(named(cornerBox(GroupBoxTDBV, QStringLiteral("Góc trên trái"), QStringLiteral("X="),
                                   QStringLiteral("Y="), EditXTL1, EditYTL1),
                         "sGroupBox3"),
                   1, 0);
    std->addWidget(named(cornerBox(GroupBoxTDBV, QStringLiteral("Góc dưới phải"), QStringLiteral("X="),
                                   QStringLiteral("Y="), EditXBR1, EditYBR1),
                         "sGroupBox4"),
                   1, 1);
    stack->addWidget(PanelTDkhungbv);
    stack->addWidget(GroupBoxTDBV);
    root->addWidget(stack);

    auto* gridBox = named(new QGroupBox(QStringLiteral("Thiết lập kiểu lưới, nét..."), this), "sGroupBox1");
    auto* g = new QGridLayout(gridBox);
    auto* kind = new QGroupBox(QStringLiteral("Kiểu vẽ lưới"), gridBox);
    auto* kindRow = new QVBoxLayout(kind);
    RadioButton1 = named(new QRadioButton(QStringLiteral("Dấu cộng (+)"), kind), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("Kẻ đường"), kind), "RadioButton2");
    RadioButton1->setChecked(true);
    kindRow->addWidget(RadioButton1);
    kindRow->addWidget(RadioButton2);
    g->addWidget(kind, 0, 0, 4, 1);
    EditCochu = edit(gridBox, "EditCochu", "2mm");
    EditDayBaoKhung = edit(gridBox, "EditDayBaoKhung", "1.5mm");
    EditKCLuoi = edit(gridBox, "EditKCLuoi", "100mm");
    EditDCong = edit(gridBox, "EditDCong", "10mm");
    const std::pair<QString, QLineEdit*> rows[] = {{QStringLiteral("Cỡ chữ lưới trên bản đồ "), EditCochu},
                                                   {QStringLiteral("Độ dày nét  bao khung  "), EditDayBaoKhung},
                                                   {QStringLiteral("K/ cách lưới trên bản đồ"), EditKCLuoi},
                                                   {QStringLiteral("Dấu cộng độ dài"), EditDCong}};
    for (int i = 0; i < 4; ++i) {
        g->addWidget(new QLabel(rows[i].first, gridBox), i, 1);
        g->addWidget(rows[i].second, i, 2);
    }
    root->addWidget(gridBox);

    auto* bottom = new QHBoxLayout;
    CheckTachkhung = named(new QCheckBox(QStringLiteral("Tách khung tên riêng, K/C"), this), "CheckTachkhung");
    CheckTachkhung->setChecked(true);
    EKCtachKhung = edit(this, "EKCtachKhung", "200mm");
    EKCtachKhung->setMaximumWidth(70);
    sCheckBox1 = named(new QCheckBox(QStringLiteral("Đóng hộp thoại sau khi tạo khung"), this), "sCheckBox1");
    sCheckBox1->setChecked(true);
    OK = named(new QPushButton(QStringLiteral("Tạo khung"), this), "OK");
    OK->setToolTip(QStringLiteral("Chèn khung bản vẽ"));
    OK->setDefault(true);
    bottom->addWidget(CheckTachkhung);
    bottom->addWidget(EKCtachKhung);
    bottom->addStretch(1);
    bottom->addWidget(sCheckBox1);
    bottom->addWidget(OK);
    root->addLayout(bottom);
    // Where the sheets drawn apart go: the user finds them beside the plan, not on it.
    LTachkhung = named(new QLabel(kApartSheetsPlace, this), "LTachkhung");
    LTachkhung->setWordWrap(true);
    CheckTachkhung->setToolTip(kApartSheetsPlace);
    EKCtachKhung->setToolTip(QStringLiteral("Khoảng cách giữa hai mảnh kề nhau khi tách khung, mm trên bản đồ"));
    root->addWidget(LTachkhung);
    // No smaller than its contents: a squeezed form lays its choices over each other.
    setMinimumWidth(461);

    // QComboBox::activated fires on a user's choice only, not on setCurrentIndex. Code that
    // changes a selection must call the matching handler itself, as LoadIniF does.
    connect(CBoBoxKieuBD, &QComboBox::activated, this, [this] { CBoBoxKieuBDChange(); });
    connect(CboBoxTyLe, &QComboBox::activated, this, [this] { CboBoxTyLeChange(); });
    // One connection serves both radio buttons, since choosing either toggles this one. Unlike
    // activated, toggled also fires for setChecked, so restoring the mode from the side file
    // switches the page too. By the time it fires, standard() already gives the new mode.
    connect(RGroupKieuKhung0, &QRadioButton::toggled, this, [this, stack] {
        stack->setCurrentWidget(standard() ? GroupBoxTDBV : PanelTDkhungbv);
        RGroupKieuKhungChange();
    });
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(ComboBox12, &QComboBox::activated, this, [this] { ComboBox12Change(); });
    // A typed province does not have to pass through activated, so the end of editing is handled
    // as well. Running the handler twice for one choice does no harm: the second pass finds the
    // text already completed and sets the same meridian.
    connect(ComboBox12->lineEdit(), &QLineEdit::editingFinished, this, [this] { ComboBox12Change(); });
    connect(CheckBoxAutoGetcoordinate, &QCheckBox::clicked, this, [this] { CheckBoxAutoGetcoordinateClick(); });
    connect(BTButtonGetCorner, &QPushButton::clicked, this, [this] { ClickCorner(); });
    connect(CheckTachkhung, &QCheckBox::clicked, this, [this] { CheckTachkhungClick(); });
    // Follows toggled, so the cross length is also enabled or disabled when CboBoxTyLeChange
    // switches between crosses and lines.
    connect(RadioButton1, &QRadioButton::toggled, this, [this] { EditDCong->setEnabled(RadioButton1->isChecked()); });
    for (QLineEdit* e : {EditCochu, EditDayBaoKhung, EditKCLuoi, EKCtachKhung, EditDCong})
        connect(e, &QLineEdit::editingFinished, this, [e] { e->setText(CompleteMm(e->text())); });
    connect(EKTdo, &QLineEdit::editingFinished, this, [this] { EKTdo->setText(CompleteDegrees(EKTdo->text())); });
    connect(EKTPhut, &QLineEdit::editingFinished, this, [this] { EKTPhut->setText(CompleteMinutes(EKTPhut->text())); });
    connect(OK, &QPushButton::clicked, this, [this] { OKClick(); });
    stack->setCurrentWidget(PanelTDkhungbv);
}

TFTaokhungBando::~TFTaokhungBando()
{
    // The pointer is cleared only if it refers to this dialog, so destroying another instance
    // leaves it alone.
    if (FTaokhungBando == this)
        FTaokhungBando = nullptr;
    // The callback set by ClickCorner captures this; left in the shared pick, it would be called
    // on a destroyed dialog at the next pick.
    drawing::sheetPick().changed = {};
}

bool TFTaokhungBando::standard() const { return RGroupKieuKhung1->isChecked(); }

// activeFrame, when set, takes precedence over the global frame. The result may be null, so
// callers test it before use.
TFrameDrawing* TFTaokhungBando::frame() const { return activeFrame ? activeFrame() : ActiveDrawingFrame; }

// Copies the widgets without checking or parsing anything; ReadSettings does the parsing. A kind
// or datum box with no selection (index -1) counts as topographic and VN2000, while the province
// index is passed on as it is, -1 included.
SheetDialogTexts TFTaokhungBando::texts() const
{
    SheetDialogTexts t;
    t.kind = CBoBoxKieuBD->currentIndex() == 1 ? KindCadastral : KindTopographic;
    t.frameMode = standard() ? FrameStandard : FrameFree;
    t.datum = ComboBox1->currentIndex() == 1 ? DatumHN72 : DatumVN2000;
    t.province = ComboBox12->currentIndex();
    t.zone = RadioGroup1_6->isChecked() ? Zone6 : Zone3;
    t.scaleTopo = CboBoxTyLe->currentText();
    t.scaleCad = CboBoxTyleDC->currentText();
    t.meridianDegrees = EKTdo->text();
    t.meridianMinutes = EKTPhut->text();
    t.labelHeight = EditCochu->text();
    t.frameWidth = EditDayBaoKhung->text();
    t.gridSpacing = EditKCLuoi->text();
    t.crossLength = EditDCong->text();
    t.sheetGap = EKCtachKhung->text();
    t.crosses = RadioButton1->isChecked();
    t.drawApart = CheckTachkhung->isChecked();
    t.freeXtl = EditXTL->text();
    t.freeYtl = EditYTL->text();
    t.freeXbr = EditXBR->text();
    t.freeYbr = EditYBR->text();
    t.areaXtl = EditXTL1->text();
    t.areaYtl = EditYTL1->text();
    t.areaXbr = EditXBR1->text();
    t.areaYbr = EditYBR1->text();
    return t;
}

// Puts the dialog in the top right corner of the main window, even if it is already open
// elsewhere. With the window at left 100 and 1200 wide, a dialog 461 wide and 16 of window frame,
// the left edge lands at 100 + 1200 - 461 - 16 = 823. Without a main window the position is left
// as it is.
void TFTaokhungBando::Shows(QWidget* mainWindow)
{
    if (mainWindow) {
        if (!isVisible())
            adjustSize();   // the width is known before the first showing
        const QRect r = mainWindow->frameGeometry();
        const int frameExtra = frameGeometry().width() - width();
        move(r.left() + r.width() - width() - frameExtra, r.top());
    }
    if (isVisible()) {
        // Clears just the minimised bit, so a maximised state survives; raising alone would not
        // bring back a minimised window.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        raise();
        activateWindow();
    } else {
        show();
    }
}

// Cadastral sheets lie on a plane kilometre grid, so the datum, province, meridian and zone
// controls are enabled for topographic sheets only.
void TFTaokhungBando::CBoBoxKieuBDChange()
{
    const bool cad = CBoBoxKieuBD->currentIndex() == 1;
    CboBoxTyleDC->setVisible(cad);
    CboBoxTyLe->setVisible(!cad);
    const bool on = !cad;
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, ComboBox12, EKTdo, EKTPhut, RadioGroup1_3, RadioGroup1_6})
        w->setEnabled(on);
}

void TFTaokhungBando::RGroupKieuKhungChange()
{
    if (!standard()) {
        // A free frame takes topographic scales up to index 5. Coming from standard sheets at
        // 1:1,000,000 (index 11, spacing 30'), the scale drops to 1:10,000 and the spacing becomes
        // 100mm. The spacing must be set here because setCurrentIndex does not run
        // CboBoxTyLeChange.
        if (CBoBoxKieuBD->currentIndex() == 0 && CboBoxTyLe->currentIndex() >= 6) {
            CboBoxTyLe->setCurrentIndex(5);
            EditKCLuoi->setText(QStringLiteral("100mm"));
        }
        return;
    }
    const bool on = CBoBoxKieuBD->currentIndex() == 0;
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, ComboBox12, EKTdo, EKTPhut, RadioGroup1_3, RadioGroup1_6})
        w->setEnabled(on);
}

// Derives zone, grid style and spacing from the position of the chosen scale. An index of -1,
// meaning no list entry is selected, changes nothing.
void TFTaokhungBando::CboBoxTyLeChange()
{
    int i = CboBoxTyLe->currentIndex();
    // Scales of 1:25,000 and smaller go with the 6° zone, larger ones with the 3° zone.
    if (i >= 6)
        RadioGroup1_6->setChecked(true);
    else if (i >= 0)
        RadioGroup1_3->setChecked(true);
    if (standard()) {
        // Standard sheets start at 1:500, so 1:200 is moved up by one; i is updated too, so that
        // the branches below see the new scale.
        if (i == 0) {
            CboBoxTyLe->setCurrentIndex(1);
            i = 1;
        }
        if (i >= 0 && i <= 4) {
            RadioButton1->setChecked(true);
            EditKCLuoi->setText(QStringLiteral("100mm"));
        } else if (i >= 5) {
            RadioButton2->setChecked(true);
            // One entry for each scale from index 5 to 11, hence i - 5. At 1:25,000 (index 6) the
            // entry is 40mm, which is 1 km on the ground. The last two hold a minute mark, which
            // makes TextToValue treat the spacing as minutes of arc instead of paper millimetres.
            static const char* spacing[] = {"100mm", "40mm", "20mm", "20mm", "25mm", "15'", "30'"};
            EditKCLuoi->setText(QString::fromLatin1(spacing[i - 5]));
        }
    } else if (CBoBoxKieuBD->currentIndex() == 0 && i > 5) {
        CboBoxTyLe->setCurrentIndex(5);
    }
}

// Fills the meridian edits from the province text and the chosen datum. completeText is true when
// the province itself may have been typed, and false when only the datum changed.
void TFTaokhungBando::setMeridian(bool completeText)
{
    if (completeText) {
        const QString fixed = datum::fixProvinceText(ComboBox12->currentText());
        if (fixed != ComboBox12->currentText()) {
            // Selecting the list entry rather than just setting the text keeps currentIndex in
            // step, and that index is what texts() and SaveIniF pass on. A completed name that is
            // not in the list can only be set as text.
            const int i = ComboBox12->findText(fixed);
            if (i >= 0)
                ComboBox12->setCurrentIndex(i);
            else
                ComboBox12->setEditText(fixed);
        }
    }
    const bool hn72 = ComboBox1->currentIndex() == 1;
    const auto m = hn72 ? datum::GetkinhtuyenHN72(ComboBox12->currentText()) : datum::GetkinhtuyenVN2000(ComboBox12->currentText());
    // With no meridian found for the province, the edits keep what they hold, so a value typed by
    // hand stays.
    if (m) {
        EKTdo->setText(m->degreesText());
        EKTPhut->setText(m->minutesText());
    }
    // The zone choice is open for VN2000 only; the checked button keeps its state while disabled.
    RadioGroup1_3->setEnabled(!hn72);
    RadioGroup1_6->setEnabled(!hn72);
}

void TFTaokhungBando::ComboBox12Change() { setMeridian(true); }
void TFTaokhungBando::ComboBox1Change() { setMeridian(false); }

// The gap edit and the explanation matter only for sheets drawn apart, so they disappear
// otherwise, and the "K/C" that labels the edit leaves the caption with them.
void TFTaokhungBando::CheckTachkhungClick()
{
    const bool on = CheckTachkhung->isChecked();
    EKCtachKhung->setVisible(on);
    LTachkhung->setVisible(on);
    CheckTachkhung->setText(on ? QStringLiteral("Tách khung tên riêng, K/C") : QStringLiteral("Tách khung tên riêng"));
}

void TFTaokhungBando::takeDrawingExtent()
{
    TFrameDrawing* f = frame();
    if (!f || !f->document())
        return;
    drawing::SheetPick& s = drawing::sheetPick();
    // Four zeros mean nothing has been picked yet. Any other content is kept, so a screen pick is
    // not overwritten by the extent, and an extent taken earlier is not measured again.
    if (s.Xtop == 0 && s.Ytop == 0 && s.Xbut == 0 && s.Ybut == 0) {
        const platform::cad::Box b = f->document()->GetExtentRect();
        if (!b.valid())
            return;
        // Sheet X is northing and Y easting, the reverse of the drawing's axes. A box with x 500
        // to 900 and y 2000 to 2600 gives Xtop 2600, Ytop 500, Xbut 2000, Ybut 900 and the centre
        // 2300, 700.
        s.Xtop = b.maxY;
        s.Ytop = b.minX;
        s.Xbut = b.minY;
        s.Ybut = b.maxX;
        s.Xc = (s.Xtop + s.Xbut) / 2;
        s.Yc = (s.Ytop + s.Ybut) / 2;
    }
}

// Writes the pick into the free frame's edits and the standard area's edits alike, so switching
// the mode keeps the corners. North and east are rounded, south and west truncated: a top left
// corner of 2600.7, 500.7 becomes 2601, 500, and a bottom right one of 2000.7, 900.7 becomes 2000,
// 901.
void TFTaokhungBando::fillCorners(bool topLeft, bool bottomRight)
{
    const drawing::SheetPick& s = drawing::sheetPick();
    if (topLeft) {
        for (QLineEdit* e : {EditXTL, EditXTL1})
            e->setText(CornerText(s.Xtop, true));
        for (QLineEdit* e : {EditYTL, EditYTL1})
            e->setText(CornerText(s.Ytop, false));
    }
    if (bottomRight) {
        for (QLineEdit* e : {EditXBR, EditXBR1})
            e->setText(CornerText(s.Xbut, false));
        for (QLineEdit* e : {EditYBR, EditYBR1})
            e->setText(CornerText(s.Ybut, true));
    }
}

void TFTaokhungBando::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    TFrameDrawing* f = frame();
    // With no entities there is no extent to take, and the side file is not read either.
    if (!f || !f->document() || f->document()->CountEntities() == 0)
        return;
    const QString ini = SideFileName(f->FileNameDWG);
    LoadIniF(ini);
    takeDrawingExtent();
    // A corner is filled when either of its two edits is blank, and then both are rewritten; a
    // corner with both values survives hiding and showing the dialog. The test looks at the free
    // frame's edits, but fillCorners writes the standard area's edits along with them.
    fillCorners(EditXTL->text().trimmed().isEmpty() || EditYTL->text().trimmed().isEmpty(),
                EditXBR->text().trimmed().isEmpty() || EditYBR->text().trimmed().isEmpty());
}

void TFTaokhungBando::CheckBoxAutoGetcoordinateClick()
{
    const bool on = CheckBoxAutoGetcoordinate->isChecked();
    BTButtonGetCorner->setEnabled(!on);
    // Overwrites both corners, typed values included. takeDrawingExtent leaves an existing pick
    // alone, so that pick is what gets written if there is one.
    if (on && frame()) {
        takeDrawingExtent();
        fillCorners(true, true);
    }
}

void TFTaokhungBando::ClickCorner()
{
    TFrameDrawing* f = frame();
    if (!f)
        return;
    drawing::SheetPick& s = drawing::sheetPick();
    // The count is reset and the callback installed before the tool starts, so that its first
    // click already finds both in place.
    s.Click = 0;
    s.changed = [this] {
        const drawing::SheetPick& p = drawing::sheetPick();
        // Click 1 fills the top left corner and click 2 the bottom right one; any other count
        // writes nothing.
        fillCorners(p.Click == 1, p.Click == 2);
    };
    drawing::toolProtocol().startTool(*f, 2109);
}

void TFTaokhungBando::LoadIniF(const QString& iniName)
{
    // The order is map kind, frame mode, datum, province: Kieukhung carries the index of
    // CBoBoxKieuBD and Loaibd the mode of the frame. SaveIniF must keep the same order, or the
    // selections come back swapped.
    SideSelections sel{CBoBoxKieuBD->currentIndex(), standard() ? 1 : 0, ComboBox1->currentIndex(), ComboBox12->currentIndex()};
    if (!mapsheets::LoadIniF(iniName, sel))
        return;
    // The kind comes before the mode because the mode's toggled handler reads it to decide on
    // scale and enabled controls.
    CBoBoxKieuBD->setCurrentIndex(sel.Kieukhung);
    // the visible scale box follows the restored kind
    CBoBoxKieuBDChange();
    // Values other than 0 and 1, such as the -1 of a key that is not a number, leave the mode
    // unchanged.
    if (sel.Loaibd == 1)
        RGroupKieuKhung1->setChecked(true);
    else if (sel.Loaibd == 0)
        RGroupKieuKhung0->setChecked(true);
    ComboBox1->setCurrentIndex(sel.KieuTD);
    ComboBox12->setCurrentIndex(sel.Diaphuong);
    // Called by hand because setCurrentIndex does not emit activated, and after both boxes are set
    // because the meridian depends on datum and province together.
    ComboBox12Change();
}

void TFTaokhungBando::SaveIniF(const QString& iniName)
{
    mapsheets::SaveIniF(iniName, SideSelections{CBoBoxKieuBD->currentIndex(), standard() ? 1 : 0, ComboBox1->currentIndex(),
                                                ComboBox12->currentIndex()});
}

// Runs the division and draws its sheets. ForEachSheet first reports the number of sheets, where
// the undo group is opened, then passes them one at a time; the group is closed after it returns.
// The flag drawing ties the two ends together, so the closing calls run only if the opening ones
// did.
void TFTaokhungBando::OKClick()
{
    if (running_)
        return;   // a press while a run lets events through starts nothing
    running_ = true;
    OK->setEnabled(false);
    lastSheets_.clear();
    TFrameDrawing* f = frame();
    SheetSettings s = ReadSettings(texts());
    std::vector<platform::cad::EntityId> entList;
    // Collected once, before the first sheet is drawn, so the list holds nothing this run adds. A
    // free frame gets an empty list.
    if (f && f->document() && s.frameMode == FrameStandard)
        entList = GetListEnt(*f->document());
    if (s.frameMode == FrameStandard)
        platform::setStatusText(3, QStringLiteral("Tạo mảnh bản đồ...."));
    // The sheets are drawn as the division makes them, none of them held; the
    // division reads a copy of the settings, which drawing a sheet changes.
    QString refusal;
    const SheetSettings division = s;
    const bool hasDrawing = f && f->document();
    bool drawing = false, capped = false;
    int n = 0, i = 0;
    ForEachSheet(
        division, hasDrawing,
        [&](size_t count) {
            n = int(count);
            if (n > 0 && s.drawApart && s.frameMode == FrameStandard)
                platform::setStatusText(3, QStringLiteral("Đang xử lý dịch các khung..."));
            // With no sheets, nothing is opened or saved: the side file and the undo history stay
            // as they were.
            if (n > 0 && hasDrawing) {
                drawing = true;
                platform::setProgress(0, 100);
                SaveIniF(SideFileName(f->FileNameDWG));
                f->beginUserChange();
                // One group around all sheets lets a single undo take back the whole run.
                f->document()->beginUndoGroup();
            }
        },
        [&](TManhBD& sheet) {
            // Sheets can arrive without a drawing, since the 1:1,000,000 division makes its eight
            // regardless; they are passed over here.
            if (!drawing)
                return;
            // Five sheets give 0, 25, 50, 75 and 100 percent. A single sheet is handled apart
            // because n - 1 would be a division by zero.
            platform::setProgress(n == 1 ? 0 : int(std::trunc(double(i) / (n - 1) * 100)), 100);
            platform::setStatusText(3, s.drawApart && s.frameMode == FrameStandard
                                           ? QStringLiteral("Sao chép đối tượng và vẽ khung...")
                                           : QStringLiteral("Đang vẽ khung..."));
            // Lets the status and progress repaint during a long run, while mouse and keyboard
            // events wait until later.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            const SheetDrawResult r = Vekhung(*f->document(), s, sheet, entList);
            // Once one sheet has hit the grid line limit the flag stays set, so the closing
            // message appears even if later sheets stay below it.
            capped = capped || r.gridCapped;
            if (r.drawn)
                lastSheets_ << sheet.Manh;
            ++i;
        },
        &refusal);
    if (drawing) {
        platform::cad::CadDocument& doc = *f->document();
        // Closed in the reverse order of opening: the undo group lies inside the user change.
        doc.endUndoGroup();
        f->endUserChange();
        platform::setStatusText(3, capped ? QStringLiteral("Lưới quá dày: mỗi mảnh chỉ vẽ tối đa %1 đường lưới đầu tiên")
                                                .arg(kMaxGridLines)
                                          : QString());
        platform::setProgress(0, 0);
        doc.setModified(true);
        f->VecadUpdate();
        f->setFocus();
    } else {
        platform::setStatusText(3, QString());
        // An empty refusal means the division simply found no sheet, and that ends without a
        // message.
        if (!refusal.isEmpty())
            platform::showMessage(windowTitle(), refusal, platform::DialogIcon::Warning);
    }
    running_ = false;
    OK->setEnabled(true);
    // Hiding rather than destroying keeps the edits and the pick for the next showing. This also
    // happens when no sheet was drawn.
    if (sCheckBox1->isChecked())
        hide();
}

// Does nothing if the dialog already exists. The new one belongs to mainWindow and stays hidden
// until Shows is called.
void CreateFTaokhungBando(QWidget* mainWindow)
{
    if (FTaokhungBando)
        return;
    FTaokhungBando = new TFTaokhungBando(mainWindow);
    FTaokhungBando->hide();
}
