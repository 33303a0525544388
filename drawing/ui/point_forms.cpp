/*
 * Runs the three modal forms of the point tools and turns what is typed into the option structures
 * the drawing code takes. Bad input brings an error message and leaves the form open. TForm1
 * stores checked values in its fields and in the shared typed values, from which planOptions()
 * builds its answer. TForm2 checks its boxes on OK and is read again after it closes, while TForm3
 * fills `range` box by box as keys confirm the entries. form1(), form2() and form3() make a form
 * on first use and then reuse it, so boxes can still hold earlier entries.
 */
#include "drawing/ui/point_forms.h"

#include "common/angles.h"
#include "drawing/value_entry.h"
#include "drawing/ui/form_add.h"
#include "platform/core/app_paths.h"
#include "platform/core/dialogs.h"
#include "platform/core/numtext.h"

#include "ui_form_dat_text.h"
#include "ui_form_dat_thongso_bd.h"
#include "ui_form_noi_diem.h"

#include <QApplication>
#include <QKeyEvent>

#include <cmath>
#include <exception>

// Each pointer is set by the first form of its class to be constructed and cleared by that form's
// destructor.
TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;
TForm3* Form3 = nullptr;

namespace {

// Refuses infinities and NaN as well as text that does not parse. `*v` is written even on failure,
// so it may be used only after true.
bool readNumber(const QString& text, double* v)
{
    bool ok = false;
    *v = platform::parseDouble(text.trimmed(), &ok);
    return ok && std::isfinite(*v);
}

const QString kNotANumber = QStringLiteral("Giá trị nhập không phải là số: ");

} // namespace

// ---- TForm1 ----

TForm1::TForm1(QWidget* parent) : QDialog(parent), ui_(new Ui::TForm1)
{
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    GroupBox1 = ui_->GroupBox1, GroupBox2 = ui_->GroupBox2;
    Edit1 = ui_->Edit1, Edit2 = ui_->Edit2, Edit8 = ui_->Edit8, Edit9 = ui_->Edit9, Edit10 = ui_->Edit10;
    ComboBox2 = ui_->ComboBox2, ComboBox3 = ui_->ComboBox3, CBox7 = ui_->CBox7;
    sCheckBox1 = ui_->sCheckBox1, sCheckBox2 = ui_->sCheckBox2, CBoxH0 = ui_->CBoxH0;
    CheckBox1 = ui_->CheckBox1, CheckBox2 = ui_->CheckBox2;
    sButton1 = ui_->sButton1, sButton2 = ui_->sButton2;
    // Puts the combo box beneath its sibling widgets; Shows() raises Edit9, so that one is seen
    // where they overlap.
    ComboBox3->lower();
    connect(sButton1, &QPushButton::clicked, this, [this] {
        if (ReadValues())
            accept();
    });
    connect(sButton2, &QPushButton::clicked, this, &QDialog::reject);
    // clicked fires for the user's own action and not for setChecked(), so a change made in code
    // is not passed on. FormAdd is null until that form exists.
    connect(CBoxH0, &QCheckBox::clicked, this, [](bool on) {
        if (FormAdd)
            FormAdd->CBoxH0->setChecked(on);
    });
    if (!Form1)
        Form1 = this;
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

// All or nothing: the three boxes are read into locals and stored only when each is good, so a bad
// entry leaves the earlier values in force. The first bad box is the one named in the message.
bool TForm1::ReadValues()
{
    double size = 0, height = 0, angle = 0;
    QString bad;
    if (!readNumber(Edit1->text(), &size))
        bad = Edit1->text();
    else if (!readNumber(Edit10->text(), &height))
        bad = Edit10->text();
    else {
        try {
            // The angle conversion reports bad text by throwing; catching it here gives that box
            // the same message as the other two.
            angle = DotDmsTextToRad(Edit2->text().trimmed());
        } catch (const std::exception&) {
            bad = Edit2->text();
        }
    }
    // Null means that no box failed. isEmpty() would also let a failed box pass when its text is
    // an empty string.
    if (!bad.isNull()) {
        platform::showError(windowTitle(), kNotANumber + bad.trimmed());
        return false;
    }
    ConvTextSize = size;
    drawing::typedValues().TypedRotationAngle = angle;
    drawing::typedValues().TypedHeightDifference = height;
    ConvDecimals = CBox7->currentIndex();
    return true;
}

// Can be called repeatedly, since a name already in the box is not added twice. Passing any layers
// also moves the choice back to the first entry; an empty list leaves it alone.
void TForm1::AddTextLayers(const QStringList& textLayers)
{
    const QString all = QStringLiteral("All Layer");
    if (ComboBox2->findText(all) < 0)
        ComboBox2->insertItem(0, all);
    for (const QString& l : textLayers)
        if (ComboBox2->findText(l) < 0)
            ComboBox2->addItem(l);
    if (!textLayers.isEmpty())
        ComboBox2->setCurrentIndex(0);
}

bool TForm1::Shows(const QString& layer, const QString& blockFile, bool settings, bool layers,
                   const QStringList& textLayers)
{
    // Null and empty differ here: a null string keeps what the box holds, an empty one clears it.
    // The same goes for the block file.
    if (!layer.isNull())
        Edit8->setText(layer);
    if (!blockFile.isNull())
        Edit9->setText(blockFile);
    Edit9->raise();
    GroupBox1->setEnabled(settings);
    GroupBox2->setEnabled(layers);
    // Loads the fields from the boxes before the form opens. The result can be ignored because OK
    // reads and checks them again.
    ReadValues();
    AddTextLayers(textLayers);
    return exec() == QDialog::Accepted;
}

// Mixes two sources: layer, block file and the zero-height choice are read from the widgets now,
// while scale, rotation and decimals come from the last ReadValues() that succeeded. The rotation
// lies in the shared typed values, so other code that writes them changes it here too.
drawing::PlanPointOptions TForm1::planOptions() const
{
    drawing::PlanPointOptions o;
    o.layer = Edit8->text().trimmed();
    o.blockFile = Edit9->text().trimmed();
    o.supportFolder = platform::programPath(QStringLiteral("Support"));
    o.scale = ConvTextSize;
    o.rotation = drawing::typedValues().TypedRotationAngle;
    o.decimals = ConvDecimals;
    o.blankZeroHeight = CBoxH0->isChecked();
    return o;
}

TForm1& form1()
{
    if (!Form1)
        new TForm1(QApplication::activeWindow());
    return *Form1;
}

// ---- TForm2 ----

TForm2::TForm2(QWidget* parent) : QDialog(parent), ui_(new Ui::TForm2)
{
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Edit1 = ui_->Edit1, Edit2 = ui_->Edit2, Edit3 = ui_->Edit3, Edit8 = ui_->Edit8, EditTLNutdiem = ui_->EditTLNutdiem;
    sRadioGroup1_[0] = ui_->sRadioGroup1_0, sRadioGroup1_[1] = ui_->sRadioGroup1_1;
    CBox7 = ui_->CBox7, ComboBoxTPK = ui_->ComboBoxTPK, Label9 = ui_->Label9;
    CheckBoxChenDiem = ui_->CheckBoxChenDiem, sCheckBox1 = ui_->sCheckBox1, sCheckBox2 = ui_->sCheckBox2;
    sButton1 = ui_->sButton1;
    // The decimals choice applies to vertex texts only; Shows() brings it out for them and hides
    // it again.
    Label9->hide();
    CBox7->hide();
    // Choosing a text source overwrites the layer box with the layer that goes with it, for
    // example entry 1 sets "Mota". activated fires only for the user's choice, so setting the
    // index in code keeps the layer.
    connect(ComboBoxTPK, &QComboBox::activated, this, [this](int i) {
        const char* layers[] = {"Docao", "Mota", "Thutu"};
        if (i >= 0 && i < 3)
            Edit8->setText(QString::fromLatin1(layers[i]));
    });
    connect(CheckBoxChenDiem, &QCheckBox::clicked, this, [this](bool on) {
        CheckBoxChenDiem->setText(on ? QStringLiteral("Chèn dấu nút điểm, với tỷ lệ:") : QStringLiteral("Chèn dấu nút điểm"));
        EditTLNutdiem->setVisible(on);
    });
    // `p` and `v` serve only the check and are dropped; the values are read again after the form
    // has closed.
    connect(sButton1, &QPushButton::clicked, this, [this] {
        QString why;
        drawing::PointTextOptions p;
        drawing::VertexTextOptions v;
        if (vertexTexts_ ? readVertexTexts(&v, &why) : readPointTexts(&p, &why))
            accept();
        else
            platform::showError(windowTitle(), why);
    });
    if (!Form2)
        Form2 = this;
}

TForm2::~TForm2()
{
    if (Form2 == this)
        Form2 = nullptr;
}

bool TForm2::gocxoay(const QString& text, double* radians) { return drawing::packedDmsTextToRadians(text.trimmed(), radians); }

// Stops at the first bad box and sets `*why`; `*out` is written only when all checks pass. Height
// and width factor must be above zero, so 0 is refused too.
bool TForm2::readPointTexts(drawing::PointTextOptions* out, QString* why) const
{
    drawing::PointTextOptions o;
    if (!readNumber(Edit1->text(), &o.height) || !(o.height > 0)) {
        *why = QStringLiteral("Chiều cao chữ phải lớn hơn 0");
        return false;
    }
    if (!gocxoay(Edit2->text(), &o.rotation)) {
        *why = kNotANumber + Edit2->text();
        return false;
    }
    if (!readNumber(Edit3->text(), &o.widthFactor) || !(o.widthFactor > 0)) {
        *why = QStringLiteral("Độ rộng chữ phải lớn hơn 0");
        return false;
    }
    // A blank layer box falls back to "Docao".
    o.layer = Edit8->text().trimmed().isEmpty() ? QStringLiteral("Docao") : Edit8->text().trimmed();
    o.align = sRadioGroup1_[1]->isChecked() ? 1 : 0;
    o.source = ComboBoxTPK->currentIndex();
    o.marker = CheckBoxChenDiem->isChecked();
    o.markerScale = EditTLNutdiem->text();
    o.eraseBlocks = sCheckBox1->isChecked();
    o.supportFolder = platform::programPath(QStringLiteral("Support"));
    *out = o;
    return true;
}

// Runs the same checks through readPointTexts(), so both kinds of text accept the same input, and
// then adds the decimals.
bool TForm2::readVertexTexts(drawing::VertexTextOptions* out, QString* why) const
{
    drawing::PointTextOptions p;
    if (!readPointTexts(&p, why))
        return false;
    drawing::VertexTextOptions o;
    o.layer = p.layer;
    o.supportFolder = p.supportFolder;
    o.height = p.height;
    o.widthFactor = p.widthFactor;
    o.rotation = p.rotation;
    o.align = p.align;
    // The position in the list is itself the value, so reordering the entries would change the
    // result.
    o.decimals = CBox7->currentIndex();
    // The same check box has the opposite sense here: ticked keeps the sources, while for point
    // texts it erases the blocks. Shows() changes its label to match.
    o.keepSources = sCheckBox1->isChecked();
    o.marker = p.marker;
    o.markerScale = p.markerScale;
    *out = o;
    return true;
}

bool TForm2::Shows(bool vertexTexts)
{
    // Set before exec() because the OK handler picks its check by this flag while the form is
    // open.
    vertexTexts_ = vertexTexts;
    Label9->setVisible(vertexTexts);
    CBox7->setVisible(vertexTexts);
    if (vertexTexts)
        sCheckBox1->setText(QStringLiteral("Giữ nguyên các đối tượng"));
    const bool ok = exec() == QDialog::Accepted;
    // The form is reused, so the point text look is restored however it was closed. Hiding CBox7
    // does not change its index, which can still be read afterwards.
    sCheckBox1->setText(QStringLiteral("Xóa điểm sau khi đổi"));
    Label9->hide();
    CBox7->hide();
    vertexTexts_ = false;
    return ok;
}

TForm2& form2()
{
    if (!Form2)
        new TForm2(QApplication::activeWindow());
    return *Form2;
}

// ---- TForm3 ----

TForm3::TForm3(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui_(new Ui::TForm3)
{
    ui_->setupUi(this);
    setFixedSize(362, 31);
    Edit1 = ui_->Edit1, Edit2 = ui_->Edit2, Edit3 = ui_->Edit3;
    // The filter sees a key before the box does, which lets Space confirm an entry like Enter
    // instead of being typed.
    for (QLineEdit* e : {Edit1, Edit2, Edit3})
        e->installEventFilter(this);
    if (!Form3)
        Form3 = this;
}

TForm3::~TForm3()
{
    if (Form3 == this)
        Form3 = nullptr;
}

// Compares the value with its truncated self, so "12.0" passes as 12 and "12.5" is refused. The
// range is checked before the cast, because converting a double that does not fit an int is
// undefined. A refused entry empties the box and leaves `*into` as it was.
bool TForm3::wholeNumber(QLineEdit* box, int* into)
{
    bool ok = false;
    const double v = platform::parseDouble(box->text().trimmed(), &ok);
    if (!ok || !std::isfinite(v) || v != std::trunc(v) || std::fabs(v) > 2147483647.0) {
        platform::Dialogs::current().ask(QStringLiteral("Nối điểm"), QStringLiteral("Nhập không đúng số nguyên"),
                                         platform::DialogButtons::Ok, platform::DialogIcon::Error);
        box->clear();
        return false;
    }
    *into = int(v);
    return true;
}

// Leads from Edit1 to Edit2, and on to Edit3 only when joining by description; otherwise the
// second number closes the form. A refused number keeps the focus where it is. Returning true
// swallows the key.
bool TForm3::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || (watched != Edit1 && watched != Edit2 && watched != Edit3))
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
        // Set before close(), which reaches done() through reject(); done() then leaves the
        // numbers alone.
        range.JoinCancelled = true;
        close();
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
        return QDialog::eventFilter(watched, event);
    if (watched == Edit1) {
        if (wholeNumber(Edit1, &range.JoinFromNumber)) {
            range.JoinCancelled = false;
            Edit2->setFocus();
        }
    } else if (watched == Edit2) {
        if (wholeNumber(Edit2, &range.JoinToNumber)) {
            range.JoinCancelled = false;
            if (range.JoinByDescription)
                Edit3->setFocus();
            else
                accept();
        }
    } else {
        range.JoinDescription = Edit3->text().trimmed().toUpper();
        range.JoinCancelled = false;
        if (!range.JoinDescription.isEmpty())
            range.JoinByDescription = true;
        accept();
    }
    return true;
}

void TForm3::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The position grows with the display scale: at 1.5 the form moves to (900, 750).
    move(int(std::lround(600 * scale_)), int(std::lround(500 * scale_)));
    if (!range.JoinByDescription)
        Edit3->clear();
    Edit1->setFocus();
}

// Both accept() and reject() end here. A number still 0 is taken from its box, which picks up text
// typed but not confirmed with a key. Unlike wholeNumber() this truncates without a message: "7.9"
// gives 7 and unreadable text gives 0.
void TForm3::done(int result)
{
    if (!range.JoinCancelled) {
        const auto fallback = [](QLineEdit* e) {
            bool ok = false;
            const double v = platform::parseDouble(e->text().trimmed(), &ok);
            return ok && std::isfinite(v) && std::fabs(v) < 2147483647.0 ? int(std::trunc(v)) : 0;
        };
        if (range.JoinFromNumber == 0)
            range.JoinFromNumber = fallback(Edit1);
        if (range.JoinToNumber == 0)
            range.JoinToNumber = fallback(Edit2);
    }
    QDialog::done(result);
}

std::optional<drawing::JoinOptions> TForm3::Ask(bool byDescription, double screenScaleFactor)
{
    // A scale of zero or below is replaced by 1, so the form is not moved to a corner or off the
    // screen.
    scale_ = screenScaleFactor > 0 ? screenScaleFactor : 1;
    if (byDescription)
        range.JoinByDescription = true;
    range.JoinCancelled = true; // closed by anything but an entry
    exec();
    if (range.JoinFromNumber <= 0 || range.JoinToNumber <= 0)
        return std::nullopt;
    drawing::JoinOptions o;
    o.first = range.JoinFromNumber;
    o.last = range.JoinToNumber;
    o.description = range.JoinDescription;
    // Needs both the caller's request and a description that is not empty; otherwise the join goes
    // by number alone.
    o.byDescription = byDescription && !range.JoinDescription.isEmpty();
    return o;
}

TForm3& form3()
{
    if (!Form3)
        new TForm3(QApplication::activeWindow());
    return *Form3;
}
