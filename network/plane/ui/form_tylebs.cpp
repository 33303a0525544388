/*
 * Holds the drawing options dialog and turns its controls into a DiagramOptions. RunDrawingOptions
 * proposes a scale for the figure, writes it into the scale box, shows the dialog if it is not
 * open yet and parses the texts. takeChoices copies scale and grid spacing from the controls into
 * members, and it must run before those members are read.
 */
#include "network/plane/ui/form_tylebs.h"

#include "ui_tylebs.h"

#include "network/plane/ui/frame_apnet.h"

#include "common/column_rules.h"
#include "platform/core/app_paths.h"
#include "platform/core/dialogs.h"
#include "platform/core/numtext.h"
#include "shell/services/program_values.h"

#include <QCloseEvent>
#include <QDir>

TTylebs* Tylebs = nullptr;
QTime PlaneRunEndTime;
// Replaceable, so RunDrawingOptions can run without a real modal loop.
std::function<void(TTylebs&)> ShowDrawingOptionsModal = [](TTylebs& d) { d.exec(); };

TTylebs::TTylebs(QWidget* parent) : QDialog(parent), ui_(new Ui::TTylebs)
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("Tylebs"));
    RadioGroup6.attach(ui_->RadioGroup6, this);
    ui_->ComboBox1->addItems({QStringLiteral("1/200"), QStringLiteral("1/500"), QStringLiteral("1/1000"),
                              QStringLiteral("1/2000"), QStringLiteral("1/5000"), QStringLiteral("1/10000"),
                              QStringLiteral("1/25000"), QStringLiteral("1/50000"), QStringLiteral("1/100000"),
                              QStringLiteral("1/500000"), QStringLiteral("1/1000000")});
    ui_->ComboBox1->setCurrentIndex(5);
    ui_->ComboBox2->addItems({QStringLiteral("gps1.dwg"), QStringLiteral("gps.dwg")});
    ui_->ComboBox3->addItems({QStringLiteral("bm1.dwg"), QStringLiteral("bm.dwg"), QStringLiteral("dcc2.dwg"),
                              QStringLiteral("dcc2H.dwg")});
    ui_->ComboBox3->setCurrentIndex(1);
    RadioGroup6.SetItemIndex(3);
    RadioGroup6.onClick = [this] { RadioGroup6Click(); };
    // The start index was set before the handler was attached, so the handler is run once by hand
    // to bring the dependent controls into line.
    RadioGroup6Click();
    for (QLabel* l : {ui_->Label4, ui_->Label5, ui_->Label6})
        l->setStyleSheet(QStringLiteral("color: #083874;"));
    connect(ui_->Edit52, &QLineEdit::textEdited, this, [this] { Edit52Change(); });
    connect(ui_->OK, &QPushButton::clicked, this, [this] {
        takeChoices();
        accept();
    });
    move(200, 150);
}

TTylebs::~TTylebs()
{
    if (Tylebs == this)
        Tylebs = nullptr;
}

void TTylebs::ShowTime(const QTime& start, const QTime& end)
{
    // A 24-hour clock; a time not known is left blank, never midnight.
    const auto clock = [](const QTime& t) { return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString(); };
    ui_->Label4->setText(QStringLiteral("Thời gian bắt đầu :") + clock(start));
    ui_->Label5->setText(QStringLiteral("Thời gian kết thúc: ") + clock(end));
    // From 10:00:00 to 10:01:30 is 90 seconds, shown as 00:01:30. An end earlier than the start
    // gives a negative difference, which is held at 0.
    const QString total = start.isValid() && end.isValid()
                              ? QTime(0, 0).addSecs(std::max(0, start.secsTo(end))).toString(QStringLiteral("HH:mm:ss"))
                              : QString();
    ui_->Label6->setText(QStringLiteral("Tổng thời gian tính: ") + total);
}

// The block factor depends on the suggested scale, so this has to be called again after
// SuggestedDrawingScale changes.
void TTylebs::FormShow() { ui_->Edit18->setText(plane::InsertBlockFactorText(SuggestedDrawingScale)); }

void TTylebs::RadioGroup6Click()
{
    const int i = RadioGroup6.ItemIndex();
    // The custom length and width can be edited only at index 5.
    for (QWidget* w : {static_cast<QWidget*>(ui_->Label78), static_cast<QWidget*>(ui_->Edit51), static_cast<QWidget*>(ui_->Edit52)})
        w->setEnabled(i == 5);
    const QString text = plane::PaperScaleText(i, SuggestedDrawingScale, ui_->Edit52->text());
    if (!text.isEmpty())
        ui_->ComboBox1->setEditText(text);
    FormShow();
}

// An empty result leaves the scale text as it was, so half-typed input does not wipe it.
void TTylebs::Edit52Change()
{
    const QString text = plane::CustomLengthScaleText(SuggestedDrawingScale, ui_->Edit52->text());
    if (!text.isEmpty())
        ui_->ComboBox1->setEditText(text);
}

void TTylebs::takeChoices()
{
    NetworkDrawingScale = plane::ScaleOfText(ui_->ComboBox1->currentText(), SuggestedDrawingScale);
    DrawingGridSpacing = plane::SpacingOfText(ui_->Edit1->text());
}

void TTylebs::closeEvent(QCloseEvent* e)
{
    takeChoices();
    QDialog::closeEvent(e);
}

// Accepting and rejecting both pass through here, so Esc keeps the current choices as OK does.
void TTylebs::done(int r)
{
    takeChoices();
    QDialog::done(r);
}

bool RunDrawingOptions(const plane_engine::NetworkFigure& figure, plane::DiagramOptions* o)
{
    if (!Tylebs)
        Tylebs = new TTylebs(PlaneFrame());
    TTylebs& t = *Tylebs;
    Ui::TTylebs& f = t.form();
    // Without a valid end time the start is passed as unknown too, so both clocks and the total
    // stay blank.
    t.ShowTime(PlaneRunEndTime.isValid() ? ComputationStartTime : QTime(), PlaneRunEndTime);
    bool ok = false;
    const double customLength = ParseColumnDouble(f.Edit52->text().trimmed(), &ok);
    // Paper code 0 falls back to 4, the same rule as for o->paperCode below.
    t.SuggestedDrawingScale = plane::ProposeDrawingScale(figure, t.PaperSizeCode == 0 ? 4 : t.PaperSizeCode, customLength);
    f.ComboBox1->setEditText(QStringLiteral("1/") + platform::formatFixed(t.SuggestedDrawingScale, 0));
    t.FormShow();
    // When the dialog is already visible the modal step is skipped, and this call alone supplies
    // scale and spacing. A scale of 10000 was written as "1/10000" just above and is read back
    // here.
    t.takeChoices();
    if (!t.isVisible()) {
        ShowDrawingOptionsModal(t);
        t.takeChoices();
    }
    t.ReadNetworkDrawingOptions();
    const auto number = [](const QString& text, double* v) {
        bool good = false;
        *v = ParseColumnDouble(text.trimmed(), &good);
        return good;
    };
    o->scale = t.NetworkDrawingScale;
    o->spacing = t.DrawingGridSpacing;
    o->paperCode = t.PaperSizeCode == 0 ? 4 : t.PaperSizeCode;
    // Only paper code 6 needs the custom size. On a false return the options are already partly
    // filled, so the caller must not use them.
    if (o->paperCode == 6 && (!number(f.Edit52->text(), &o->customLength) || !number(f.Edit51->text(), &o->customWidth))) {
        platform::showError(QStringLiteral("BRELKO"), QStringLiteral("Kích thước giấy nhập không đúng số thực"));
        return false;
    }
    if (!number(f.Edit18->text(), &o->factor)) {
        platform::showError(QStringLiteral("BRELKO"), QStringLiteral("Hệ số Insert Block: nhập không đúng số thực"));
        return false;
    }
    o->crosses = f.RadioButton1->isChecked();
    const QString support = QDir(platform::programFolder()).filePath(QStringLiteral("Support"));
    o->newBlockFile = QDir(support).filePath(f.ComboBox3->currentText().trimmed());
    o->fixedBlockFile = QDir(support).filePath(f.ComboBox2->currentText().trimmed());
    // Without a plane page the decimals and project name keep the values the caller put in.
    if (TFrameAPNET* page = PlaneFrame()) {
        o->lengthDecimals = page->document().settings.ComboBox20;
        o->projectName = page->document().settings.Edit1;
    }
    return true;
}
