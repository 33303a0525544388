/*
 * Edits the two thinning limits and the length-only choice, keeping the route dialog in step.
 * Typed or normalised text is copied to formThietLapTuyen() at once, and closing makes that dialog
 * apply its settings.
 */
#include "form_option_rai_tn.h"

#include "form_thiet_lap_tuyen.h"

#include "route/setup/setup_settings.h"

#include "ui_form_option_rai_tn.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFOpitonRaiTN* FOpitonRaiTN = nullptr;

TFOpitonRaiTN& fOpitonRaiTN()
{
    if (!FOpitonRaiTN)
        FOpitonRaiTN = new TFOpitonRaiTN();
    return *FOpitonRaiTN;
}

TFOpitonRaiTN::TFOpitonRaiTN(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TFOpitonRaiTN>())
{
    setObjectName(QStringLiteral("FOpitonRaiTN"));
    setWindowTitle(QStringLiteral("Đặt tỉa bớt điểm trắc ngang"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* body = new QWidget(this);
    ui_->setupUi(body);
    layout->addWidget(body);
    EditKCTia = ui_->EditKCTia, EditCCTia = ui_->EditCCTia, CBoxDK = ui_->CBoxDK, OK = ui_->OK;
    connect(CBoxDK, &QCheckBox::clicked, this, [this](bool on) { EditCCTia->setEnabled(!on); });
    // textEdited fires for typing but not for setText, so the two dialogs can copy into each other
    // without an endless loop.
    connect(EditKCTia, &QLineEdit::textEdited, this, [](const QString& t) { formThietLapTuyen().setThinningTexts(&t, nullptr); });
    connect(EditCCTia, &QLineEdit::textEdited, this, [](const QString& t) { formThietLapTuyen().setThinningTexts(nullptr, &t); });
    EditKCTia->installEventFilter(this);
    EditCCTia->installEventFilter(this);
    connect(OK, &QPushButton::clicked, this, [this] { accept(); });
}

TFOpitonRaiTN::~TFOpitonRaiTN()
{
    if (FOpitonRaiTN == this)
        FOpitonRaiTN = nullptr;
}

bool TFOpitonRaiTN::lengthOnly() const { return CBoxDK->isChecked(); }

void TFOpitonRaiTN::done(int r)
{
    // Accepting and rejecting both pass through done(), so the texts take effect however the
    // dialog is closed.
    formThietLapTuyen().SetInFValue();
    QDialog::done(r);
}

bool TFOpitonRaiTN::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut)
        if (auto* box = qobject_cast<QLineEdit*>(o)) {
            const QString t = route_setup::GetStrFValue(box->text());
            if (t != box->text()) {
                box->setText(t);
                // setText does not emit textEdited, so the normalised text is copied by hand; the
                // nullptr leaves the other limit as it is.
                formThietLapTuyen().setThinningTexts(box == EditKCTia ? &t : nullptr, box == EditCCTia ? &t : nullptr);
            }
        }
    return QDialog::eventFilter(o, e);
}
