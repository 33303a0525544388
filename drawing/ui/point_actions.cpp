/*
 * Turns named actions into point work on the drawing: entities from the whole drawing, the
 * selection or a picked layer are written to a coordinate file, or their vertices become point
 * blocks or elevation texts. RunPointAction() either does the job at once or starts a numbered
 * tool mode, and registerPointTools() supplies the click and finish steps through which those
 * modes do their work. Both walk the tables kClickTools and kExports, so an action name and its
 * mode stay paired there. A picked layer or block name travels through the shared tool state. The
 * list window at the end exports ticked blocks or layers through the same file naming and
 * reporting helpers.
 */
#include "drawing/ui/point_actions.h"

#include "drawing/add_point.h"
#include "drawing/frame_tools.h"
#include "drawing/point_editing.h"
#include "drawing/point_export.h"
#include "drawing/tool_protocol.h"
#include "drawing/point_lists.h"
#include "drawing/vertex_conversions.h"
#include "drawing/ui/form_add.h"
#include "drawing/ui/frame_drawing.h"
#include "drawing/ui/plan_dialogs.h"
#include "platform/cad/commands.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/progress.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/ui/grid_view.h"

#include "ui_view_block.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>

// The first window constructed stores itself here and its destructor clears it again, so the
// pointer is null or points to a living window.
TFViewBlock* FViewBlock = nullptr;

namespace {

const QString kCaption = QStringLiteral("Xuất điểm");

// A long conversion lets the window breathe between points, so "Dừng" (or
// F9) reaches the stop flag it polls.
bool pumpedStop(TFrameDrawing& f)
{
    // Events are handled first, so a click or key that raises the stop flag is already visible in
    // the read that follows.
    platform::pumpEvents();
    return f.stopRequested();
}
// Label and pattern alternate between the '|' signs; askSaveName() depends on that pairing when it
// picks the labels out.
const char* const kFilterXyz = "Tệp số liệu tọa độ (*.xyz)|*.xyz|Tất cả tệp text (*.*)|*.*";
const char* const kFilterXyh = "Tệp số liệu tọa độ (*.xyh)|*.xyh|Tất cả tệp text (*.*)|*.*";

// The frame's file dialog (tests answer it), or Qt's.
QString askSaveName(const QString& title, const char* filter, const QString& name = {})
{
    DrawingFileRequest r{title, QString::fromUtf8(filter), 1, name};
    // A hook that is set replaces the window completely and receives the filter in its '|' form.
    // An empty path from either source means that no file was chosen.
    if (auto& hook = TFrameDrawing::fileDialog())
        return hook(r, true).path;
    const QStringList parts = r.filter.split(QLatin1Char('|'));
    QStringList filters;
    // Qt needs only the labels, because each carries its pattern in parentheses. "A
    // (*.xyz)|*.xyz|B (*.*)|*.*" splits into four parts, of which parts 0 and 2 are kept and
    // joined with ";;". A last label without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i];
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, name, filters.join(QStringLiteral(";;")));
}

// No name, or still the placeholder name, means there is no file to write beside. The comparison
// is exact, so a full path that merely ends in "Drawing.dwg" counts as saved.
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
    // The count is filled in before the path is appended, so a "%1" inside a file name is not
    // taken for the placeholder.
    f.showPrompt(QStringLiteral("Đã ghi %1 dòng vào tệp ").arg(r.lines) + target);
}

// The name a chosen file becomes, or "" (said why) when it would be the drawing itself.
QString targetOf(TFrameDrawing& f, const QString& chosen, const QString& extension)
{
    QString refusal;
    // An unsaved drawing passes an empty name for itself, because it has no file of its own that
    // the target could overwrite.
    const QString target = drawing::PointExportTarget(chosen, extension, unsaved(f) ? QString() : f.FileNameDWG, &refusal);
    if (target.isEmpty())
        platform::showError(kCaption, refusal);
    return target;
}

// The ".xyz" beside the drawing; an unsaved drawing asks for the name.
QString besideDrawing(TFrameDrawing& f)
{
    // The result is empty both when the dialog is cancelled and when targetOf() refuses the name.
    // The refusal has been shown by then, so callers just stop on an empty name.
    if (unsaved(f)) {
        const QString chosen = askSaveName(QStringLiteral("Ghi tệp số liệu tọa độ X Y Z"), kFilterXyz);
        return chosen.isEmpty() ? QString() : targetOf(f, chosen, QStringLiteral(".xyz"));
    }
    return drawing::DrawingBaseName(f.FileNameDWG) + QStringLiteral(".xyz");
}


// The block kind of each survey point export (the layer forms take the
// lower-case spelling; the writers compare without regard to case).
struct PointExport {
    // `whole` runs the export at once; `selection` and `layer` start the mode number that stands
    // after them.
    const char* whole;
    const char* selection;
    int selectionMode;
    const char* layer;
    int layerMode;
    const char* kind;    // nullptr: control points; "": numeric texts
};
// A new row is enough to add an export: registerPointTools() and RunPointAction() both loop over
// this table. Its two mode numbers must not be used by another tool.
const PointExport kExports[] = {
    {"XuatDiemSD", "XuatSDSLE", 20, "XuatSDCL", 73, "Point"},
    {"XuatDSV", "XuatDVQSLE", 21, "XuatDVQCL", 75, "Pointx"},
    {"XuatDTim", "XuatDTIMSLE", 22, "XuatDTIMCl", 77, "Pointx1"},
    {"XuatBM", "XuatBMSLE", 23, "XuatBMCl", 79, nullptr},
    {"XuatText", "XuatTextSe", 70, "XuatTextCl", 71, ""},
};

enum class Scope { Whole, Selection, Layer };

// Layer scope takes the name from the shared tool state, so the pick must be stored there before
// this is called. The result is a separate list of ids that callers can work through while the
// drawing changes.
std::vector<drawing::EntityId> scopeOf(const platform::cad::CadDocument& doc, Scope scope)
{
    switch (scope) {
    case Scope::Selection:
        return drawing::SelectedEntities(doc);
    case Scope::Layer:
        return drawing::EntitiesOnLayer(doc, drawing::toolState().PickedLayerName);
    default:
        return drawing::AllEntities(doc);
    }
}

// The writing operations: the save dialog, then the writer on the scope.
void writePoints(TFrameDrawing& f, const PointExport& x, Scope scope)
{
    // The null test comes first because `kind` may only be read when it is not null. Null selects
    // the control point writer, "" the numeric texts, and other values such as "Pointx" name the
    // blocks to export.
    const bool control = !x.kind;
    const bool texts = x.kind && !*x.kind;
    // The picked layer's name is proposed as the file name; the other scopes propose none.
    const QString layerName = scope == Scope::Layer ? drawing::toolState().PickedLayerName : QString();
    const QString chosen =
        control ? askSaveName(QStringLiteral("Ghi tệp số liệu tọa độ X Y H"), kFilterXyh, layerName)
        : texts ? askSaveName(QStringLiteral("Ghi tệp text ra X Y Z"), kFilterXyz, layerName)
                : askSaveName(QStringLiteral("Ghi tệp số liệu tọa độ X Y Z"), kFilterXyz, layerName);
    if (chosen.isEmpty())
        return;
    const QString target = targetOf(f, chosen, control ? QStringLiteral(".xyh") : QStringLiteral(".xyz"));
    if (target.isEmpty())
        return;
    const auto& doc = *f.document();
    const auto ids = scopeOf(doc, scope);
    if (control) {
        tell(f, drawing::ExportControlPoints(doc, ids, target, true), target);
    } else if (texts) {
        // the picked layer takes all its texts; the other scopes ask for the filter
        TextLayerFilter filter;
        if (scope != Scope::Layer) {
            // Closing the filter form ends the export with nothing written, although a file name
            // has been chosen already.
            const auto chosenFilter = planForms().textFilter(TextLayerNames(doc));
            if (!chosenFilter)
                return;
            filter = *chosenFilter;
        }
        // With both kinds of text switched off there is nothing to export, so the target is not
        // touched.
        if (!filter.texts && !filter.mtexts)
            return;
        tell(f, drawing::ExportNumericTexts(doc, ids, target, filter.texts, filter.mtexts, filter.layer), target);
    } else {
        const QString kind = scope == Scope::Layer ? QString::fromLatin1(x.kind).toLower() : QString::fromLatin1(x.kind);
        tell(f, drawing::ExportPointBlocks(doc, ids, kind, target), target);
    }
}

// A layer or block name as part of a file name: no folder steps.
QString fileNamePart(const QString& name)
{
    // For example "A/B:1" becomes "A_B_1", and "..\x" first becomes ".._x" and then "_._x", since
    // a leading dot is replaced as well. Control characters below 32 also turn into '_'.
    QString out = name.trimmed();
    for (QChar& c : out)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('*')
            || c == QLatin1Char('?') || c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>')
            || c == QLatin1Char('|') || c.unicode() < 32)
            c = QLatin1Char('_');
    if (out.startsWith(QLatin1Char('.')))
        out[0] = QLatin1Char('_');
    return out;
}

// The ".xyz" beside the drawing named "<drawing>_<part>.xyz".
QString besideDrawingNamed(TFrameDrawing& f, const QString& part)
{
    const QString plain = besideDrawing(f);
    if (plain.isEmpty())
        return {};
    // The four characters cut off are ".xyz", so "plan.xyz" with the part "TIM 1" gives "plan_TIM
    // 1.xyz".
    return plain.left(plain.size() - 4) + QLatin1Char('_') + fileNamePart(part) + QStringLiteral(".xyz");
}

void exportVertices(TFrameDrawing& f, Scope scope, const QString& suffix = {})
{
    const QString target = suffix.isEmpty() ? besideDrawing(f) : besideDrawingNamed(f, suffix);
    if (!target.isEmpty())
        tell(f, drawing::ExportVertexPoints(*f.document(), scopeOf(*f.document(), scope), target), target);
}

// A block name in `onlyBlock` serves twice: it becomes part of the file name and is handed to the
// writer. When it is empty the file takes the drawing's plain name.
void exportInserts(TFrameDrawing& f, Scope scope, const QString& onlyBlock = {})
{
    const QString target = onlyBlock.isEmpty() ? besideDrawing(f) : besideDrawingNamed(f, onlyBlock);
    if (!target.isEmpty())
        tell(f, drawing::ExportInsertPoints(*f.document(), scopeOf(*f.document(), scope), target, onlyBlock), target);
}

void verticesToBlocks(TFrameDrawing& f, Scope scope, drawing::PointKind kind)
{
    const auto o = planForms().vertexBlocks(kind);
    if (!o)
        return;   // closed without OK: nothing changes
    // The ids are listed before anything is inserted, so blocks added by this run are not among
    // its own sources.
    const auto ids = scopeOf(*f.document(), scope);
    // Cleared before the run so that an earlier stop does not end it at once, and again afterwards
    // so that a stop meant for this run does not reach the next one.
    f.clearStop();
    const int n = drawing::VerticesToPointBlocks(*f.document(), ids, *o, [&f] { return pumpedStop(f); });
    f.clearStop();
    f.VecadUpdate();
    f.showPrompt(QStringLiteral("Đã chèn %1 điểm").arg(n));
}

// Follows the same steps as verticesToBlocks() with the text form in front: no answer changes
// nothing, the sources are listed before the first text is added, and the stop flag is cleared on
// both sides of the run.
void verticesToTexts(TFrameDrawing& f, Scope scope)
{
    const auto o = planForms().vertexTexts();
    if (!o)
        return;
    const auto ids = scopeOf(*f.document(), scope);
    f.clearStop();
    const int n = drawing::VerticesToElevationTexts(*f.document(), ids, *o, [&f] { return pumpedStop(f); });
    f.clearStop();
    f.VecadUpdate();
    f.showPrompt(QStringLiteral("Đã ghi %1 text độ cao").arg(n));
}

// Null when the tool runs in a host that is not a drawing frame; the steps below then do nothing.
TFrameDrawing* frameOf(drawing::ToolContext& ctx) { return dynamic_cast<TFrameDrawing*>(&ctx.host); }

// ---- points by click ----

struct ClickTool {
    const char* action;
    // Serves as the protocol's mode number and also as the number given to the insert form and the
    // insert dialog, so it cannot be changed for one of them alone.
    int mode;
    const char* blockFile;
    const char* startPrompt;
    const char* donePrompt;
};
const ClickTool kClickTools[] = {
    {"ChenDSD", 1, "point.dwg", "Thêm điểm Softdesk, thứ...", "Đã thêm điểm Softdesk, thứ..."},
    {"ChenDVQ", 2, "pointx.dwg", "Thêm điểm brelko, thứ...", "Đã thêm điểm brelko, thứ..."},
    {"ChenDTim", 3, "pointx1.dwg", "Thêm điểm tim tuyến, thứ...", "Đã thêm điểm tim tuyến, thứ..."},
    {"ChenDCC2", 4, "dcc2.dwg", "Thêm điểm ĐCC2, thứ...", "Đã thêm điểm ĐCC2, thứ tự..."},
    {"ChenDGPS", 5, "gps.dwg", "Thêm điểm GPS, thứ...", "Đã thêm điểm GPS, thứ tự..."},
    {"ChenDT", 6, "dinh1.dwg", "Thêm đỉnh tuyến, thứ...", "Đã thêm đỉnh tuyến, thứ tự..."},
    {"ChenGPMB", 7, "gpmb.dwg", "Thêm cọc GPMB, thứ...", "Đã thêm cọc GPMB, thứ tự..."},
};

} // namespace

// The click tools are registered as complete modes, while the exports and conversions only get a
// finish or click step attached to their number. Selection modes work when the selection is
// finished, the picking modes on a click.
void registerPointTools(drawing::ToolProtocol& protocol)
{
    using drawing::ToolContext;
    for (const ClickTool& t : kClickTools) {
        drawing::ToolMode m;
        m.mode = t.mode;
        m.command = platform::cad::CmdPointInput;
        // The row is captured by value, so the step keeps its own copy; the strings in it are
        // literals and last as long as the program.
        m.start = [t](ToolContext& ctx) {
            ctx.prompt(QString::fromUtf8(t.startPrompt) + formAdd().grid().cell(0, 1));
        };
        m.click = [t](ToolContext& ctx) {
            if (auto& dialog = pointInsertDialog())
                dialog(t.mode, ctx.doc);
            drawing::AddPointState& s = drawing::addPointState();
            // Counting the clicks made here, the first finds 0 and shows no message, and the
            // second finds 1, announces 2 and leaves 2.
            if (s.ChenD > 0)
                ctx.prompt(QString::fromUtf8(t.donePrompt) + QString::number(s.ChenD + 1));
            s.ChenD += 1;
        };
        protocol.registerMode(std::move(m));
    }
    for (const PointExport& x : kExports) {
        protocol.setFinish(x.selectionMode, [x](ToolContext& ctx) {
            if (TFrameDrawing* f = frameOf(ctx))
                writePoints(*f, x, Scope::Selection);
        });
        // writePoints() finds the layer in the shared tool state, so it has to run as the
        // continuation of the pick and not before it.
        protocol.setClick(x.layerMode, drawing::layerPickThen([x](ToolContext& ctx) {
            if (TFrameDrawing* f = frameOf(ctx))
                writePoints(*f, x, Scope::Layer);
        }));
    }
    // Takes a plain function pointer, so the lambdas passed to it cannot capture anything; scope
    // and point kind are therefore written out in each one.
    const auto onFrame = [](void (*op)(TFrameDrawing&)) {
        return [op](ToolContext& ctx) {
            if (TFrameDrawing* f = frameOf(ctx))
                op(*f);
        };
    };
    protocol.setFinish(1056, onFrame([](TFrameDrawing& f) { verticesToBlocks(f, Scope::Selection, drawing::PointKind::Point); }));
    protocol.setFinish(1059, onFrame([](TFrameDrawing& f) { verticesToBlocks(f, Scope::Selection, drawing::PointKind::Pointx); }));
    protocol.setFinish(1057, onFrame([](TFrameDrawing& f) { exportVertices(f, Scope::Selection); }));
    protocol.setFinish(1058, onFrame([](TFrameDrawing& f) { verticesToTexts(f, Scope::Selection); }));
    protocol.setFinish(3057, onFrame([](TFrameDrawing& f) { exportInserts(f, Scope::Selection); }));
    protocol.setClick(90, [](ToolContext& ctx) {
        ctx.state.PickedLayerName = drawing::GetLayerUnderCursor(ctx.controller);
        if (TFrameDrawing* f = frameOf(ctx); f && !ctx.state.PickedLayerName.isEmpty()) {
            // A local copy, because an unsaved drawing opens a save dialog next. The file name and
            // the entity list then use the same layer even if the shared state changes meanwhile.
            const QString layer = ctx.state.PickedLayerName;
            const QString target = besideDrawingNamed(*f, layer);
            if (!target.isEmpty())
                tell(*f, drawing::ExportVertexPoints(ctx.doc, drawing::EntitiesOnLayer(ctx.doc, layer), target), target);
        }
    });
    // The click only supplies a block name. The export then covers the whole drawing, and an empty
    // name ends the click without a message.
    protocol.setClick(91, [](ToolContext& ctx) {
        ctx.state.PickedBlockName = drawing::GetBlockNameUnderCursor(ctx.controller);
        if (TFrameDrawing* f = frameOf(ctx); f && !ctx.state.PickedBlockName.isEmpty())
            exportInserts(*f, Scope::Whole, ctx.state.PickedBlockName);
    });
}

// True means the name was recognised, not that something was written: cancelling a form or a save
// dialog still returns true. An unknown name returns false and changes nothing. The frame must
// have a document, since it is dereferenced before the name is looked at.
bool RunPointAction(const QString& name, TFrameDrawing& f)
{
    platform::cad::CadDocument& doc = *f.document();
    for (const ClickTool& t : kClickTools)
        if (name == QLatin1String(t.action)) {
            TFormAdd& form = formAdd();
            // The click step counts from here, so each start of a tool begins again at 0.
            drawing::addPointState().ChenD = 0;
            form.Edit4->setText(QString::fromLatin1(t.blockFile));
            // Modes 4 and 5, the ĐCC2 and GPS points, preset the fourth entry of CBox3; the other
            // modes leave the box as it stands.
            if (t.mode == 4 || t.mode == 5)
                form.CBox3->setCurrentIndex(3);
            form.Propose(t.mode);
            drawing::toolProtocol().startTool(f, t.mode);
            return true;
        }
    for (const PointExport& x : kExports) {
        if (name == QLatin1String(x.whole)) {
            writePoints(f, x, Scope::Whole);
            return true;
        }
        // For example "XuatSDSLE" starts mode 20, whose finish step exports the selection, and
        // "XuatSDCL" starts mode 73, whose click step exports the picked layer.
        if (name == QLatin1String(x.selection) || name == QLatin1String(x.layer)) {
            drawing::toolProtocol().startTool(f, name == QLatin1String(x.selection) ? x.selectionMode : x.layerMode);
            return true;
        }
    }
    // These actions only start a mode. The numbers must match those given steps in
    // registerPointTools(): "EntityToPointSD" starts 1056, whose finish step runs
    // verticesToBlocks() on the selection.
    static const std::pair<const char*, int> kScopeModes[] = {
        {"EntityToPointSD", 1056}, {"EntityToPointSEVQ", 1059}, {"EntityToFileSe", 1057}, {"EntityToTextSe", 1058},
        {"BlockToXyzse", 3057},    {"SelectLayertoXYZ", 90},    {"BlockSelecktoXYZ", 91},
    };
    for (const auto& [action, mode] : kScopeModes)
        if (name == QLatin1String(action)) {
            drawing::toolProtocol().startTool(f, mode);
            return true;
        }
    if (name == QLatin1String("EntityAllToPoint"))
        verticesToBlocks(f, Scope::Whole, drawing::PointKind::Point);
    else if (name == QLatin1String("EntityAllToPointVQ"))
        verticesToBlocks(f, Scope::Whole, drawing::PointKind::Pointx);
    else if (name == QLatin1String("EntityToText"))
        verticesToTexts(f, Scope::Whole);
    else if (name == QLatin1String("EntityToFile"))
        exportVertices(f, Scope::Whole);
    else if (name == QLatin1String("BlockToXYZ"))
        exportInserts(f, Scope::Whole);
    else if (name == QLatin1String("Doibanve3Dthanh2D")) {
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
    // Row 0 is the heading, so rowCount() - 1 is the number of listed names; the tick-all test and
    // the checks before exec() count on this.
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
        // Clears only when every name is ticked already. With 5 names the grid has 6 rows: 3
        // ticked gives 3 < 5 and ticks them all, 5 ticked gives 5 < 5 and clears them.
        if (grid_->row() == 0 && grid_->col() == 2)
            drawing::TickAll(*grid_, drawing::TickedNames(*grid_).size() < grid_->rowCount() - 1);
    });
    connect(ui_->OK, &QPushButton::clicked, this, &TFViewBlock::ExportTicked);
    if (!FViewBlock)
        FViewBlock = this;
}

// Members are destroyed before the QWidget base deletes its child widgets, so without the explicit
// delete the view would still exist after grid_ was gone. Qt takes a child deleted early out of
// its parent, so it is not deleted twice.
TFViewBlock::~TFViewBlock()
{
    // the view goes before the grid it shows
    delete view_;
    view_ = nullptr;
    if (FViewBlock == this)
        FViewBlock = nullptr;
}

void TFViewBlock::list(TFrameDrawing& frame, bool blocks)
{
    // Kept as a plain pointer for ExportTicked(), so the frame has to outlive the time this list
    // is in use.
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

// Works on what list() stored last: blocks_ decides whether the ticked names are read as blocks or
// as layers. Before the first list() there is no frame and the call does nothing; after that the
// window closes whether or not a file was written.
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

// The constructor registers the new window in FViewBlock, which is why the result of `new` is not
// kept here. The active window becomes its parent and deletes it; the destructor then clears the
// pointer and the next call makes a new window.
TFViewBlock& viewBlock()
{
    if (!FViewBlock)
        new TFViewBlock(QApplication::activeWindow());
    return *FViewBlock;
}
