/*
 * Builds the two slope-settings dialogs and supplies the functions through which the plan modes
 * ask the user for their options. A slope form keeps its values in edit boxes; Store() turns them
 * into the shared drawing settings when the constructor runs and again on OK, and returns an empty
 * text on success or the reason for refusal. The accessors create a form on first use and hand
 * back the same one afterwards. planForms() holds a table of callbacks that show a shared form,
 * wait for the answer and copy the fields into a plain options struct, with nullopt meaning that
 * the action should not go on.
 */
#include "drawing/ui/plan_dialogs.h"

#include "drawing/ui/point_forms.h"
#include "platform/cad/document.h"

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

// Set by the constructor of the first instance; later instances leave it alone while it is
// non-null.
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

// Wires up Cancel itself but leaves the returned button unconnected, because the caller decides
// what must hold before the dialog may close.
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
    // Parsed as 64 bits and bounded before the narrowing to int, so adding 1 cannot overflow. The
    // user types the short strokes per long one, while the result is the full cycle: "1" gives 2,
    // "0" gives 1. On refusal *every keeps its old value.
    const qint64 n = platform::parseInt(text.trimmed(), &ok);
    if (!ok || n < 0 || n > 100000)
        return false;
    *every = int(n) + 1;
    return true;
}

// Infinity and NaN are refused too. *v is written even on failure, so pass a scratch copy, as the
// Store() methods do.
bool readNumber(const QString& text, double* v)
{
    bool ok = false;
    *v = platform::parseDouble(text.trimmed(), &ok);
    return ok && std::isfinite(*v);
}

const QString kNotANumber = QStringLiteral("Giá trị nhập không phải là số: ");

// Form must have the sEdit1 to sEdit5 and OK members and a Store() that returns an empty text on
// success. The constructors call this before Store(), which reads those boxes.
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
    f->OK = okRow(f, v, "Đồng ý", false);
    // A refused value shows the reason and leaves the dialog open with the input intact. Closing
    // it without OK does not call Store(), so the settings stay as they were.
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
    // Puts the default entries into the shared settings, so creating the form already changes
    // them: LongEvery 2, ShortLength 1, LongLength 2, Spacing 1, provided the check in Store()
    // accepts them.
    Store();
    if (!FormSetTL)
        FormSetTL = this;
}

QString TFormSetTL::Store()
{
    // Works on a copy that is assigned back after every field and the combined check have passed,
    // so a bad entry never leaves the settings half updated. Starting from the current settings
    // also preserves members that have no box here.
    drawing::SlopeSettings s = drawing::slopeSettings();
    if (!readCount(sEdit1->text(), &s.LongEvery))
        return QStringLiteral("Số taluy ngắn 1 taluy dài phải là số nguyên không âm");
    if (!readNumber(sEdit2->text(), &s.ShortLength))
        return kNotANumber + sEdit2->text();
    if (!readNumber(sEdit3->text(), &s.LongLength))
        return kNotANumber + sEdit3->text();
    if (!readNumber(sEdit5->text(), &s.Spacing))
        return kNotANumber + sEdit5->text();
    // A blank layer name falls back to the default layer instead of being refused.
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

// Same copy, check and assign sequence as TFormSetTL::Store(), but the two lengths are the bounds
// of the short strokes rather than a short and a long length.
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
    // The result of new is not kept here because the constructor registers the form in FormSetTL.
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

// Lists each layer once, in the order its first text is met; the comparison is case-sensitive.
// Layers without Text or MText entities are left out.
QStringList TextLayerNames(const platform::cad::CadDocument& doc)
{
    QStringList out;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == platform::cad::EntityType::Text || e.type == platform::cad::EntityType::MText) {
            const QString l = doc.LayerGetName(e.layer);
            if (!out.contains(l))
                out << l;
        }
    });
    return out;
}

PlanForms& planForms()
{
    // Filled once, on the first call. The caller gets a reference to this one table, so a callback
    // replaced later is seen by everyone.
    static PlanForms forms = [] {
        PlanForms f;
        f.planPoints = [](drawing::PointKind kind, bool layerChoice, const QStringList& textLayers)
            -> std::optional<drawing::TextPointOptions> {
            TForm1& form = form1();
            if (!form.Shows(drawing::PlanLayerOf(kind), drawing::PlanBlockFileOf(kind), true, layerChoice, textLayers))
                return std::nullopt;
            drawing::TextPointOptions o;
            o.plan = form.planOptions();
            o.layerChoice = form.ComboBox2->currentText();
            o.texts = form.CheckBox1->isChecked();
            o.mtexts = form.CheckBox2->isChecked();
            return o;
        };
        f.pointTexts = []() -> std::optional<drawing::PointTextOptions> {
            TForm2& form = form2();
            drawing::PointTextOptions o;
            QString why;
            // The fields are read after the form has been accepted. Cancel and unreadable input
            // both end as nullopt, so the caller cannot tell them apart.
            if (!form.Shows(false) || !form.readPointTexts(&o, &why))
                return std::nullopt;
            return o;
        };
        f.pointRange = [](bool byDescription) -> std::optional<drawing::JoinOptions> {
            // Looked up when the callback runs, not while the table is being built, since calling
            // planForms() during its own initialisation would re-enter it. A screenScale set later
            // is therefore honoured; without one the scale is 1.0.
            const auto& scale = planForms().screenScale;
            return form3().Ask(byDescription, scale ? scale() : 1.0);
        };
        f.vertexBlocks = [](drawing::PointKind kind) -> std::optional<drawing::VertexBlockOptions> {
            TForm1& form = form1();
            const bool ok = form.Shows(QStringLiteral("DiemBD"), drawing::PlanBlockFileOf(kind), true, true, {});
            // Done before the result is tested, so the shared form is left in the same state after
            // Cancel as after OK.
            form.GroupBox2->setEnabled(false);
            if (!ok)
                return std::nullopt;   // Cancel cancels the conversion
            const drawing::PlanPointOptions p = form.planOptions();
            drawing::VertexBlockOptions o;
            o.blockFile = p.blockFile;
            o.supportFolder = p.supportFolder;
            o.layer = p.layer;
            o.eraseSources = form.sCheckBox2->isChecked();
            o.decimals = p.decimals;
            o.scale = p.scale;
            o.rotation = p.rotation;
            return o;
        };
        f.vertexTexts = []() -> std::optional<drawing::VertexTextOptions> {
            TForm2& form = form2();
            drawing::VertexTextOptions o;
            QString why;
            if (!form.Shows(true) || !form.readVertexTexts(&o, &why))
                return std::nullopt;
            return o;
        };
        f.textFilter = [](const QStringList& textLayers) -> std::optional<TextLayerFilter> {
            TForm1& form = form1();
            // The form is shown without a layer or block file, since just the text filter is
            // wanted. Both group boxes are then set whatever the answer, as other callbacks use
            // the same form.
            const bool ok = form.Shows(QString(), QString(), false, true, textLayers);
            form.GroupBox1->setEnabled(true);
            form.GroupBox2->setEnabled(false);
            if (!ok)
                return std::nullopt;
            TextLayerFilter t;
            const QString layer = form.ComboBox2->currentText();
            // The "All Layer" entry becomes an empty layer name in the filter, whereas planPoints
            // passes the combo text on unchanged.
            t.layer = layer == QLatin1String("All Layer") ? QString() : layer;
            t.texts = form.CheckBox1->isChecked();
            t.mtexts = form.CheckBox2->isChecked();
            return t;
        };
        return f;
    }();
    return forms;
}
