/*
 * Gathers the drawing settings and the two start points of a stake-list route. The constructor
 * binds the generated controls to the public pointers and takes a first tolerant reading into
 * values_; later readings come from OKClick, which keeps them only when the whole form passes.
 * Start points stay text in Grid, whether typed, loaded or picked, until OKClick parses them into
 * start_. A change of scale only rewrites edit fields, so it counts from the next accepted
 * OKClick.
 */
#include "route/alignment/ui/form_tdtd2b.h"

#include "route/alignment/ui/centerline_page_run.h"

#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/grid/ui/grid_view.h"

#include "ui_form_tdtd2b.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using route_alignment::StakeSettings;

TFormtdtd2b* Formtdtd2b = nullptr;

namespace {

const QString kCaption = QStringLiteral("BRELKO2019");
constexpr platform::GridColor kFixedColour = 15260626;

} // namespace

TFormtdtd2b::TFormtdtd2b(QWidget* parent) : QDialog(parent), ui_(new Ui::TFormtdtd2b)
{
    setObjectName(QStringLiteral("Formtdtd2b"));
    setWindowTitle(QStringLiteral("Toạ độ tim tuyến theo file trắc dọc va toạ độ các cọc hai bên"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget(this);
    ui_->setupUi(body);
    layout->addWidget(body);
    ComboBox1 = ui_->ComboBox1, ComboBox2 = ui_->ComboBox2;
    Edit1 = ui_->Edit1, Edit2 = ui_->Edit2, Edit3 = ui_->Edit3, Edit4 = ui_->Edit4, Edit5 = ui_->Edit5, Edit6 = ui_->Edit6;
    Edit7 = ui_->Edit7, Edit8 = ui_->Edit8, Edit9 = ui_->Edit9, Edit10 = ui_->Edit10, Edit11 = ui_->Edit11;
    Edit12 = ui_->Edit12, Edit13 = ui_->Edit13, Edit14 = ui_->Edit14;
    CheckBox1 = ui_->CheckBox1, CheckBox2 = ui_->CheckBox2, CheckBox3 = ui_->CheckBox3, CheckBox4 = ui_->CheckBox4;
    CheckBox5 = ui_->CheckBox5, CheckBox6 = ui_->CheckBox6;
    RadioButton1 = ui_->RadioButton1, RadioButton2 = ui_->RadioButton2, RadioButton3 = ui_->RadioButton3,
    RadioButton4 = ui_->RadioButton4;
    ComboBox1->setCurrentIndex(ComboBox1->findText(QStringLiteral("1000")));
    // The click handlers of RadioButton3 and RadioButton4 switch this group afterwards; checking
    // those buttons in code emits no clicked, so the first state has to be set here.
    ui_->GroupBoxOffsets->setEnabled(false);

    Grid.setFixedRows(1);
    Grid.setFixedColumns(1);
    const char* const headers[] = {" TT", "Tên điểm", " X (m)", " Y(m)"};
    for (int c = 0; c < 4; ++c)
        Grid.setCell(c, 0, QString::fromUtf8(headers[c]));
    gridView_ = new platform::GridView(&Grid, ui_->GridHost);
    auto* host = new QVBoxLayout(ui_->GridHost);
    host->setContentsMargins(0, 0, 0, 0);
    host->addWidget(gridView_);
    const int widths[] = {56, 120, 130, 130};
    for (int c = 0; c < 4; ++c)
        gridView_->setColumnWidth(c, widths[c]);
    resize(780, sizeHint().height());

    // activated comes from a choice by the user, not from setCurrentIndex, so selecting a scale in
    // code leaves the edits alone.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { drawingToggled(); });
    // clicked arrives after the button has changed its state, so interlock sees the new state and
    // can undo it; its own setChecked calls emit no clicked and cannot call it again.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{CheckBox1, CheckBox4, CheckBox5, CheckBox6, RadioButton1, RadioButton2})
        connect(b, &QAbstractButton::clicked, this, [this, b] { interlock(b); });
    connect(RadioButton3, &QRadioButton::clicked, this, [this] { ui_->GroupBoxOffsets->setEnabled(true); });
    connect(RadioButton4, &QRadioButton::clicked, this, [this] { ui_->GroupBoxOffsets->setEnabled(false); });
    // A Failure thrown by OKClick skips accept(), so the dialog stays open with the typed text in
    // place.
    connect(ui_->OK, &QPushButton::clicked, this, [this] {
        platform::runGuarded(kCaption, [this] {
            if (OKClick())
                accept();
        });
    });
    connect(ui_->Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Has to follow the binding of the controls and the choice of the scale, because it reads
    // them; it gives values() usable settings before the dialog was ever accepted.
    readValues(false);
    // The first instance takes the global pointer; a further one leaves it, and the destructor
    // clears it only for its owner.
    if (!Formtdtd2b)
        Formtdtd2b = this;
}

TFormtdtd2b::~TFormtdtd2b()
{
    if (Formtdtd2b == this)
        Formtdtd2b = nullptr;
}

void TFormtdtd2b::showEvent(QShowEvent* event)
{
    // Labels and colours are set again at each show, so they hold whatever was loaded into the
    // grid in between.
    Grid.setCell(0, 0, QStringLiteral("     TT"));
    Grid.setCell(1, 1, QStringLiteral("Điểm đầu 1"));
    Grid.setCell(1, 2, QStringLiteral("Điểm đầu 2"));
    for (int r = 1; r <= 2; ++r) {
        Grid.setCellColor(1, r, kFixedColour);
        Grid.setFontColor(1, r, platform::kGridBlack); // readable on the light fixed colour in every skin
    }
    // The model and the view are both told the current cell; column 2, row 1 is X of the first
    // start point.
    Grid.setCurrentCell(2, 1);
    gridView_->setCurrentCell(2, 1);
    QDialog::showEvent(event);
}

void TFormtdtd2b::LoadFileDD(const QString& fileName) { route_alignment::LoadStartPoints(Grid, fileName); }

// Rows other than 1 and 2 are ignored, which protects the header row. The point is stored as text
// with three decimals and OKClick parses that text, so 1234.56789 is used as 1234.568.
void TFormtdtd2b::SetPickedStartPoint(int row, double X, double Y)
{
    if (row != 1 && row != 2)
        return;
    Grid.setCell(2, row, platform::formatFixed(X, 3));
    Grid.setCell(3, row, platform::formatFixed(Y, 3));
}

// Builds a fresh StakeSettings and assigns it to values_ in the last line, so an exception in a
// strict reading leaves the previous values whole. In the tolerant mode a field that does not
// parse takes the StakeSettings default, not the last accepted value.
void TFormtdtd2b::readValues(bool strict)
{
    using route_alignment_ui::PageNumber;
    const auto real = [&](QLineEdit* e, double fallback) {
        if (!strict) {
            bool ok = false;
            const double v = platform::parseDouble(e->text().trimmed(), &ok);
            return ok ? v : fallback;
        }
        return PageNumber(QString(), e->text());
    };
    StakeSettings s;
    s.leftOffset = real(Edit5, s.leftOffset);
    s.rightOffset = real(Edit6, s.rightOffset);
    s.scale = ComboBox1->currentText().toInt();
    s.textHeight = real(Edit4, s.textHeight);
    s.gridSpacingX = real(Edit1, s.gridSpacingX);
    s.gridSpacingY = real(Edit2, s.gridSpacingY);
    s.gridCross = real(Edit3, s.gridCross);
    s.transitionStep = real(Edit7, s.transitionStep);
    // The conversion to int cuts the fraction: 2.7 becomes 2.
    s.labelEveryX = int(real(Edit9, s.labelEveryX));
    s.labelEveryY = int(real(Edit10, s.labelEveryY));
    s.stakeNameDistance = real(Edit11, s.stakeNameDistance);
    s.pointTextSize = real(Edit13, s.pointTextSize);
    s.pointDecimals = int(real(Edit14, s.pointDecimals));
    // Read tolerantly in both modes, so text here that is no number falls back to the default even
    // at acceptance.
    s.trimDistance = platform::parseDoubleOr(Edit8->text().trimmed(), s.trimDistance);
    s.edgeJoining = RadioButton1->isChecked() ? 0 : 1;
    s.fixedSideDistance = RadioButton3->isChecked();
    s.pointLayer = Edit12->text().trimmed();
    s.apexBlockFile = ComboBox2->currentText().trimmed();
    values_ = s;
}

// Checks the start points first, then the settings, and stores the points only after both passed.
// A refusal leaves by an exception, and values() and the start points keep the state of the last
// acceptance.
bool TFormtdtd2b::OKClick()
{
    static const char* const names[2][2] = {{"Tọa độ X điểm đầu 1", "Tọa độ Y điểm đầu 1"},
                                            {"Tọa độ X điểm đầu 2", "Tọa độ Y điểm đầu 2"}};
    double start[2][2] = {};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            const QString text = Grid.cell(2 + c, 1 + r).trimmed();
            // An empty cell passes and counts as 0; only other text is parsed.
            bool ok = text.isEmpty();
            const double v = ok ? 0 : platform::parseDouble(text, &ok);
            if (!ok) {
                // The check stops at the first bad cell in the order X1, Y1, X2, Y2, marks it red
                // and moves the cursor there.
                Grid.setCellColor(2 + c, 1 + r, platform::kGridRed);
                Grid.setCurrentCell(2 + c, 1 + r);
                gridView_->setFocus();
                gridView_->setCurrentCell(2 + c, 1 + r);
                throw platform::Failure(QString::fromUtf8(names[r][c]) + QStringLiteral(" không đúng số thực"));
            }
            // Takes the red off a cell that was corrected since the last attempt.
            Grid.setCellColor(2 + c, 1 + r, platform::kGridWindow);
            start[r][c] = v;
        }
    // readValues replaces values_ before CheckDrawingSettings can judge the result, so the old
    // settings are kept for a refusal.
    const StakeSettings before = values_;
    readValues(true);
    const QString bad = route_alignment::CheckDrawingSettings(values_);
    if (!bad.isEmpty()) {
        values_ = before;
        throw platform::Failure(bad);
    }
    std::copy(&start[0][0], &start[0][0] + 4, &start_[0][0]);
    const QString document = currentDocument ? currentDocument() : QString();
    if (!route_alignment::IsUnsavedDocumentName(document)) {
        const QString dau = route_alignment::StartPointsFileName(document);
        QString error;
        // An existing start-point file is left as it is. A failed write brings a warning but does
        // not stop the acceptance, since the points are already in start_.
        if (!QFileInfo::exists(dau) && !route_alignment::WriteStartPoints(Grid, dau, &error))
            platform::showMessage(kCaption, QStringLiteral("Không ghi được tọa độ điểm đầu tuyến vào tệp: [") + dau + QStringLiteral("]"),
                                  platform::DialogIcon::Warning);
    }
    return true;
}

void TFormtdtd2b::ComboBox1Change()
{
    // Works on a copy of the last accepted settings, so values_ stays unchanged; the four fields
    // below are overwritten even where they were typed by hand.
    StakeSettings s = values_;
    route_alignment::ApplyDrawingScale(s, ComboBox1->currentText().toInt());
    Edit1->setText(platform::formatShortest(s.gridSpacingX));
    Edit2->setText(platform::formatShortest(s.gridSpacingY));
    Edit3->setText(platform::formatShortest(s.gridCross));
    Edit4->setText(platform::formatShortest(s.textHeight));
}

void TFormtdtd2b::drawingToggled()
{
    // The four boxes follow CheckBox2 in both directions; setChecked emits no clicked, so
    // interlock does not interfere.
    const bool on = CheckBox2->isChecked();
    for (QCheckBox* b : {CheckBox1, CheckBox4, CheckBox5, CheckBox6})
        b->setChecked(on);
}

void TFormtdtd2b::interlock(QAbstractButton* box)
{
    // While CheckBox2 is off, a click on either radio button is undone by checking the one
    // remembered in edgeByDescription_; while it is on, the new choice is remembered.
    if (box == RadioButton1 || box == RadioButton2) {
        if (!CheckBox2->isChecked())
            (edgeByDescription_ ? RadioButton2 : RadioButton1)->setChecked(true);
        edgeByDescription_ = RadioButton2->isChecked();
        return;
    }
    // Without CheckBox2 a box can be cleared but not ticked.
    if (!CheckBox2->isChecked())
        box->setChecked(false);
}
