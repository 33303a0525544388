/*
 * Edits the object snap settings held by a controller and words a summary of the current
 * selection. The dialog reads the controller's snap switch and mode bits once, while it is built,
 * and keeps each box paired with its bit. Nothing goes back until apply() gathers the checked bits
 * into one mask, so cancelling leaves the controller as it was. The summary is separate from the
 * dialog and needs only a document.
 */
#include "platform/cad/ui/cad_snap_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QMap>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform::cad {

CadSnapDialog::CadSnapDialog(CadController* controller, QWidget* parent) : QDialog(parent), ctl_(controller)
{
    setWindowTitle(QStringLiteral("Chế độ bắt điểm"));
    auto* layout = new QVBoxLayout(this);
    on_ = new QCheckBox(QStringLiteral("Bật bắt điểm"), this);
    on_->setChecked(controller->snapOn());
    layout->addWidget(on_);
    const std::pair<int, const char*> modes[] = {
        {SnapEnd, "Điểm cuối"},          {SnapMid, "Điểm giữa"},       {SnapCenter, "Tâm"},
        {SnapNode, "Điểm (Node)"},       {SnapInsertion, "Điểm chèn"}, {SnapIntersection, "Giao điểm"},
        {SnapPerpendicular, "Vuông góc"}, {SnapTangent, "Tiếp tuyến"}, {SnapNearest, "Gần nhất"},
    };
    for (const auto& [bit, caption] : modes) {
        auto* b = new QCheckBox(QString::fromUtf8(caption), this);
        // The mode is a bit mask, so several boxes can start checked at once.
        b->setChecked(controller->snapMode() & bit);
        layout->addWidget(b);
        boxes_.push_back({bit, b});
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Hủy"));
    layout->addWidget(buttons);
    // apply() runs before accept(), so the controller already has the new settings when the dialog
    // reports that it was accepted.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Finds the box by its snap bit; a bit that has no box here gives null, so callers must check.
QCheckBox* CadSnapDialog::box(int bit) const
{
    for (const auto& [b, box] : boxes_)
        if (b == bit)
            return box;
    return nullptr;
}

void CadSnapDialog::apply()
{
    // Starting from zero is what lets an unchecked box remove its mode.
    int mask = 0;
    for (const auto& [bit, box] : boxes_)
        if (box->isChecked())
            mask |= bit;
    ctl_->SnapPutMode(mask);
    // With no mode checked there is nothing to snap to, so snapping goes off even if the main
    // switch is checked.
    ctl_->SnapPutOn(on_->isChecked() && mask != 0);
}

QString selectionSummary(const CadDocument& doc)
{
    static const QMap<int, QString> kinds = {
        {int(EntityType::Point), QStringLiteral("Điểm")},      {int(EntityType::Line), QStringLiteral("Đường")},
        {int(EntityType::Polyline), QStringLiteral("Nhiều đường")}, {int(EntityType::Arc), QStringLiteral("Đường tròn, cung")},
        {int(EntityType::Text), QStringLiteral("Text")},      {int(EntityType::Insert), QStringLiteral("Khối")},
        {int(EntityType::Hatch), QStringLiteral("Tô vùng")},   {int(EntityType::MText), QStringLiteral("Mtext")},
        {int(EntityType::Rectangle), QStringLiteral("Hình chữ nhật")},
    };
    QMap<QString, int> counts;
    // Selected ids that no longer resolve to an entity are passed over and not counted.
    for (EntityId id : doc.selection())
        if (const Entity* e = doc.entity(id))
            ++counts[kinds.value(int(e->type), QStringLiteral("Đối tượng khác")) + QStringLiteral(" trên lớp ")
                     + doc.LayerGetName(e->layer)];
    if (counts.isEmpty())
        return QStringLiteral("Chưa chọn đối tượng nào.");
    QStringList lines;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        QString key = it.key();
        // The key is cut where kind and layer were joined, to put the count between them: "Text
        // trên lớp A" counted 2 becomes "Text: 2 trên lớp A". The first match is the right one
        // even if a layer name holds the same words, since no kind name does.
        const qsizetype at = key.indexOf(QStringLiteral(" trên lớp "));
        lines << key.left(at) + QStringLiteral(": ") + QString::number(it.value()) + key.mid(at);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace platform::cad
