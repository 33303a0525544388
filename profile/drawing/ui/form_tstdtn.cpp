/*
 * Carries the drawing settings from the dialog to the shared TSTDTN() and drawingValues(). Two
 * paths lead there: syncControls copies boxes and choices at every change, while copySettings
 * takes the number fields at creation and on OK. Cancel therefore does not undo a ticked box. The
 * click handlers keep dependent controls in step, such as header blocks, band widths, captions and
 * enabled fields. The constructor connects the signals first and runs FormCreate last, so the
 * defaults are in force once the form exists.
 */
#include "profile/drawing/ui/form_tstdtn.h"

#include "ui_tstdtn.h"

#include "profile/drawing/drawing_settings.h"
#include "profile/drawing/profile_drawing.h"
#include "profile/drawing/profile_sheet.h"

#include "platform/core/dialogs.h"

#include <QEvent>
#include <QFile>
#include <QPointer>

namespace profile_drawing_ui {

using namespace profile_drawing;

namespace {

const QString kLaterText = QStringLiteral("Phần này của bản vẽ chưa có trong phiên bản này.");

} // namespace

// The handlers hang on clicked, activated and textEdited, which setChecked, setCurrentText and
// setText do not raise. Code can thus change a control without starting its handler, while toggled
// and textChanged still bring every change to syncControls.
TTSTDTN::TTSTDTN(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TTSTDTN>())
{
    Ui::TTSTDTN& u = *ui_;
    u.setupUi(this);
    // What later parts of the drawing serve waits for them, and says so.
    for (QWidget* w : std::initializer_list<QWidget*>{u.CheckBox2, u.CheckBox11}) {
        w->setEnabled(false);
        w->setToolTip(kLaterText);
    }
    u.sCheckBox2->setEnabled(u.CheckBox5->isChecked());
    connect(u.OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(u.Cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QRadioButton* r : {u.RadioGroup1Item0, u.RadioGroup1Item1, u.RadioGroup1Item2})
        connect(r, &QRadioButton::clicked, this, [this] { RadioGroup1Click(); });
    connect(u.Edit1, &QLineEdit::textEdited, this, [this] { Edit1Change(); });
    connect(u.CheckBox13, &QCheckBox::clicked, this, [this] { CheckBox13Click(); });
    connect(u.CheckBoxCLCD, &QCheckBox::clicked, this, [this] { CheckBoxCLCDClick(); });
    connect(u.ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(); });
    connect(u.CheckBox12, &QCheckBox::clicked, this, [this] { CheckBox12Click(); });
    connect(u.CheckBox15, &QCheckBox::clicked, this, [this] { CheckBox15Click(); });
    connect(u.CheckBox3, &QCheckBox::clicked, this, [this] { CheckBox3Click(); });
    connect(u.CBoxTimPC, &QCheckBox::clicked, this, [this] { CBoxTimPCClick(); });
    connect(u.CBoxChenTimPC, &QCheckBox::clicked, this, [this] { CBoxTimPCClick(); });
    connect(u.CBoxMssCD, &QCheckBox::clicked, this, [this] { CBoxMssCDClick(); });
    connect(u.CBoxMssCDTN, &QCheckBox::clicked, this, [this] { CBoxMssCDTNClick(); });
    connect(u.CheckBox4, &QCheckBox::clicked, this, [this] { CheckBox4Click(); });
    connect(u.CheckBox5, &QCheckBox::clicked, this, [this] { CheckBox5Click(); });
    // The dependent box shares this handler, so clicking it also makes sure that the summary file
    // exists.
    connect(u.sCheckBox2, &QCheckBox::clicked, this, [this] { CheckBox5Click(); });
    u.sEdit2->installEventFilter(this);
    u.sEdit3->installEventFilter(this);
    // The boxes the drawing reads as they stand.
    for (QCheckBox* b : findChildren<QCheckBox*>())
        connect(b, &QCheckBox::toggled, this, [this] { syncControls(); });
    connect(u.ComboBox1, &QComboBox::currentTextChanged, this, [this] { syncControls(); });
    connect(u.ComboBox2, &QComboBox::currentTextChanged, this, [this] { syncControls(); });
    connect(u.Edit7, &QLineEdit::textChanged, this, [this] { syncControls(); });
    connect(u.KCGN, &QSpinBox::valueChanged, this, [this] { syncControls(); });
    FormCreate();
}

TTSTDTN::~TTSTDTN() = default;

// Gives 0, 1 or 2; the last also stands for no button being checked.
int TTSTDTN::languageItem() const
{
    return ui_->RadioGroup1Item0->isChecked() ? 0 : ui_->RadioGroup1Item1->isChecked() ? 1 : 2;
}

void TTSTDTN::FormCreate()
{
    move(100, 95);
    // The boxes the page writes stand as the drawing has them.
    ui_->CBoxMssCD->setChecked(TSTDTN().CBoxMssCD);
    ui_->CBoxMssCDTN->setChecked(TSTDTN().CBoxMssCDTN);
    ui_->CheckBox4->setChecked(TSTDTN().CheckBox4);
    // The handlers are called by hand because setChecked does not raise clicked, and the enabled
    // fields and captions would otherwise not match the boxes.
    CBoxMssCDClick();
    CBoxMssCDTNClick();
    CBoxTimPCClick();
    CheckBox3Click();
    // Puts the form's initial numbers in force without waiting for OK.
    copySettings();
    RadioGroup1Click();
    syncControls();
}

void TTSTDTN::FormShow()
{
    Ui::TTSTDTN& u = *ui_;
    // The page may have changed the boxes it shares with the form.
    u.CBoxMssCD->setChecked(TSTDTN().CBoxMssCD);
    u.CBoxMssCDTN->setChecked(TSTDTN().CBoxMssCDTN);
    u.CheckBox4->setChecked(TSTDTN().CheckBox4);
    CBoxMssCDClick();
    CBoxMssCDTNClick();
    CheckBox3Click();
}

void TTSTDTN::showEvent(QShowEvent* e)
{
    FormShow();
    QDialog::showEvent(e);
}

// Only watches the two length fields losing focus. The event is passed on, since the field must
// still handle it.
bool TTSTDTN::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut) {
        if (o == ui_->sEdit2)
            sEdit2Exit();
        else if (o == ui_->sEdit3)
            sEdit3Exit();
    }
    return QDialog::eventFilter(o, e);
}

// Reads the fields into the drawing values. It does not check them, so OKClick makes its test
// before calling it.
void TTSTDTN::copySettings()
{
    Ui::TTSTDTN& u = *ui_;
    DrawingValues& v = drawingValues();
    v.DrawingDecimals = int(numberOr(u.Edit5->text(), v.DrawingDecimals));
    v.SectionCurveRadius = numberOr(u.Edit6->text(), v.SectionCurveRadius);
    const int item = languageItem();
    // The drawing counts languages the other way round from the buttons: item 0 is 2, item 1 is 1
    // and item 2 is 0. RadioGroup1Click repeats this and the next line, so the two must be changed
    // together.
    v.DrawingLanguage = item == 0 ? 2 : item == 1 ? 1 : 0;
    v.ProfileSheetUsableLength = ProfilePaperLength - (item == 0 ? 80 : 56);
    v.WriteCurveElementFile = u.CheckBox10->isChecked() ? 1 : 0;
    // Each row ties a field to its value; a further plain number only needs a row here. The two
    // datum fields are read even while they are disabled.
    const std::pair<QLineEdit*, double*> numbers[] = {
        {u.Edit1, &v.ProfileGroundBandWidth}, {u.Edit2, &v.ProfileDistanceBandWidth},
        {u.Edit3, &v.ProfileCumulativeBandWidth}, {u.Edit4, &v.ProfileStakeNameBandWidth},
        {u.Edit8, &v.ProfileChainageBandWidth}, {u.Edit9, &v.ProfileCurveBandWidth},
        {u.Edit10, &v.ProfileStakeNameTextSize}, {u.Edit12, &v.ProfileDatumTextSize}, {u.Edit13, &v.ProfileTextSize},
        {u.Edit14, &v.ProfileHeaderLength}, {u.Edit15, &v.SectionGroundBandWidth},
        {u.Edit16, &v.SectionDistanceBandWidth}, {u.Edit17, &v.SectionHeaderLength},
        {u.Edit18, &v.SectionStakeNameTextSize}, {u.Edit20, &v.SectionTextSize},
        {u.Edit19, &v.CulvertProfileSpacing}, {u.EMssCD, &v.FixedProfileDatum}, {u.EMssCDTN, &v.FixedSectionDatum}};
    // A field that does not read as a number keeps the value in force.
    for (const auto& [edit, value] : numbers)
        *value = numberOr(edit->text(), *value);
    v.CulvertHorizontalScale = numberOr(u.tln->currentText(), v.CulvertHorizontalScale);
    v.CulvertVerticalScale = numberOr(u.tld->currentText(), v.CulvertVerticalScale);
    // These two fields are given a unit on leaving them, so they go through GetLengthValue. It is
    // passed a fixed 0.1 and 7.625, not the value in force.
    v.OldRoadThickness = GetLengthValue(u.sEdit2->text(), 0.1);
    v.DivergentCentreOffset = GetLengthValue(u.sEdit3->text(), 7.625);
    TSTDTN().Edit5 = u.Edit5->text().trimmed();
    TSTDTN().Edit6 = v.SectionCurveRadius;
    // The offset and the number of decimals are also held in these separate variables, which must
    // stay equal to the values above.
    TimPKOffset = v.DivergentCentreOffset;
    SoThapPhanTDTN = v.DrawingDecimals;
}

// A refusal comes before copySettings, so none of the number fields has taken effect by then.
bool TTSTDTN::OKClick()
{
    Ui::TTSTDTN& u = *ui_;
    // The distance grid needs a positive spacing.
    if (u.CheckBox12->isChecked() && !(numberOr(u.Edit7->text(), -1) > 0)) {
        platform::showMessage(windowTitle(), QStringLiteral("Khoảng cách lưới phải là một số dương (m)."),
                              platform::DialogIcon::Warning);
        u.Edit7->setFocus();
        return false;
    }
    copySettings();
    syncControls();
    accept();
    return true;
}

// Takes effect at once, without waiting for OK: the language, the usable sheet length and the
// profile header block, which depends on both the language and the width in Edit1.
void TTSTDTN::RadioGroup1Click()
{
    const int item = languageItem();
    DrawingValues& v = drawingValues();
    v.DrawingLanguage = item == 0 ? 2 : item == 1 ? 1 : 0;
    // Item 0 gives up 80 of the paper length, the other two 56.
    v.ProfileSheetUsableLength = ProfilePaperLength - (item == 0 ? 80 : 56);
    ui_->ComboBox1->setCurrentText(profileHeaderBlock(item, ui_->Edit1->text()));
    syncControls();
}

// click() flips a box, so it is only used when the state differs. Unlike setChecked it raises
// clicked, and with it the box's handler.
void TTSTDTN::clickTo(QAbstractButton* b, bool on)
{
    if (b->isChecked() != on)
        b->click();
}

// A known width in Edit1 brings in a whole set of matching fields; any other width changes
// nothing.
void TTSTDTN::Edit1Change()
{
    Ui::TTSTDTN& u = *ui_;
    const auto preset = presetFor(u.Edit1->text());
    if (!preset)
        return;
    // Fields are looked up by object name, and a name without a line edit is passed over. Renaming
    // a field in the form would therefore silently drop it from the presets.
    for (const auto& [name, text] : preset->fields)
        if (auto* e = findChild<QLineEdit*>(name))
            e->setText(text);
    u.ComboBox1->setCurrentText(profileHeaderBlock(languageItem(), u.Edit1->text()));
    // Set from code, this does not run ComboBox2Change, so the band widths just taken from the
    // preset are not overwritten.
    u.ComboBox2->setCurrentText(sectionHeaderBlock(languageItem(), preset->a1, u.CheckBoxCLCD->isChecked()));
    if (preset->a1) {
        // As a user's clicks would: the section header, English, the distance grid.
        const bool enabled = u.CheckBox13->isEnabled();
        // Qt ignores click() on a disabled button, so the box is enabled for the moment of the
        // click and then put back as it was.
        u.CheckBox13->setEnabled(true);
        clickTo(u.CheckBox13, true);
        u.CheckBox13->setEnabled(enabled);
        if (!u.RadioGroup1Item1->isChecked())
            u.RadioGroup1Item1->click();
        // The handler of this box also clears CheckBox15.
        clickTo(u.CheckBox12, true);
    }
    syncControls();
}

// Ticking the box picks the section header that goes with the profile width: 15 takes the larger
// variant and 12 the smaller. Other widths, and unticking, leave the choice alone.
void TTSTDTN::CheckBox13Click()
{
    Ui::TTSTDTN& u = *ui_;
    if (!u.CheckBox13->isChecked())
        return;
    const QString size = u.Edit1->text().trimmed();
    if (size == QLatin1String("12") || size == QLatin1String("15"))
        u.ComboBox2->setCurrentText(sectionHeaderBlock(languageItem(), size == QLatin1String("15"), u.CheckBoxCLCD->isChecked()));
}

// Here the variant follows the section's distance band, 10 or 15, the same two widths that
// ComboBox2Change writes.
void TTSTDTN::CheckBoxCLCDClick()
{
    Ui::TTSTDTN& u = *ui_;
    const QString size = u.Edit16->text().trimmed();
    if (size == QLatin1String("10") || size == QLatin1String("15"))
        u.ComboBox2->setCurrentText(sectionHeaderBlock(languageItem(), size == QLatin1String("15"), u.CheckBoxCLCD->isChecked()));
}

void TTSTDTN::ComboBox2Change()
{
    // The first two entries of the list are the small headers, so the order of the items in the
    // form matters. Having no selection counts as large.
    const bool small = ui_->ComboBox2->currentIndex() >= 0 && ui_->ComboBox2->currentIndex() < 2;
    ui_->Edit15->setText(small ? QStringLiteral("14") : QStringLiteral("15"));
    ui_->Edit16->setText(small ? QStringLiteral("10") : QStringLiteral("15"));
}

// This box and CheckBox15 exclude each other, though both may be off. Since setChecked raises no
// clicked, the two handlers do not call each other in turn.
void TTSTDTN::CheckBox12Click()
{
    if (ui_->CheckBox12->isChecked())
        ui_->CheckBox15->setChecked(false);
}

void TTSTDTN::CheckBox15Click()
{
    if (ui_->CheckBox15->isChecked())
        ui_->CheckBox12->setChecked(false);
}

void TTSTDTN::CheckBox3Click()
{
    const bool on = ui_->CheckBox3->isChecked();
    ui_->CheckBox3->setText(on ? QStringLiteral("Thể hiện đường cũ trên trắc ngang, dày:")
                               : QStringLiteral("Thể hiện đường cũ trên trắc ngang"));
    ui_->sEdit2->setVisible(on);
}

// Hiding the second box does not untick it, and syncControls still copies its state. The section
// geometry therefore tests both boxes before placing the point.
void TTSTDTN::CBoxTimPCClick()
{
    const bool on = ui_->CBoxTimPC->isChecked();
    ui_->CBoxTimPC->setText(on ? QStringLiteral("Thêm điểm tim phân kỳ cách tim:") : QStringLiteral("Thêm điểm tim phân kỳ"));
    ui_->sEdit3->setVisible(on);
    ui_->CBoxChenTimPC->setVisible(on);
}

void TTSTDTN::CBoxMssCDClick()
{
    ui_->EMssCD->setEnabled(ui_->CBoxMssCD->isChecked());
}

// Beyond the tick, the box itself must be enabled before its datum can be typed.
void TTSTDTN::CBoxMssCDTNClick()
{
    ui_->EMssCDTN->setEnabled(ui_->CBoxMssCDTN->isChecked() && ui_->CBoxMssCDTN->isEnabled());
}

void TTSTDTN::CheckBox4Click()
{
    // Stored before the callback runs, so a page that reads the settings from within it finds the
    // new state.
    TSTDTN().CheckBox4 = ui_->CheckBox4->isChecked();
    if (onCheckBox4)
        onCheckBox4(ui_->CheckBox4->isChecked());
}

void TTSTDTN::CheckBox5Click()
{
    ui_->sCheckBox2->setEnabled(ui_->CheckBox5->isChecked() && ui_->CheckBox5->isEnabled());
    // The summary starts with its header line as soon as it is asked for.
    if (ui_->CheckBox5->isChecked() && !EnsureLengthSummaryFile())
        platform::showMessage(windowTitle(), QStringLiteral("Không ghi được tệp tin: ") + lengthSummaryPath(),
                              platform::DialogIcon::Warning);
}

// Runs each time the field loses focus, so it also meets text that already carries the unit.
void TTSTDTN::sEdit2Exit()
{
    ui_->sEdit2->setText(AppendMetreUnit(ui_->sEdit2->text()));
}

void TTSTDTN::sEdit3Exit()
{
    ui_->sEdit3->setText(AppendMetreUnit(ui_->sEdit3->text()));
}

// Copies in one direction, from the controls to the settings, and always the whole set, so a
// caller need not know which control changed.
void TTSTDTN::syncControls()
{
    Ui::TTSTDTN& u = *ui_;
    DrawingSettings& s = TSTDTN();
    s.CBoxTimPC = u.CBoxTimPC->isChecked();
    s.CBoxChenTimPC = u.CBoxChenTimPC->isChecked();
    s.CheckBox5 = u.CheckBox5->isChecked();
    s.sCheckBox2 = u.sCheckBox2->isChecked();
    s.CheckBox2 = u.CheckBox2->isChecked();
    s.CheckBox1 = u.CheckBox1->isChecked();
    s.CheckBox3 = u.CheckBox3->isChecked();
    s.CheckBox10 = u.CheckBox10->isChecked();
    // This is the button index, not the reversed number kept in DrawingLanguage.
    s.RadioGroup1 = languageItem();
    s.sCheckBox3 = u.sCheckBox3->isChecked();
    s.CheckBox6 = u.CheckBox6->isChecked();
    s.CheckBox15 = u.CheckBox15->isChecked();
    s.CheckBox12 = u.CheckBox12->isChecked();
    // Kept as typed; OKClick is where the text has to be a positive number.
    s.Edit7 = u.Edit7->text();
    s.CheckBox11 = u.CheckBox11->isChecked();
    s.CheckBox14 = u.CheckBox14->isChecked();
    s.CheckBox16 = u.CheckBox16->isChecked();
    s.KCGN = u.KCGN->value();
    s.ComboBox1 = u.ComboBox1->currentText();
    s.CheckBox13 = u.CheckBox13->isChecked();
    s.ComboBox2 = u.ComboBox2->currentText();
    s.CheckBoxCLCD = u.CheckBoxCLCD->isChecked();
    s.CheckBox17 = u.CheckBox17->isChecked();
    s.CheckBoxTDCTN = u.CheckBoxTDCTN->isChecked();
    s.CheckBox20 = u.CheckBox20->isChecked();
    s.sCheckBox1 = u.sCheckBox1->isChecked();
    s.CBoxMssCD = u.CBoxMssCD->isChecked();
    s.CBoxMssCDTN = u.CBoxMssCDTN->isChecked();
    s.CheckBox4 = u.CheckBox4->isChecked();
}

// The parent counts only when the form is made; later calls return the same form whatever they
// pass.
TTSTDTN* TSTDTNForm(QWidget* parent)
{
    static QPointer<TTSTDTN> form;
    if (!form)
        form = new TTSTDTN(parent);
    return form;
}

// The form is wanted here for what its constructor does, so the returned pointer is not used.
void CreateTSTDTN(QWidget* mainWindow)
{
    TSTDTNForm(mainWindow);
}

void ShowTSTDTN(QWidget* parent)
{
    // Modal: the call returns once the dialog is accepted or rejected. Its result is not needed,
    // because OKClick has already stored the numbers.
    TSTDTNForm(parent)->exec();
}

} // namespace profile_drawing_ui
