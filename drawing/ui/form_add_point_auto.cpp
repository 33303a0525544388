/*
 * Runs the settings window for automatic point insertion. Text boxes are read leniently into the
 * shared drawing::autoPointSettings(), and one dialog serves three layouts. Both shorter layouts
 * go through FormDefault() first, which puts the designed rows back, and then move or hide what
 * they do not need. Positions are kept in design pixels and multiplied by scale_ when applied. The
 * constructor installs ShowIn() as drawing::autoPointDialog(), so the window can be opened without
 * knowing its class. OK, Enter on a readable height and closing the window end in done(), which
 * stores the boxes and restores the full layout.
 */
#include "drawing/ui/form_add_point_auto.h"

#include "common/angles.h"
#include "platform/core/numtext.h"
#include "ui_form_add_point_auto.h"

#include <QApplication>
#include <QKeyEvent>

#include <cmath>
#include <exception>

// The first instance puts itself here in its constructor and takes itself out in its destructor.
TFormAddPointAuto* FormAddPointAuto = nullptr;

namespace {

const char* const kBlockLabels[] = {"Chèn khối điểm SoftDesk", "Chèn khối điểm brelko", "Chèn khối điểm tim tuyến"};
const char* const kSurfaceCaption = "Hiệu chỉnh độ cao điểm thêm theo bề mặt";
const char* const kSurfaceCaptionTicked = "Hiệu chỉnh độ cao điểm thêm theo bề mặt không quá ±";

// A box that does not read gives 0, without a message.
double number(const QLineEdit* e)
{
    bool ok = false;
    const double v = platform::parseDouble(e->text().trimmed(), &ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

int wholeNumber(const QLineEdit* e)
{
    bool ok = false;
    const qint64 v = platform::parseInt(e->text().trimmed(), &ok);
    // A value outside the int range counts as unreadable: 3000000000 gives 0, not a wrapped
    // number.
    return ok && v >= INT_MIN && v <= INT_MAX ? int(v) : 0;
}

double dmsAngle(const QLineEdit* e)
{
    // An exception from the conversion becomes 0 like any other unreadable box, so Store(), which
    // runs while the window closes, is not cut short.
    try {
        const double v = DotDmsTextToRad(e->text().trimmed());
        return std::isfinite(v) ? v : 0.0;
    } catch (const std::exception&) {
        return 0.0;
    }
}

} // namespace

TFormAddPointAuto::TFormAddPointAuto(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      ui_(new Ui::TFormAddPointAuto)
{
    ui_->setupUi(this);
    setProperty("caption", QString::fromUtf8("Đặt thông số chèn điểm"));
    Edit1 = ui_->Edit1, Edit2 = ui_->Edit2, Edit3 = ui_->Edit3, Edit4 = ui_->Edit4, Edit5 = ui_->Edit5;
    Edit6 = ui_->Edit6, Edit7 = ui_->Edit7, Edit8 = ui_->Edit8, Edit9 = ui_->Edit9;
    sComboBox1 = ui_->sComboBox1, LabelBlock = ui_->LabelBlock;
    sCheckBox1 = ui_->sCheckBox1, sCheckBox2 = ui_->sCheckBox2;
    sGroupBox1 = ui_->sGroupBox1, sRadioGroup1 = ui_->sRadioGroup1;
    sRadioGroup1_[0] = ui_->sRadioGroup1_0, sRadioGroup1_[1] = ui_->sRadioGroup1_1;
    OK = ui_->OK;
    // Enter in a box must not press OK: only OK and Enter in "Nhập độ cao chuẩn" confirm.
    OK->setAutoDefault(false);
    OK->setDefault(false);

    // Keeps the geometry as designed, before a layout or scale moves anything. setScale() and
    // FormDefault() start from these rectangles, so repeated scaling does not pile up rounding
    // errors. A nested widget's rectangle is relative to its own parent.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->parentWidget())
            design_.push_back({w, w->geometry()});
    resize(632, 350);

    connect(OK, &QPushButton::clicked, this, [this] { accept(); });
    connect(sCheckBox1, &QCheckBox::clicked, this, [this] { sCheckBox1Changed(); });
    for (int i = 0; i < 2; ++i)
        connect(sRadioGroup1_[i], &QRadioButton::clicked, this, [this, i] { sRadioGroup1Click(i); });
    connect(sComboBox1, &QComboBox::currentIndexChanged, this, [this](int item) {
        // With nothing selected the index is -1, and the first label is shown.
        LabelBlock->setText(QString::fromUtf8(kBlockLabels[item >= 0 && item < 3 ? item : 0]));
    });
    Edit9->installEventFilter(this);
    sCheckBox1Changed();
    FormDefault();
    if (!FormAddPointAuto)
        FormAddPointAuto = this;
    drawing::autoPointDialog() = [this](drawing::AutoPointLayout layout, bool wait) { return ShowIn(layout, wait); };
}

TFormAddPointAuto::~TFormAddPointAuto()
{
    if (FormAddPointAuto == this) {
        FormAddPointAuto = nullptr;
        drawing::autoPointDialog() = nullptr;
    }
}

void TFormAddPointAuto::setScale(double screenScaleFactor)
{
    // A zero or negative factor falls back to 1, which keeps the window from collapsing.
    scale_ = screenScaleFactor > 0 ? screenScaleFactor : 1;
    // Direct children keep their y here, because Layout() below sets their rows again. The
    // layouts' row loop skips nested widgets, so those get their scaled y at once. With a factor
    // of 1.5 the 632 wide window becomes 948.
    for (const Design& d : design_) {
        const QRect& r = d.rect;
        d.widget->setGeometry(int(std::lround(r.x() * scale_)), d.widget->y(), int(std::lround(r.width() * scale_)),
                              int(std::lround(r.height() * scale_)));
        if (d.widget->parentWidget() != this)
            d.widget->move(d.widget->x(), int(std::lround(r.y() * scale_)));
    }
    resize(int(std::lround(632 * scale_)), height());
    Layout(layout_);
}

void TFormAddPointAuto::Layout(drawing::AutoPointLayout layout)
{
    switch (layout) {
    case drawing::AutoPointLayout::FormDefault:
        FormDefault();
        break;
    case drawing::AutoPointLayout::FormNotDefault1:
        FormNotDefault1();
        break;
    case drawing::AutoPointLayout::FormNotDefault:
        FormNotDefault();
        break;
    }
}

// `top` is in design pixels; x is left alone because setScale() has already scaled it.
void TFormAddPointAuto::place(QWidget* w, int top) { w->move(w->x(), int(std::lround(top * scale_))); }

// The limits are lifted first, because resize() stays within the fixed height that the previous
// layout set. At scale 1.25 a height of 180 becomes 225.
void TFormAddPointAuto::setHeight(int h)
{
    const int px = int(std::lround(h * scale_));
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    resize(width(), px);
    setFixedHeight(px);
}

void TFormAddPointAuto::FormDefault()
{
    // Must be set before sCheckBox1Changed() runs below: that method returns early in the short
    // layout, and the limit box would then not follow the tick.
    layout_ = drawing::AutoPointLayout::FormDefault;
    setHeight(350);
    move(0, 0);
    // The rows stand where the form was designed: 25, 70, 110, 150.
    for (const Design& d : design_)
        if (d.widget->parentWidget() == this) {
            place(d.widget, d.rect.y());
            d.widget->setVisible(true);
        }
    place(sGroupBox1, 190);
    place(OK, 210);
    place(sCheckBox2, 322);
    Edit9->setVisible(true);
    ui_->Label9->setVisible(true);
    sCheckBox1Changed();
}

void TFormAddPointAuto::FormNotDefault()
{
    FormDefault();
    layout_ = drawing::AutoPointLayout::FormNotDefault;
    setHeight(180);
    // The short window stands 300 design pixels from the left of the screen and as far below the
    // main window's top; without a parent the top counts from 0.
    const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    move(int(std::lround(300 * scale_)), (main ? main->y() : 0) + int(std::lround(300 * scale_)));
    for (const Design& d : design_)
        if (d.widget->parentWidget() == this)
            d.widget->setVisible(d.widget == sGroupBox1 || d.widget == OK);
    place(sGroupBox1, 15);
    place(OK, 35);
    Edit9->setVisible(heightSource() != 1);
    ui_->Label9->setVisible(heightSource() != 1);
    Edit9->setFocus();
}

void TFormAddPointAuto::FormNotDefault1()
{
    FormDefault();
    layout_ = drawing::AutoPointLayout::FormNotDefault1;
    setHeight(260);
    move(0, 0);
    // OK and the tick box move up into the room left by the hidden group.
    place(OK, 150);
    place(sCheckBox2, 190);
    sGroupBox1->setVisible(false);
}

int TFormAddPointAuto::heightSource() const { return sRadioGroup1_[1]->isChecked() ? 1 : 0; }

// setChecked() does not emit clicked(), so sRadioGroup1Click() does not run; showEvent() brings
// the height box into line at the next showing. An item other than 1 selects the typed height.
void TFormAddPointAuto::setHeightSource(int item) { sRadioGroup1_[item == 1 ? 1 : 0]->setChecked(true); }

void TFormAddPointAuto::sCheckBox1Changed()
{
    const bool ticked = sCheckBox1->isChecked();
    sCheckBox1->setText(QString::fromUtf8(ticked ? kSurfaceCaptionTicked : kSurfaceCaption));
    // The short layout hides these rows, so showing the limit box here would bring it back; there
    // just the caption follows the tick.
    if (layout_ == drawing::AutoPointLayout::FormNotDefault)
        return;
    Edit7->setVisible(ticked);
    ui_->Label17->setVisible(ticked);
}

void TFormAddPointAuto::sRadioGroup1Click(int item)
{
    Edit9->setVisible(item != 1);
    ui_->Label9->setVisible(item != 1);
    if (item == 0)
        Edit9->setFocus();
}

void TFormAddPointAuto::Store()
{
    drawing::AutoPointSettings& s = drawing::autoPointSettings();
    s.AutoPointRotation = dmsAngle(Edit2);
    s.AutoPointTextSize = number(Edit1);
    s.AutoPointSpacing = number(Edit4);
    s.AutoPointSpacingJitter = number(Edit5);
    s.AutoPointHeightJitter = number(Edit6);
    s.AutoPointSurfaceLimit = number(Edit7);
    s.AutoPointControlHeight = number(Edit9);
    s.AutoPointDecimals = wholeNumber(Edit3);
    const int first = wholeNumber(Edit8);
    // Stored one below the typed number: 1 gives 0, and a box that does not read gives -1. INT_MIN
    // is left as it is, since subtracting would overflow.
    s.AutoPointFirstNumber = first > INT_MIN ? first - 1 : first;
    s.BlockKind = sComboBox1->currentIndex() < 0 ? 0 : sComboBox1->currentIndex();
    s.SurfaceCorrection = sCheckBox1->isChecked();
    s.HeightSource = heightSource();
    s.LiveView = sCheckBox2->isChecked();
}

// accept() and reject() both arrive here, so closing without OK stores the boxes too. Store()
// comes first, so the settings are current when exec() returns; the layout is reset last, when the
// window is already hidden.
void TFormAddPointAuto::done(int result)
{
    Store();
    QDialog::done(result);
    FormDefault();
}

void TFormAddPointAuto::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Code may have changed the tick or the height source without a click signal, so visibility is
    // worked out again at each showing.
    sCheckBox1Changed();
    const bool typed = heightSource() != 1;
    Edit9->setVisible(typed);
    ui_->Label9->setVisible(typed);
    if (layout_ == drawing::AutoPointLayout::FormNotDefault)
        Edit9->setFocus();
}

bool TFormAddPointAuto::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit9 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // These keys are consumed whether the text reads or not, so a space cannot be typed into
        // the height. A readable height confirms like OK; otherwise the window stays open and the
        // control height is 0.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            bool ok = false;
            const double v = platform::parseDouble(Edit9->text().trimmed(), &ok);
            if (ok && std::isfinite(v)) {
                drawing::autoPointSettings().AutoPointControlHeight = v;
                accept();
            } else {
                drawing::autoPointSettings().AutoPointControlHeight = 0;
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TFormAddPointAuto::ShowIn(drawing::AutoPointLayout layout, bool wait)
{
    Layout(layout);
    if (wait)
        return exec() == QDialog::Accepted;
    if (isVisible()) {
        showNormal();
        raise();
        activateWindow();
    } else {
        show();
    }
    // Without `wait` there is no answer yet, so this false says nothing about OK.
    return false;
}

TFormAddPointAuto& formAddPointAuto(QWidget* mainWindow)
{
    // The result of new is not lost: the constructor stores the object in FormAddPointAuto, and a
    // parent window, if there is one, owns it.
    if (!FormAddPointAuto)
        new TFormAddPointAuto(mainWindow ? mainWindow : QApplication::activeWindow());
    return *FormAddPointAuto;
}

void CreateFormAddPointAuto(QWidget* mainWindow) { formAddPointAuto(mainWindow); }
