/*
 * Edits the page's shared column layout through six selectors and a heights choice. The model
 * holds the state: showColumns fills the widgets from it and readColumns writes the selectors back
 * when OK is pressed. The owner hears of the outcome through the `accepted` and `modeChanged`
 * callbacks, either of which may be unset.
 */
#include "coordinates/ui/form_kbsld_mia.h"

#include "platform/core/dialogs.h"

#include "ui_form_kbsld_mia.h"

#include <QComboBox>
#include <QRadioButton>

TFormKBSLDMia* FormKBSLDMia = nullptr;

TFormKBSLDMia::TFormKBSLDMia(coordinates::ObservationColumns& columns, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), ui_(new Ui::TFormKBSLDMia),
      columns_(columns)
{
    setObjectName(QStringLiteral("FormKBSLDMia"));
    setWindowTitle(QStringLiteral("Khai báo định dạng số liệu đo"));
    ui_->setupUi(this);
    CCot[0] = ui_->CCot1, CCot[1] = ui_->CCot2, CCot[2] = ui_->CCot3;
    CCot[3] = ui_->CCot4, CCot[4] = ui_->CCot5, CCot[5] = ui_->CCot6;
    RadioGroup22[0] = ui_->RadioGroup22_0, RadioGroup22[1] = ui_->RadioGroup22_1;
    setStyleSheet(QStringLiteral("TFormKBSLDMia { border: 1px solid palette(mid); }"));
    connect(ui_->OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(ui_->Cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    for (int i = 0; i < 2; ++i)
        connect(RadioGroup22[i], &QRadioButton::clicked, this, [this, i] { RadioGroup22Click(i); });
    // Mode 0 is raised to 1 before the first showColumns, so the form opens with the last two
    // columns enabled.
    if (columns_.mode() == 0)
        columns_.setMode(1);
    showColumns();
    // Only the first form takes the global pointer, and the destructor clears it only for that
    // one.
    if (!FormKBSLDMia)
        FormKBSLDMia = this;
}

TFormKBSLDMia::~TFormKBSLDMia()
{
    if (FormKBSLDMia == this)
        FormKBSLDMia = nullptr;
}

void TFormKBSLDMia::showColumns()
{
    for (int k = 0; k < 6; ++k) {
        // A text not in the list selects the last entry.
        const int i = CCot[k]->findText(columns_.text(k).trimmed());
        CCot[k]->setCurrentIndex(i >= 0 ? i : CCot[k]->count() - 1);
    }
    const int mode = columns_.mode();
    if (mode == 0 || mode == 1)
        RadioGroup22[mode]->setChecked(true);
    ui_->GroupCot5->setEnabled(mode != 0);
    ui_->GroupCot6->setEnabled(mode != 0);
}

void TFormKBSLDMia::readColumns()
{
    for (int k = 0; k < 6; ++k)
        columns_.setText(k, CCot[k]->currentText());
}

void TFormKBSLDMia::FormShow(const QPoint& at)
{
    move(at);
    showColumns();
    columns_.recordSaved();
    if (isMinimized())
        showNormal();
    show();
    raise();
}

void TFormKBSLDMia::OKClick()
{
    readColumns();
    const bool ok = columns_.CheckColumnLayout(
        [](const QString& text) { platform::showError(coordinates::columnLayoutCaption(), text); });
    // Runs after a failed check too, so the selectors match the model while the form stays open.
    showColumns();
    if (!ok)
        return;
    coordinates::ColumnRoles roles;
    const QString description = columns_.GetnameItem(roles);
    if (accepted)
        accepted(description);
    close();
}

void TFormKBSLDMia::CancelClick() { close(); }

void TFormKBSLDMia::RadioGroup22Click(int index)
{
    // The mode enters the model at once, unlike the column texts, which wait for OK.
    columns_.setMode(index);
    ui_->GroupCot5->setEnabled(index != 0);
    ui_->GroupCot6->setEnabled(index != 0);
    if (modeChanged)
        modeChanged(index);
}
