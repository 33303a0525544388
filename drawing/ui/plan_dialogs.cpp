#include "drawing/ui/plan_dialogs.h"

#include "drawing/value_entry.h"
#include "platform/core/app_paths.h"
#include "platform/core/dialogs.h"
#include "platform/core/numtext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

TFormSetTL* FormSetTL = nullptr;
TFormSetTLK* FormSetTLK = nullptr;

namespace {

QLineEdit* box(QFormLayout* form, const char* label, const char* name, const char* value)
{
    auto* e = new QLineEdit(QString::fromUtf8(value));
    e->setObjectName(QString::fromLatin1(name));
    form->addRow(QString::fromUtf8(label), e);
    return e;
}

QPushButton* okRow(QDialog* d, QVBoxLayout* v, const char* caption, bool cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(QString::fromUtf8(caption));
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    row->addWidget(ok);
    if (cancel) {
        auto* c = new QPushButton(QStringLiteral("Hủy"));
        c->setObjectName(QStringLiteral("Cancel"));
        QObject::connect(c, &QPushButton::clicked, d, &QDialog::reject);
        row->addWidget(c);
    }
    v->addLayout(row);
    return ok;
}

// The count entry "Số taluy ngắn 1 taluy dài": a whole number, 0 or more.
bool readCount(const QString& text, int* every)
{
    bool ok = false;
    const qint64 n = platform::parseInt(text.trimmed(), &ok);
    if (!ok || n < 0 || n > 100000)
        return false;
    *every = int(n) + 1;
    return true;
}

bool readNumber(const QString& text, double* v)
{
    bool ok = false;
    *v = platform::parseDouble(text.trimmed(), &ok);
    return ok && std::isfinite(*v);
}

const QString kNotANumber = QStringLiteral("Giá trị nhập không phải là số: ");

template <class Form>
void buildSlopeForm(Form* f, const char* title, const char* l1, const char* l2, const char* l3, const char* d2,
                    const char* d3)
{
    f->setWindowTitle(QString::fromUtf8(title));
    auto* v = new QVBoxLayout(f);
    auto* form = new QFormLayout;
    v->addLayout(form);
    f->sEdit1 = box(form, l1, "sEdit1", "1");
    f->sEdit2 = box(form, l2, "sEdit2", d2);
    f->sEdit3 = box(form, l3, "sEdit3", d3);
    f->sEdit5 = box(form, "Khoảng cách giữa 2 taluy", "sEdit5", "1");
    f->sEdit4 = box(form, "Tên Lớp taluy", "sEdit4", "Taluy");
    f->OK = okRow(f, v, "Ok", false);
    QObject::connect(f->OK, &QPushButton::clicked, f, [f] {
        const QString why = f->Store();
        if (why.isEmpty())
            f->accept();
        else
            platform::showError(f->windowTitle(), why);
    });
    f->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

} // namespace

// ---- slope settings ----

TFormSetTL::TFormSetTL(QWidget* parent) : QDialog(parent)
{
    buildSlopeForm(this, "ĐẶT TALUY ĐƠN", "Số taluy ngắn 1 ta luy dài", "Chiều dài taluy ngắn", "Chiều dài taluy dài",
                   "1", "2");
    setObjectName(QStringLiteral("FormSetTL"));
    Store();
    if (!FormSetTL)
        FormSetTL = this;
}

QString TFormSetTL::Store()
{
    drawing::SlopeSettings s = drawing::slopeSettings();
    if (!readCount(sEdit1->text(), &s.LongEvery))
        return QStringLiteral("Số taluy ngắn 1 taluy dài phải là số nguyên không âm");
    if (!readNumber(sEdit2->text(), &s.ShortLength))
        return kNotANumber + sEdit2->text();
    if (!readNumber(sEdit3->text(), &s.LongLength))
        return kNotANumber + sEdit3->text();
    if (!readNumber(sEdit5->text(), &s.Spacing))
        return kNotANumber + sEdit5->text();
    s.Layer = sEdit4->text().trimmed().isEmpty() ? QStringLiteral("Taluy") : sEdit4->text().trimmed();
    const QString why = drawing::SlopeSettingsError(s);
    if (why.isEmpty())
        drawing::slopeSettings() = s;
    return why;
}

TFormSetTLK::TFormSetTLK(QWidget* parent) : QDialog(parent)
{
    buildSlopeForm(this, "ĐẶT TALUY KÉP", "Số taluy ngắn 1 taluy dài", "Chiều dài min taluy ngắn",
                   "Chiều dài max taluy ngắn", "1", "2");
    setObjectName(QStringLiteral("FormSetTLK"));
    Store();
    if (!FormSetTLK)
        FormSetTLK = this;
}

QString TFormSetTLK::Store()
{
    drawing::DoubleSlopeSettings s = drawing::doubleSlopeSettings();
    if (!readCount(sEdit1->text(), &s.LongEvery))
        return QStringLiteral("Số taluy ngắn 1 taluy dài phải là số nguyên không âm");
    if (!readNumber(sEdit2->text(), &s.MinShort))
        return kNotANumber + sEdit2->text();
    if (!readNumber(sEdit3->text(), &s.MaxShort))
        return kNotANumber + sEdit3->text();
    if (!readNumber(sEdit5->text(), &s.Spacing))
        return kNotANumber + sEdit5->text();
    s.Layer = sEdit4->text().trimmed().isEmpty() ? QStringLiteral("Taluy") : sEdit4->text().trimmed();
    const QString why = drawing::SlopeSettingsError(s);
    if (why.isEmpty())
        drawing::doubleSlopeSettings() = s;
    return why;
}

TFormSetTL& formSetTL()
{
    if (!FormSetTL)
        new TFormSetTL(QApplication::activeWindow());
    return *FormSetTL;
}

TFormSetTLK& formSetTLK()
{
    if (!FormSetTLK)
        new TFormSetTLK(QApplication::activeWindow());
    return *FormSetTLK;
}

// ---- the plan parameters ----

TPlanPointForm::TPlanPointForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PlanPointForm"));
    setWindowTitle(QStringLiteral("Đặt các thông số bình đồ"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    v->addLayout(form);
    Edit8 = box(form, "Tên lớp:", "Edit8", "DiemBD");
    Edit9 = box(form, "Tên khối:", "Edit9", "Point.dwg");
    EditScale = box(form, "Cỡ chữ:", "EditScale", "2");
    EditAngle = box(form, "Góc xoay:", "EditAngle", "0.0000");
    ComboBox3 = new QComboBox;
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    for (int d = 0; d <= 9; ++d)
        ComboBox3->addItem(d == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(d, QLatin1Char('0')));
    ComboBox3->setCurrentIndex(2);
    form->addRow(QStringLiteral("Làm tròn độ cao:"), ComboBox3);
    BlankZero = new QCheckBox(QStringLiteral("Để trống độ cao H=0"));
    BlankZero->setObjectName(QStringLiteral("BlankZero"));
    form->addRow(QString(), BlankZero);
    GroupBox2 = new QGroupBox(QStringLiteral("Đổi text thành điểm"));
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* g = new QFormLayout(GroupBox2);
    ComboBox2 = new QComboBox;
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    g->addRow(QStringLiteral("Lựa chọn lớp:"), ComboBox2);
    CheckBox1 = new QCheckBox(QStringLiteral("Định dạng Text"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    CheckBox2 = new QCheckBox(QStringLiteral("Định dạng Mtext"));
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setChecked(true);
    g->addRow(CheckBox1, CheckBox2);
    v->addWidget(GroupBox2);
    connect(okRow(this, v, "OK", true), &QPushButton::clicked, this, [this] {
        drawing::TextPointOptions o;
        QString why;
        if (read(&o, &why))
            accept();
        else
            platform::showError(windowTitle(), why);
    });
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void TPlanPointForm::preset(drawing::PointKind kind, bool layerChoice, const QStringList& textLayers)
{
    Edit8->setText(drawing::PlanLayerOf(kind));
    Edit9->setText(drawing::PlanBlockFileOf(kind));
    GroupBox2->setEnabled(layerChoice);
    GroupBox2->setVisible(layerChoice);
    ComboBox2->clear();
    ComboBox2->addItem(QStringLiteral("All Layer"));
    ComboBox2->addItems(textLayers);
}

bool TPlanPointForm::read(drawing::TextPointOptions* out, QString* why) const
{
    drawing::TextPointOptions o;
    o.plan.layer = Edit8->text().trimmed();
    o.plan.blockFile = Edit9->text().trimmed();
    o.plan.supportFolder = platform::programPath(QStringLiteral("Support"));
    if (!readNumber(EditScale->text(), &o.plan.scale) || !(o.plan.scale > 0)) {
        *why = QStringLiteral("Cỡ chữ phải là số lớn hơn 0");
        return false;
    }
    if (!drawing::packedDmsTextToRadians(EditAngle->text().trimmed(), &o.plan.rotation)) {
        *why = kNotANumber + EditAngle->text();
        return false;
    }
    o.plan.decimals = ComboBox3->currentIndex();
    o.plan.blankZeroHeight = BlankZero->isChecked();
    o.layerChoice = ComboBox2->currentText();
    o.texts = CheckBox1->isChecked();
    o.mtexts = CheckBox2->isChecked();
    *out = o;
    return true;
}

// ---- the text settings ----

TPointTextForm::TPointTextForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PointTextForm"));
    setWindowTitle(QStringLiteral("ĐẶT TEXT"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    v->addLayout(form);
    EditHeight = box(form, "Chiều cao chữ:", "EditHeight", "2");
    EditAngle = box(form, "Góc xoay:", "EditAngle", "0.0000");
    EditWidth = box(form, "Độ rộng chữ:", "EditWidth", "1");
    EditLayer = box(form, "Tên lớp:", "EditLayer", "Docao");
    ComboAlign = new QComboBox;
    ComboAlign->setObjectName(QStringLiteral("ComboAlign"));
    ComboAlign->addItems({QStringLiteral("Điểm ở đầu Text"), QStringLiteral("Điểm ở giữa Text")});
    form->addRow(QString(), ComboAlign);
    ComboSource = new QComboBox;
    ComboSource->setObjectName(QStringLiteral("ComboSource"));
    ComboSource->addItems({QStringLiteral("Độ cao"), QStringLiteral("Mô tả"), QStringLiteral("Thứ tự")});
    form->addRow(QStringLiteral("Chuyển thành phần của khối"), ComboSource);
    connect(ComboSource, &QComboBox::currentIndexChanged, this, [this](int i) {
        const char* layers[] = {"Docao", "Mota", "Thutu"};
        if (i >= 0 && i < 3)
            EditLayer->setText(QString::fromLatin1(layers[i]));
    });
    CheckMarker = new QCheckBox(QStringLiteral("Chèn dấu nút điểm, với tỷ lệ:"));
    CheckMarker->setObjectName(QStringLiteral("CheckMarker"));
    CheckMarker->setChecked(true);
    EditMarkerScale = new QLineEdit(QStringLiteral("1"));
    EditMarkerScale->setObjectName(QStringLiteral("EditMarkerScale"));
    form->addRow(CheckMarker, EditMarkerScale);
    CheckErase = new QCheckBox(QStringLiteral("Xóa điểm sau khi đổi"));
    CheckErase->setObjectName(QStringLiteral("CheckErase"));
    CheckErase->setChecked(true);
    form->addRow(QString(), CheckErase);
    connect(okRow(this, v, "OK", false), &QPushButton::clicked, this, [this] {
        drawing::PointTextOptions o;
        QString why;
        if (read(&o, &why))
            accept();
        else
            platform::showError(windowTitle(), why);
    });
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

bool TPointTextForm::read(drawing::PointTextOptions* out, QString* why) const
{
    drawing::PointTextOptions o;
    if (!readNumber(EditHeight->text(), &o.height) || !(o.height > 0)) {
        *why = QStringLiteral("Chiều cao chữ phải lớn hơn 0");
        return false;
    }
    if (!drawing::packedDmsTextToRadians(EditAngle->text().trimmed(), &o.rotation)) {
        *why = kNotANumber + EditAngle->text();
        return false;
    }
    if (!readNumber(EditWidth->text(), &o.widthFactor) || !(o.widthFactor > 0)) {
        *why = QStringLiteral("Độ rộng chữ phải lớn hơn 0");
        return false;
    }
    o.layer = EditLayer->text().trimmed().isEmpty() ? QStringLiteral("Docao") : EditLayer->text().trimmed();
    o.align = ComboAlign->currentIndex();
    o.source = ComboSource->currentIndex();
    o.marker = CheckMarker->isChecked();
    o.markerScale = EditMarkerScale->text();
    o.eraseBlocks = CheckErase->isChecked();
    o.supportFolder = platform::programPath(QStringLiteral("Support"));
    *out = o;
    return true;
}

// ---- the point range ----

TPointRangeForm::TPointRangeForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PointRangeForm"));
    setWindowTitle(QStringLiteral("Nối điểm theo thứ tự"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    v->addLayout(form);
    EditFirst = box(form, "Từ điểm số:", "EditFirst", "1");
    EditLast = box(form, "Đến điểm số:", "EditLast", "100");
    CheckDesc = new QCheckBox(QStringLiteral("Nối theo mô tả điểm"));
    CheckDesc->setObjectName(QStringLiteral("CheckDesc"));
    form->addRow(QString(), CheckDesc);
    EditDesc = box(form, "Mô tả:", "EditDesc", "");
    connect(okRow(this, v, "OK", true), &QPushButton::clicked, this, &QDialog::accept);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void TPointRangeForm::read(drawing::JoinOptions* out) const
{
    out->first = int(platform::parseInt(EditFirst->text().trimmed()));
    out->last = int(platform::parseInt(EditLast->text().trimmed()));
    out->byDescription = CheckDesc->isChecked();
    out->description = EditDesc->text().trimmed();
}

PlanForms& planForms()
{
    static PlanForms forms = [] {
        PlanForms f;
        f.planPoints = [](drawing::PointKind kind, bool layerChoice, const QStringList& textLayers)
            -> std::optional<drawing::TextPointOptions> {
            static TPlanPointForm* form = new TPlanPointForm(QApplication::activeWindow());
            form->preset(kind, layerChoice, textLayers);
            if (form->exec() != QDialog::Accepted)
                return std::nullopt;
            drawing::TextPointOptions o;
            QString why;
            if (!form->read(&o, &why))
                return std::nullopt;
            return o;
        };
        f.pointTexts = []() -> std::optional<drawing::PointTextOptions> {
            static TPointTextForm* form = new TPointTextForm(QApplication::activeWindow());
            if (form->exec() != QDialog::Accepted)
                return std::nullopt;
            drawing::PointTextOptions o;
            QString why;
            if (!form->read(&o, &why))
                return std::nullopt;
            return o;
        };
        f.pointRange = [](bool byDescription) -> std::optional<drawing::JoinOptions> {
            static TPointRangeForm* form = new TPointRangeForm(QApplication::activeWindow());
            form->CheckDesc->setChecked(byDescription);
            if (form->exec() != QDialog::Accepted)
                return std::nullopt;
            drawing::JoinOptions o;
            form->read(&o);
            return o;
        };
        return f;
    }();
    return forms;
}
