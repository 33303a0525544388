/*
 * Runs the contour and surface settings form and its companion form of ten elevation classes, and
 * turns their boxes into one SurfaceSettings value. TContSet owns the class form, shows it beside
 * itself while colouring by elevation is ticked, and gathers both forms in values(). That value is
 * copied to the current surface settings at construction and in done(), so closing by any route
 * stores it; the three main colours are also stored as soon as they change. The layer grid is
 * separate from those settings and is read through layerRows().
 */
#include "surface_forms.h"

#include "ui_cont_set.h"
#include "ui_thietlapmaudocaobemat.h"

#include "platform/core/numtext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QShowEvent>

using terrain::GetInFValue;
using terrain::GetStrFValue;

namespace {

// One entry of the colour list: a UTF-8 name and a colour without an alpha byte, which QColor
// ignores when it is made from a QRgb, so the swatches come out opaque.
struct BoxColour {
    const char* name;
    QRgb rgb;
};
// In the order of the colour boxes (positions 0 … 34).
const BoxColour kBoxColours[] = {
    {"Đen", 0x000000},          {"Nâu đỏ", 0x800000},          {"Xanh lá", 0x008000},
    {"Ô liu", 0x808000},        {"Xanh đậm", 0x000080},        {"Tím", 0x800080},
    {"Xanh mòng két", 0x008080}, {"Xám", 0x808080},           {"Bạc", 0xC0C0C0},
    {"Đỏ", 0xFF0000},           {"Xanh chanh", 0x00FF00},      {"Vàng", 0xFFFF00},
    {"Xanh lam", 0x0000FF},     {"Hồng tím", 0xFF00FF},        {"Xanh nước biển", 0x00FFFF},
    {"Trắng", 0xFFFFFF},        {"Xanh lá nhạt", 0xC0DCC0},    {"Xanh da trời", 0xA6CAF0},
    {"Kem", 0xFFFBF0},          {"Xám vừa", 0xA0A0A4},         {"Viền cửa sổ hoạt động", 0xB4B4B4},
    {"Tiêu đề hoạt động", 0x99B4D1}, {"Nền vùng làm việc", 0xABABAB}, {"Nền màn hình", 0x000000},
    {"Mặt nút", 0xF0F0F0},      {"Sáng của nút", 0xFFFFFF},    {"Bóng của nút", 0xA0A0A0},
    {"Chữ trên nút", 0x000000}, {"Chữ tiêu đề", 0x000000},     {"Chuyển màu tiêu đề hoạt động", 0xB9D1EA},
    {"Chuyển màu tiêu đề không hoạt động", 0xD7E4F2}, {"Chữ mờ", 0x6D6D6D}, {"Tô sáng", 0x0078D7},
    {"Chữ tô sáng", 0xFFFFFF},  {"Liên kết sáng", 0x0066CC},
};

// Paints the small picture shown before a colour name. The grey frame keeps white and pale colours
// visible on a light list; a one-pixel pen makes drawRect cover one pixel more than its width and
// height, so 15 by 11 frames the whole 16 by 12 picture.
QIcon swatch(QRgb rgb)
{
    QPixmap p(16, 12);
    p.fill(QColor(rgb));
    QPainter painter(&p);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, 15, 11);
    return QIcon(p);
}

// The position of the first box entry whose colour index is `index`.
int positionOfIndex(int index)
{
    // Getcolor maps a position to an index and has no inverse here, so the positions are searched
    // in order. When several share an index the lowest one wins, and an index none of them has
    // falls back to position 0.
    for (int p = 0; p < int(std::size(kBoxColours)); ++p)
        if (terrain::Getcolor(p) == index)
            return p;
    return 0;
}

} // namespace

void FillColorBox(QComboBox* box)
{
    // Clearing first lets a box be filled again without doubling its entries, but it also drops
    // the selection, so callers choose a position after this call.
    box->clear();
    for (const BoxColour& c : kBoxColours)
        box->addItem(swatch(c.rgb), QString::fromUtf8(c.name));
}

// ---- elevation classes ----

TFThietlapmaudocaobemat::TFThietlapmaudocaobemat(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TFThietlapmaudocaobemat>())
{
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->setMinimumWidth(60);
    // A default-constructed settings value supplies the starting colours, so the form and the
    // settings type cannot drift apart.
    const terrain::SurfaceSettings defaults;
    for (int k = 0; k < 10; ++k) {
        FillColorBox(colorBox(k));
        colorBox(k)->setCurrentIndex(positionOfIndex(defaults.ClassColors[size_t(k)]));
        QLineEdit* box = limitBox(k);
        // The text is rewritten in GetStrFValue's form once editing ends, not at each key, so a
        // half-typed number is left alone.
        connect(box, &QLineEdit::editingFinished, this, [box] { box->setText(GetStrFValue(box->text())); });
    }
}

TFThietlapmaudocaobemat::~TFThietlapmaudocaobemat() = default;

QLineEdit* TFThietlapmaudocaobemat::limitBox(int k) const
{
    // The box is found by its object name, so k = 0 is "EditMuc1" and k = 9 is "EditMuc10".
    // Renaming a box in the form design breaks the lookup, and findChild then returns null.
    return findChild<QLineEdit*>(QStringLiteral("EditMuc%1").arg(k + 1));
}

QComboBox* TFThietlapmaudocaobemat::colorBox(int k) const
{
    // Same naming rule as limitBox, with "ColorMuc1" to "ColorMuc10".
    return findChild<QComboBox*>(QStringLiteral("ColorMuc%1").arg(k + 1));
}

void TFThietlapmaudocaobemat::GetMucDocaobemat(terrain::SurfaceSettings& s) const
{
    // The fallback rises by 50 per class: the first box falls back to 50, the third (k = 2) to 150
    // and the tenth to 500.
    for (int k = 0; k < 10; ++k)
        s.ClassLimits[size_t(k)] = GetInFValue(limitBox(k)->text(), 50.0 * (k + 1));
}

void TFThietlapmaudocaobemat::GetColorDocaoBemat(terrain::SurfaceSettings& s) const
{
    for (int k = 0; k < 10; ++k)
        s.ClassColors[size_t(k)] = terrain::Getcolor(colorBox(k)->currentIndex());
}

// ---- contour and surface settings ----

TContSet::TContSet(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TContSet>())
{
    ui_->setupUi(this);
    // Names and values stay readable whole.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->setMinimumWidth(80);
    // As a child of this dialog the class form is deleted with it and still takes input while this
    // dialog runs modally.
    classes_ = new TFThietlapmaudocaobemat(this);
    for (QComboBox* box : {ui_->ColorBox1, ui_->ColorBox2, ui_->ColorBox3})
        FillColorBox(box);
    // Positions count from 0 in kBoxColours: 1 is 0x800000, 34 is the last entry, 0x0066CC, and 7
    // is 0x808080. They are set before the colour signals are connected, so the settings are not
    // written yet; the last line of the constructor does that.
    ui_->ColorBox1->setCurrentIndex(1);
    ui_->ColorBox2->setCurrentIndex(34);
    ui_->ColorBox3->setCurrentIndex(7);
    ui_->Grid1->setHorizontalHeaderLabels({QStringLiteral("Tên lớp"), QString()});
    ui_->Grid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui_->Grid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    ui_->Grid1->verticalHeader()->setVisible(false);

    connect(ui_->OK, &QPushButton::clicked, this, &QDialog::accept);
    // toggled also fires when code changes a box, so the pick buttons follow the three ticks
    // however they are set.
    connect(ui_->CheckBox9, &QCheckBox::toggled, this, &TContSet::updatePickButtons);
    connect(ui_->CheckBox2, &QCheckBox::toggled, this, &TContSet::updatePickButtons);
    connect(ui_->CheckBox6, &QCheckBox::toggled, this, &TContSet::updatePickButtons);
    connect(ui_->CheckBoxTGH, &QCheckBox::toggled, ui_->GroupTGH, &QWidget::setEnabled);
    // clicked fires for the user's clicks but not for setChecked. The three boxes share a handler
    // that looks only at CBoxMauBemat, so a click on either of the others also brings the class
    // form forward while that box is ticked.
    for (QCheckBox* box : {ui_->CBoxMauBemat, ui_->CheckBoxLc, ui_->CheckBoxDM})
        connect(box, &QCheckBox::clicked, this, &TContSet::CBoxMauBematClick);
    // Writes just the three colours, straight into the current settings, so a new colour counts
    // before the form closes; the other values wait for done().
    const auto colours = [this] {
        terrain::SurfaceSettings& s = terrain::CurrentSurfaceSettings();
        s.MajorContourColor = terrain::Getcolor(ui_->ColorBox1->currentIndex());
        s.MinorContourColor = terrain::Getcolor(ui_->ColorBox2->currentIndex());
        s.TinColor = terrain::Getcolor(ui_->ColorBox3->currentIndex());
    };
    for (QComboBox* box : {ui_->ColorBox1, ui_->ColorBox2, ui_->ColorBox3})
        connect(box, &QComboBox::currentIndexChanged, this, colours);
    connect(ui_->Edit1, &QLineEdit::editingFinished, this, &TContSet::Edit1Exit);
    connect(ui_->EditDaiThem, &QLineEdit::editingFinished, this, &TContSet::EditDaiThemExit);
    connect(ui_->EditCC, &QLineEdit::editingFinished, this, &TContSet::EditCCExit);
    connect(ui_->Edit4, &QLineEdit::textChanged, this, &TContSet::Edit4Change);
    for (QToolButton* b : {ui_->sButton3, ui_->sButton4, ui_->sButton5})
        connect(b, &QToolButton::clicked, this, &TContSet::sButton3Click);
    connect(ui_->sCheckBox1, &QCheckBox::clicked, this, &TContSet::sCheckBox1Click);
    // Must stay last: it reads the boxes after their starting positions are set, giving the
    // computations usable settings even if the form is never shown.
    terrain::CurrentSurfaceSettings() = values();
}

TContSet::~TContSet() = default;

terrain::SurfaceSettings TContSet::values() const
{
    // Starts from the type's defaults, so a setting that has no box on either form keeps its
    // default.
    terrain::SurfaceSettings s;
    s.ContourInterval = GetInFValue(ui_->Edit1->text(), 1);
    s.MajorContourInterval = terrain::MajorIntervalFrom(ui_->Edit1->text(), ui_->Edit4->text());
    s.ContourLabelHeight = GetInFValue(ui_->EditCC->text(), 2);
    s.DensifySpacing = GetInFValue(ui_->EditDaiThem->text(), 1);
    // Text that cannot be read becomes 0 and is treated like a typed 0: both give the fallback. An
    // edge limit of 0 therefore cannot be entered; the longest edge becomes 100 and the shortest
    // 0.02.
    const auto limit = [](const QString& text, double fallback) {
        const double v = GetInFValue(text, 0);
        return v == 0 ? fallback : v;
    };
    s.MaxTriangleEdge = limit(ui_->EcanhMax->text(), 100);
    s.MinTriangleEdge = limit(ui_->EcanhMin->text(), 0.02);
    s.MajorContourColor = terrain::Getcolor(ui_->ColorBox1->currentIndex());
    s.MinorContourColor = terrain::Getcolor(ui_->ColorBox2->currentIndex());
    s.TinColor = terrain::Getcolor(ui_->ColorBox3->currentIndex());
    s.MajorContourLayer = ui_->Edit2->text().trimmed();
    s.MinorContourLayer = ui_->Edit3->text().trimmed();
    s.TinLayer = ui_->EditTin->text().trimmed();
    s.LimitTriangleEdges = ui_->CheckBoxTGH->isChecked();
    s.LabelMajorContours = ui_->CBoxDannhan->isChecked();
    s.SmoothingPosition = ui_->ScLamtronDM->value();
    s.ColourByElevation = ui_->CBoxMauBemat->isChecked();
    s.RedrawTinAfterEdit = ui_->CheckBoxLc->isChecked();
    s.RedrawContoursAfterFlip = ui_->CheckBoxDM->isChecked();
    s.UseBlocks = ui_->CheckBox8->isChecked();
    s.UseTexts = ui_->CheckBox9->isChecked();
    s.UseLines = ui_->CheckBox2->isChecked();
    s.UsePolylines = ui_->CheckBox6->isChecked();
    classes_->GetMucDocaobemat(s);
    classes_->GetColorDocaoBemat(s);
    return s;
}

std::vector<terrain::SurfaceLayer> TContSet::layerRows() const
{
    std::vector<terrain::SurfaceLayer> rows;
    for (int r = 0; r < ui_->Grid1->rowCount(); ++r) {
        const QTableWidgetItem* name = ui_->Grid1->item(r, 0);
        const QTableWidgetItem* tick = ui_->Grid1->item(r, 1);
        // A missing name cell gives an empty name and a missing tick cell counts as unticked, so a
        // row is never dropped and row numbers stay aligned with the grid.
        rows.push_back({name ? name->text() : QString(), tick && tick->checkState() == Qt::Checked});
    }
    return rows;
}

void TContSet::setLayerRows(const std::vector<terrain::SurfaceLayer>& rows)
{
    // Shrinking the row count deletes the surplus rows with their items. The table takes ownership
    // of each item passed to setItem and deletes the one it replaces, so nothing here needs
    // freeing.
    ui_->Grid1->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        auto* name = new QTableWidgetItem(rows[size_t(r)].name);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        ui_->Grid1->setItem(r, 0, name);
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        tick->setCheckState(rows[size_t(r)].ticked ? Qt::Checked : Qt::Unchecked);
        tick->setTextAlignment(Qt::AlignCenter);
        ui_->Grid1->setItem(r, 1, tick);
    }
}

void TContSet::Getlayers(const platform::cad::CadDocument& doc)
{
    // The present rows go in as the starting list, which is how the user's ticks survive the
    // rebuild of the grid.
    std::vector<terrain::SurfaceLayer> rows = layerRows();
    terrain::Getlayers(doc, rows);
    setLayerRows(rows);
}

bool TContSet::tickLayer(const QString& layer)
{
    for (int r = 0; r < ui_->Grid1->rowCount(); ++r) {
        const QTableWidgetItem* name = ui_->Grid1->item(r, 0);
        QTableWidgetItem* tick = ui_->Grid1->item(r, 1);
        // The comparison is exact, including case and blanks, and the search stops at the first
        // match.
        if (name && tick && name->text() == layer) {
            tick->setCheckState(Qt::Checked);
            return true;
        }
    }
    return false;
}

void TContSet::Edit1Exit() { ui_->Edit1->setText(GetStrFValue(ui_->Edit1->text())); }

void TContSet::EditDaiThemExit() { ui_->EditDaiThem->setText(GetStrFValue(ui_->EditDaiThem->text())); }

void TContSet::EditCCExit()
{
    QString text = GetStrFValue(ui_->EditCC->text());
    // Looks at the last character but one, so a text ending in "mm" is kept while "2m" would
    // become "2mm". The size check keeps that index valid and leaves texts of one character or
    // none as they are.
    if (text.size() > 1 && text[text.size() - 2].toUpper() != QLatin1Char('M'))
        text += QLatin1Char('m');
    ui_->EditCC->setText(text);
}

void TContSet::Edit4Change()
{
    ui_->Label4->setText(QStringLiteral("Tần suất ") + ui_->Edit4->text().trimmed() + QStringLiteral(" ĐM con/ĐM cái"));
}

void TContSet::updatePickButtons()
{
    ui_->sButton3->setVisible(ui_->CheckBox9->isChecked());
    ui_->sButton4->setVisible(ui_->CheckBox2->isChecked());
    ui_->sButton5->setVisible(ui_->CheckBox6->isChecked());
    // The densifying distance is shown when lines or polylines are in use, as either one alone
    // needs it.
    const bool lines = ui_->CheckBox2->isChecked() || ui_->CheckBox6->isChecked();
    ui_->LabelDaiThem->setVisible(lines);
    ui_->EditDaiThem->setVisible(lines);
}

void TContSet::showClassFormBeside()
{
    // The 5 pixels make the two windows overlap slightly: with this form at x = 100 and 638 wide,
    // the class form starts at 733.
    classes_->move(x() + width() - 5, y());
    classes_->show();
    classes_->raise();
}

void TContSet::CBoxMauBematClick()
{
    if (!ui_->CBoxMauBemat->isChecked())
        classes_->close();
    else
        showClassFormBeside();
}

void TContSet::sButton3Click()
{
    // Without a callback there is nothing to pick in, so the form stays open.
    if (!pickLayer)
        return;
    // Set anew at each pick, and false when no route form is connected; the pick's click handler
    // reads it to decide whether to bring that form back.
    FTuyen = routeFormVisible && routeFormVisible();
    if (FTuyen && hideRouteForm)
        hideRouteForm();
    // The form must close before the pick starts, since a modal dialog would keep the clicks from
    // the drawing. reject() also passes through done(), so the values typed so far are stored.
    reject();
    pickLayer();
}

void TContSet::sCheckBox1Click()
{
    const Qt::CheckState state = ui_->sCheckBox1->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int r = 0; r < ui_->Grid1->rowCount(); ++r) {
        const QTableWidgetItem* name = ui_->Grid1->item(r, 0);
        // Rows with a blank name are skipped, so ticking all layers never ticks a row that names
        // none.
        if (name && !name->text().trimmed().isEmpty())
            if (QTableWidgetItem* tick = ui_->Grid1->item(r, 1))
                tick->setCheckState(state);
    }
}

void TContSet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The layers are listed again at each showing, because the drawing may have gained some or
    // another drawing may be active since the last time.
    if (activeDrawing)
        if (const platform::cad::CadDocument* doc = activeDrawing())
            Getlayers(*doc);
    if (ui_->CBoxMauBemat->isChecked())
        showClassFormBeside();
}

void TContSet::done(int result)
{
    // accept(), reject() and the window's close button all arrive here, so cancelling keeps the
    // typed values too.
    terrain::CurrentSurfaceSettings() = values();
    classes_->close();
    QDialog::done(result);
}

QSize TContSet::designSize(double factor)
{
    // Halves go to the even neighbour: at a factor of 1.75 the width 1116.5 becomes 1116, not
    // 1117, and the height 743.75 becomes 744.
    return {int(platform::roundHalfEven(638 * factor)), int(platform::roundHalfEven(425 * factor))};
}

TContSet& ContSet()
{
    // Held by pointer and never deleted, so no widget destructor runs after the application object
    // is gone. The first call must come after QApplication exists.
    static TContSet* form = new TContSet;
    return *form;
}
