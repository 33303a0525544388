/*
 * Lets the user choose which layers' 3D lines are used. setLayers fills the grid from a list of
 * names and carries earlier ticks over, and tickedLayers reads the ticked names back. The shared
 * instance keeps its rows between runs, so each new list starts from the previous answer.
 */
#include "form_get_layer_line3d.h"

#include "route/setup/section_heights.h"

#include "platform/grid/ui/grid_view.h"

#include "ui_form_get_layer_line3d.h"

#include <QPushButton>
#include <QVBoxLayout>

TFGetLayerLine3D* FGetLayerLine3D = nullptr;

TFGetLayerLine3D& fGetLayerLine3D()
{
    if (!FGetLayerLine3D)
        FGetLayerLine3D = new TFGetLayerLine3D();
    return *FGetLayerLine3D;
}

TFGetLayerLine3D::TFGetLayerLine3D(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), ui_(std::make_unique<Ui::TFGetLayerLine3D>())
{
    setObjectName(QStringLiteral("FGetLayerLine3D"));
    setWindowTitle(QStringLiteral("Lớp đường 3D"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* body = new QWidget(this);
    ui_->setupUi(body);
    layout->addWidget(body);
    Grid1.setFixedRows(1), Grid1.setFixedColumns(0);
    Grid1.setCell(0, 0, QStringLiteral("Tên lớp đường 3D"));
    Grid1.setCell(1, 0, QStringLiteral("Chọn"));
    Grid1View = new platform::GridView(&Grid1, ui_->Grid1Host);
    auto* l = new QVBoxLayout(ui_->Grid1Host);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(Grid1View);
    OK = ui_->OK;
    connect(OK, &QPushButton::clicked, this, [this] { accept(); });
    resize(300, 260);
}

// Clearing the global makes the next fGetLayerLine3D() build a new dialog instead of handing out a
// dangling pointer.
TFGetLayerLine3D::~TFGetLayerLine3D()
{
    if (FGetLayerLine3D == this)
        FGetLayerLine3D = nullptr;
}

void TFGetLayerLine3D::setLayers(const QStringList& layers)
{
    // Ticks and names must be read before the rows are emptied below, or the earlier choices would
    // be lost.
    const QStringList ticked = tickedLayers();
    QStringList listed;
    for (int r = 1; r < Grid1.rowCount(); ++r)
        if (!Grid1.cell(0, r).trimmed().isEmpty())
            listed << Grid1.cell(0, r).trimmed();
    // One data row stays under the header even without layers: no layers give 2 rows, three layers
    // give 4.
    Grid1.setRowCount(std::max(2, int(layers.size()) + 1));
    for (int r = 1; r < Grid1.rowCount(); ++r) {
        Grid1.setCell(0, r, QString());
        Grid1.removeCheckBox(1, r);
        Grid1.setCell(1, r, QString());
    }
    for (int i = 0; i < layers.size(); ++i) {
        Grid1.setCell(0, i + 1, layers[i]);
        // a layer listed for the first time: ticked, but for the model's own
        // lines, the centreline and the contours
        const bool tick = listed.contains(layers[i].trimmed()) ? ticked.contains(layers[i])
                                                               : route_setup::Line3DLayerTickedFirst(layers[i]);
        Grid1.addCheckBox(1, i + 1, tick);
    }
}

QStringList TFGetLayerLine3D::tickedLayers() const
{
    QStringList out;
    for (int r = 1; r < Grid1.rowCount(); ++r) {
        bool on = false;
        // Blank rows and rows without a box are passed over, so the spare row of an empty list
        // yields nothing.
        if (!Grid1.cell(0, r).isEmpty() && Grid1.getCheckBoxState(1, r, &on) && on)
            out << Grid1.cell(0, r);
    }
    return out;
}
