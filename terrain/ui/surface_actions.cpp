/*
 * Dispatches the terrain commands of a drawing window by name. RegisterTerrainActions hands run
 * and query to the plan actions; run then works on the model TerrainModelOf keeps for the frame,
 * taking layer rows from the shared ContSet form and numbers from the current surface settings,
 * which that form writes when it closes. A gather, surface or contour command that fails opens the
 * settings form, while region and editing commands go on to the tools in surface_tools.h.
 */
#include "surface_actions.h"

#include "surface_forms.h"
#include "surface_tools.h"

#include "terrain/dtm.h"
#include "terrain/dtm_files.h"
#include "terrain/surface_input.h"
#include "terrain/surface_limits.h"
#include "terrain/tin_drawing.h"

#include "drawing/tool_protocol.h"
#include "drawing/ui/frame_drawing.h"
#include "drawing/ui/plan_actions.h"

#include "platform/cad/document.h"
#include "platform/core/dialogs.h"

#include <QApplication>
#include <QFileInfo>

#include <tuple>

namespace {

// The region actions: which region and which elevations (0: none of them).
int RegionToolKind(const QString& op)
{
    // The order carries the meaning: position plus one is the kind StartRegionTool takes, so
    // "ChenVdiemPLDTM" gives 2 and "ChenVdiemPLDCao" gives 4.
    const char* const names[] = {"ChenVdiemTichchuotDTM", "ChenVdiemPLDTM", "ChenVdiemTichchuotDCao", "ChenVdiemPLDCao"};
    for (int k = 0; k < 4; ++k)
        if (op == QLatin1String(names[k]))
            return k + 1;
    return 0;
}

std::vector<terrain::SurfaceLayer> surfaceLayers(TFrameDrawing* frame)
{
    // The grid is refreshed from the drawing before it is read, so the rows match its present
    // layers; without a frame they are returned as they stand.
    TContSet& form = ContSet();
    if (frame)
        form.Getlayers(*frame->document());
    return form.layerRows();
}

void run(TFrameDrawing* frame, const QString& op, int)
{
    // Answered before the frame check because the form can also open with no drawing.
    if (op == QLatin1String("ContSet")) {
        ShowSurfaceSettings(frame);
        return;
    }
    if (!frame)
        return;
    terrain::TDTM& dtm = TerrainModelOf(frame);
    platform::cad::CadDocument& doc = *frame->document();
    const terrain::SurfaceSettings& settings = terrain::CurrentSurfaceSettings();
    // Branches that leave this true share the one VecadUpdate at the end; those that start a tool
    // or show a message return before it.
    bool drawn = true;
    if (op == QLatin1String("GatherSurfaceData")) {
        // No data: the settings say where the data comes from.
        if (!terrain::GatherSurfaceData(dtm, doc, surfaceLayers(frame), settings))
            ShowSurfaceSettings(frame);
        drawn = false;
    } else if (op == QLatin1String("DrawSurfaceCommand")) {
        if (!terrain::DrawSurfaceCommand(dtm, doc, surfaceLayers(frame), settings))
            ShowSurfaceSettings(frame);
    } else if (op == QLatin1String("DrawContoursCommand")) {
        if (!terrain::DrawContoursCommand(dtm, doc, surfaceLayers(frame), settings))
            ShowSurfaceSettings(frame);
    } else if (op == QLatin1String("Redraw")) {
        terrain::XoaLines(doc, settings);
        terrain::Draw(dtm, doc, settings);
    } else if (op == QLatin1String("Xoabemat")) {
        dtm.Xoabemat(&doc);
    } else if (op == QLatin1String("UpdatePointDTM")) {
        terrain::UpdatePointDTM(dtm, doc);
    } else if (op == QLatin1String("LoadBeMat")) {
        frame->LoadBeMat();
        drawn = false;
    } else if (op == QLatin1String("FreeBao")) {
        terrain::FreeBao();
        drawn = false;
    } else if (op == QLatin1String("FreeLothung")) {
        terrain::FreeLothung();
        // RegionToolKind gives 0 for any other name, which makes this condition false and lets the
        // chain go on.
        drawn = false;
    } else if (const int kind = RegionToolKind(op)) {
        StartRegionTool(*frame, kind);
        return;
    } else if (PrepareTerrainTool(*frame, op)) {
        return;   // the tool starts next
    } else {
        platform::showMessage(QStringLiteral("BRELKO2019"), PlanActionMissing(op));
        return;
    }
    if (drawn)
        frame->VecadUpdate();
}

int query(TFrameDrawing* frame, const QString& question)
{
    if (!frame)
        return 0;
    const terrain::TDTM& dtm = TerrainModelOf(frame);
    if (question == QLatin1String("Triangle"))
        return int(dtm.Triangle.size());
    if (question == QLatin1String("Vertex"))
        return dtm.tPoints;   // entries: the placeholder and the vertices
    return 0;
}

} // namespace

void ShowSurfaceSettings(TFrameDrawing* frame)
{
    TContSet& form = ContSet();
    // The form is shared, so its two callbacks are lent to this frame for the length of exec and
    // put back afterwards. A pick button calls pickLayer before exec returns, while it still
    // points at this frame.
    const auto saved = std::pair{form.activeDrawing, form.pickLayer};
    form.activeDrawing = [frame] { return frame ? frame->document() : nullptr; };
    // the pick buttons: the form closes and the layer is picked in this drawing
    form.pickLayer = [frame] {
        if (frame)
            drawing::toolProtocol().startTool(*frame, 81);
    };
    form.resize(TContSet::designSize(form.scaleFactor ? form.scaleFactor() : 1.0));
    if (QWidget* top = QApplication::activeWindow(); top && top != &form)
        form.move(top->geometry().center() - QPoint(form.width() / 2, form.height() / 2));
    form.exec();
    std::tie(form.activeDrawing, form.pickLayer) = saved;
}

void RegisterTerrainActions()
{
    // The static initialiser runs once, so a second call does not register the tools again; the
    // plan hook below is registered on each call.
    static const bool tools = [] {
        RegisterTerrainTools(drawing::toolProtocol());
        return true;
    }();
    (void)tools;
    registerPlanHook(QStringLiteral("terrain"), {run, query});
}
