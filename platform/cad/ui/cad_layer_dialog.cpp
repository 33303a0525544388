/*
 * Shows the document's layers in a table, one row per layer, and writes the edited rows back on
 * OK. The constructor fills the rows in layer order and apply() reads them by the same row number,
 * so row r stands for layer r in both directions. Cancel closes the dialog without calling
 * apply(). The document is held by a bare pointer and must outlive the dialog.
 */
#include "cad_layer_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace platform::cad {

CadLayerDialog::CadLayerDialog(CadDocument* doc, QWidget* parent) : QDialog(parent), doc_(doc)
{
    setWindowTitle(QStringLiteral("Lớp"));
    table_ = new QTableWidget(int(doc->layers().size()), 5, this);
    table_->setHorizontalHeaderLabels({QStringLiteral("Tên lớp"), QStringLiteral("Hiện"), QStringLiteral("Màu"),
                                       QStringLiteral("Kiểu đường"), QStringLiteral("Độ dày (1/100 mm)")});
    table_->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < int(doc->layers().size()); ++r) {
        const Layer& l = doc->layers()[r];
        auto* name = new QTableWidgetItem(l.name);
        if (r == 0) name->setFlags(name->flags() & ~Qt::ItemIsEditable);  // layer "0" keeps its name
        table_->setItem(r, 0, name);
        auto* on = new QTableWidgetItem;
        on->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        on->setCheckState(l.visible ? Qt::Checked : Qt::Unchecked);
        table_->setItem(r, 1, on);
        auto* color = new QSpinBox;
        // The range goes before the value: a new spin box spans 0 to 99 and would cut a colour of
        // 200 down to 99.
        color->setRange(1, 255);
        color->setValue(l.color);
        table_->setCellWidget(r, 2, color);
        auto* lt = new QComboBox;
        // Items follow the document's line type order, so the box's index is the layer's line type
        // index.
        for (const Linetype& t : doc->linetypes()) lt->addItem(t.name);
        lt->setCurrentIndex(l.linetype);
        table_->setCellWidget(r, 3, lt);
        auto* lw = new QSpinBox;
        lw->setRange(-3, 211);
        lw->setValue(l.lineweight);
        table_->setCellWidget(r, 4, lw);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { apply(); accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* col = new QVBoxLayout(this);
    col->addWidget(table_);
    col->addWidget(buttons);
    resize(640, 360);
}

void CadLayerDialog::apply()
{
    for (int r = 0; r < table_->rowCount() && r < int(doc_->layers().size()); ++r) {
        // Edits a copy of the layer, so fields without a column keep their values.
        Layer l = doc_->layers()[r];
        const QString name = table_->item(r, 0)->text().trimmed();
        // an empty name or one another layer has already keeps the old name
        const int other = doc_->layerIndex(name);
        // Rows are checked one by one against the document's names at that moment, so swapping A
        // and B in one go leaves both unchanged.
        if (!name.isEmpty() && (other < 0 || other == r)) l.name = name;
        l.visible = table_->item(r, 1)->checkState() == Qt::Checked;
        const int color = static_cast<QSpinBox*>(table_->cellWidget(r, 2))->value();
        if (color != l.color) l.trueColor = kNoTrueColor;   // a colour chosen here is an index
        l.color = color;
        l.linetype = static_cast<QComboBox*>(table_->cellWidget(r, 3))->currentIndex();
        l.lineweight = static_cast<QSpinBox*>(table_->cellWidget(r, 4))->value();
        doc_->setLayer(r, l);
    }
}

} // namespace platform::cad
