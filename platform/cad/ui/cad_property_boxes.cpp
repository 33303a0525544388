/*
 * Fills four combo boxes from the controller's document and writes the user's choice back to it. A
 * choice first sets the document's current value, then goes through applyToSelection, which edits
 * the selected entities as one undo group. The way back is refresh, run once at construction and
 * again on documentChanged. The handlers listen to activated, which Qt emits for a user's choice
 * and not for setCurrentIndex, so refresh can move the boxes without writing to the document.
 */
#include "cad_property_boxes.h"

#include "platform/cad/ui/cad_renderer.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPixmap>

namespace platform::cad {
namespace {
// Line weights in hundredths of a millimetre, in the order of the box; -1 and -3 are the two named
// entries, ByLayer and Default.
const int kWeights[] = {-1, -3, 0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
}

CadPropertyBoxes::CadPropertyBoxes(CadController* controller, QWidget* parent) : QWidget(parent), ctl_(controller)
{
    layer_ = new QComboBox(this);
    color_ = new QComboBox(this);
    linetype_ = new QComboBox(this);
    lineweight_ = new QComboBox(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    for (QComboBox* b : {layer_, color_, linetype_, lineweight_}) row->addWidget(b);
    // The layer box follows the names of the drawing's layers (made with the
    // box, when the drawing had only "0"), within bounds.
    layer_->setMinimumContentsLength(10);
    layer_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layer_->setMaximumWidth(layer_->fontMetrics().averageCharWidth() * 32);
    // what each box sets: for what is drawn next, and for the selection when there is one
    const std::pair<QComboBox*, QString> tips[] = {
        {layer_, QStringLiteral("Lớp")}, {color_, QStringLiteral("Màu")},
        {linetype_, QStringLiteral("Kiểu đường")}, {lineweight_, QStringLiteral("Độ dày nét")}};
    // Tooltip and accessible name come from one table, so the two texts of a box stay in step.
    for (const auto& [box, name] : tips) {
        box->setToolTip(name + QStringLiteral(" của đối tượng vẽ tiếp và của các đối tượng đang chọn"));
        box->setAccessibleName(name);
    }
    // colours: by layer, by block, then the index colours
    color_->addItem(QStringLiteral("ByLayer"), 256);
    color_->addItem(QStringLiteral("ByBlock"), 0);
    // Row and stored index differ by one here: index colour 1 sits in row 2. The handler therefore
    // reads itemData and refresh uses findData.
    for (int i = 1; i <= 255; ++i) {
        QPixmap swatch(12, 12);
        // Swatches are made for a white ground, so index 7 shows as black.
        swatch.fill(CadRenderer::colorOf(i, RenderOptions{Qt::white, false, false, 3}));
        color_->addItem(QIcon(swatch), QString::number(i), i);
    }
    // The weight travels as item data: 13 is labelled "0.13 mm" but stored as 13.
    for (int w : kWeights)
        lineweight_->addItem(w == -1 ? QStringLiteral("ByLayer") : w == -3 ? QStringLiteral("Default")
                                                                             : QStringLiteral("%1 mm").arg(w / 100.0, 0, 'f', 2), w);
    // The row number itself serves as the layer's id, so the rows must stay in the order of the
    // document's layers.
    connect(layer_, &QComboBox::activated, this, [this](int i) {
        CadDocument* d = ctl_->document();
        d->SetCurLayer(i);
        applyToSelection([i](Entity& e) { e.layer = i; });
    });
    connect(color_, &QComboBox::activated, this, [this](int i) {
        const int c = color_->itemData(i).toInt();
        ctl_->document()->SetCurColor(c);
        // The true colour is cleared too, because the renderer looks at it before the index and
        // would hide the new choice.
        applyToSelection([c](Entity& e) { e.color = c; e.setTrueColor(kNoTrueColor); });
    });
    connect(linetype_, &QComboBox::activated, this, [this](int i) {
        const int lt = linetype_->itemData(i).toInt();
        ctl_->document()->SetCurLinetype(lt);
        applyToSelection([lt](Entity& e) { e.setLinetype(lt); });
    });
    connect(lineweight_, &QComboBox::activated, this, [this](int i) {
        const int w = lineweight_->itemData(i).toInt();
        ctl_->document()->SetCurLineweight(w);
        applyToSelection([w](Entity& e) { e.setLineweight(w); });
    });
    connect(ctl_, &CadController::documentChanged, this, &CadPropertyBoxes::refresh);
    refresh();
}

void CadPropertyBoxes::applyToSelection(const std::function<void(Entity&)>& edit)
{
    CadDocument* d = ctl_->document();
    const auto sel = d->selection();
    // With nothing selected no undo group is opened, so no empty step is left behind.
    if (sel.empty())
        return;
    d->beginUndoGroup();
    for (EntityId id : sel) d->modifyEntity(id, edit);
    d->endUndoGroup();
}

void CadPropertyBoxes::refresh()
{
    if (filling_)
        return;
    filling_ = true;
    const CadDocument* d = ctl_->document();
    if (layer_->count() != int(d->layers().size()) || (layer_->count() && layer_->itemText(layer_->count() - 1) != d->layers().back().name)) {
        layer_->clear();
        for (const Layer& l : d->layers()) layer_->addItem(l.name);
    }
    layer_->setCurrentIndex(d->curLayer());
    color_->setCurrentIndex(std::max(0, color_->findData(d->curColor())));
    linetype_->clear();
    linetype_->addItem(QStringLiteral("ByLayer"), -1);
    linetype_->addItem(QStringLiteral("ByBlock"), -2);
    for (int i = 0; i < int(d->linetypes().size()); ++i) linetype_->addItem(d->linetypes()[size_t(i)].name, i);
    // A current line type that is not in the list gives -1 from findData, which becomes row 0,
    // ByLayer.
    linetype_->setCurrentIndex(std::max(0, linetype_->findData(d->GetCurLinetype())));
    filling_ = false;
}

} // namespace platform::cad
