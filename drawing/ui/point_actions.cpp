#include "drawing/ui/point_actions.h"

#include "drawing/point_export.h"
#include "drawing/point_lists.h"
#include "drawing/vertex_conversions.h"
#include "drawing/ui/frame_drawing.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/ui/grid_view.h"

#include "ui_view_block.h"

#include <QApplication>
#include <QFileDialog>

TFViewBlock* FViewBlock = nullptr;

namespace {

const QString kCaption = QStringLiteral("Xuất điểm");
const char* const kFilterXyz = "Tệp số liệu tọa độ (*.xyz)|*.xyz|Tất cả tệp text (*.*)|*.*";
const char* const kFilterXyh = "Tệp số liệu tọa độ (*.xyh)|*.xyh|Tất cả tệp text (*.*)|*.*";

// The frame's file dialog (tests answer it), or Qt's.
QString askSaveName(const QString& title, const char* filter, const QString& name = {})
{
    DrawingFileRequest r{title, QString::fromUtf8(filter), 1, name};
    if (auto& hook = TFrameDrawing::fileDialog())
        return hook(r, true).path;
    const QStringList parts = r.filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i];
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, name, filters.join(QStringLiteral(";;")));
}

bool unsaved(const TFrameDrawing& f)
{
    return f.FileNameDWG.isEmpty() || f.FileNameDWG == QLatin1String("Drawing.dwg");
}

void tell(TFrameDrawing& f, const drawing::ExportResult& r, const QString& target)
{
    if (!r.ok) {
        platform::showError(kCaption, QStringLiteral("Không ghi được tệp ") + target + QStringLiteral(": ") + r.error);
        return;
    }
    f.showPrompt(QStringLiteral("Đã ghi %1 dòng vào tệp ").arg(r.lines) + target);
}

// The name a chosen file becomes, or "" (said why) when it would be the drawing itself.
QString targetOf(TFrameDrawing& f, const QString& chosen, const QString& extension)
{
    QString refusal;
    const QString target = drawing::PointExportTarget(chosen, extension, unsaved(f) ? QString() : f.FileNameDWG, &refusal);
    if (target.isEmpty())
        platform::showError(kCaption, refusal);
    return target;
}

// The ".xyz" beside the drawing; an unsaved drawing asks for the name.
QString besideDrawing(TFrameDrawing& f)
{
    if (unsaved(f)) {
        const QString chosen = askSaveName(QStringLiteral("Ghi tệp số liệu tọa độ X Y Z"), kFilterXyz);
        return chosen.isEmpty() ? QString() : targetOf(f, chosen, QStringLiteral(".xyz"));
    }
    return drawing::DrawingBaseName(f.FileNameDWG) + QStringLiteral(".xyz");
}

void exportSurveyPoints(TFrameDrawing& f, const QString& kind)
{
    const QString chosen = askSaveName(QStringLiteral("Ghi tệp số liệu tọa độ X Y Z"), kFilterXyz);
    if (chosen.isEmpty())
        return;
    const QString target = targetOf(f, chosen, QStringLiteral(".xyz"));
    if (target.isEmpty())
        return;
    const auto& doc = *f.document();
    tell(f, drawing::ExportPointBlocks(doc, drawing::AllEntities(doc), kind, target), target);
}

} // namespace

bool RunPointAction(const QString& name, TFrameDrawing& f)
{
    platform::cad::CadDocument& doc = *f.document();
    if (name == QLatin1String("XuatDiemSD"))
        exportSurveyPoints(f, QStringLiteral("Point"));
    else if (name == QLatin1String("XuatDSV"))
        exportSurveyPoints(f, QStringLiteral("Pointx"));
    else if (name == QLatin1String("XuatDTim"))
        exportSurveyPoints(f, QStringLiteral("Pointx1"));
    else if (name == QLatin1String("XuatBM")) {
        const QString chosen = askSaveName(QStringLiteral("Ghi tệp số liệu tọa độ X Y H"), kFilterXyh);
        if (chosen.isEmpty())
            return true;
        const QString target = targetOf(f, chosen, QStringLiteral(".xyh"));
        if (!target.isEmpty())
            tell(f, drawing::ExportControlPoints(doc, drawing::AllEntities(doc), target, true), target);
    } else if (name == QLatin1String("XuatText")) {
        const QString chosen = askSaveName(QStringLiteral("Ghi tệp text ra X Y Z"), kFilterXyz);
        if (chosen.isEmpty())
            return true;
        const QString target = targetOf(f, chosen, QStringLiteral(".xyz"));
        if (!target.isEmpty())
            tell(f, drawing::ExportNumericTexts(doc, drawing::AllEntities(doc), target, true, true), target);
    } else if (name == QLatin1String("EntityToFile") || name == QLatin1String("BlockToXYZ")) {
        const QString target = besideDrawing(f);
        if (target.isEmpty())
            return true;
        const bool blocks = name == QLatin1String("BlockToXYZ");
        const auto scope = drawing::AllEntities(doc);
        tell(f, blocks ? drawing::ExportInsertPoints(doc, scope, target) : drawing::ExportVertexPoints(doc, scope, target),
             target);
    } else if (name == QLatin1String("Doibanve3Dthanh2D")) {
        const int n = drawing::FlattenDrawingTo2D(doc);
        f.showPrompt(QStringLiteral("Đã đưa %1 đối tượng về cao độ 0").arg(n));
    } else {
        return false;
    }
    return true;
}

TFViewBlock::TFViewBlock(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TFViewBlock>()), grid_(std::make_unique<platform::GridModel>(3, 10))
{
    ui_->setupUi(this);
    grid_->setFixedRows(1);
    grid_->setFixedColumns(1);
    view_ = new platform::GridView(grid_.get(), ui_->GridHolder);
    view_->setObjectName(QStringLiteral("Grid1"));
    ui_->GridLayout->addWidget(view_);
    const int widths[] = {40, 237, 71};
    for (int c = 0; c < 3; ++c)
        view_->setColumnWidth(c, widths[c]);
    // The header "Chọn" ticks or clears every row.
    connect(view_, &platform::GridView::clicked, this, [this] {
        if (grid_->row() == 0 && grid_->col() == 2)
            drawing::TickAll(*grid_, drawing::TickedNames(*grid_).size() < grid_->rowCount() - 1);
    });
    connect(ui_->OK, &QPushButton::clicked, this, &TFViewBlock::ExportTicked);
    if (!FViewBlock)
        FViewBlock = this;
}

TFViewBlock::~TFViewBlock()
{
    if (FViewBlock == this)
        FViewBlock = nullptr;
}

void TFViewBlock::list(TFrameDrawing& frame, bool blocks)
{
    frame_ = &frame;
    blocks_ = blocks;
    const auto& doc = *frame.document();
    const QStringList names = blocks ? drawing::InsertedBlockNames(doc) : drawing::VertexLayerNames(doc);
    drawing::FillPointList(*grid_, names, blocks ? QStringLiteral("Tên khối (Block)") : QStringLiteral("Tên lớp (Layer)"));
    ui_->CheckBox1->setText(blocks ? QStringLiteral("Xuất cả tên khối") : QStringLiteral("Xuất cả tên lớp"));
}

void TFViewBlock::ViewBlock(TFrameDrawing& frame)
{
    list(frame, true);
    if (grid_->rowCount() > 1)
        exec();
}

void TFViewBlock::ViewLayer(TFrameDrawing& frame)
{
    list(frame, false);
    if (grid_->rowCount() > 1)
        exec();
}

void TFViewBlock::ExportTicked()
{
    if (!frame_)
        return;
    const QString target = besideDrawing(*frame_);
    if (!target.isEmpty()) {
        const auto& doc = *frame_->document();
        const QStringList ticked = drawing::TickedNames(*grid_);
        const bool named = ui_->CheckBox1->isChecked();
        tell(*frame_,
             blocks_ ? drawing::ExportBlocksToFile(doc, ticked, named, target)
                     : drawing::ExportLayersToFile(doc, ticked, named, target),
             target);
    }
    accept();
}

TFViewBlock& viewBlock()
{
    if (!FViewBlock)
        new TFViewBlock(QApplication::activeWindow());
    return *FViewBlock;
}
