#include "surface_actions.h"

#include "surface_forms.h"

#include "terrain/dtm.h"
#include "terrain/dtm_files.h"
#include "terrain/surface_input.h"
#include "terrain/tin_drawing.h"

#include "drawing/ui/frame_drawing.h"
#include "drawing/ui/plan_actions.h"

#include "platform/cad/document.h"
#include "platform/core/dialogs.h"

#include <QApplication>
#include <QFileInfo>

#include <map>

namespace {

// One model per drawing frame, dropped with its frame.
std::map<const TFrameDrawing*, terrain::TDTM>& models()
{
    static std::map<const TFrameDrawing*, terrain::TDTM> m;
    return m;
}

terrain::TDTM& modelOf(TFrameDrawing* frame)
{
    auto it = models().find(frame);
    if (it == models().end()) {
        it = models().emplace(frame, terrain::TDTM()).first;
        QObject::connect(frame, &QObject::destroyed, [frame] { models().erase(frame); });
        // The model is kept beside its drawing: written after every save of
        // the drawing once it holds vertices, read back by "LoadBeMat".
        frame->saveTerrain = [frame](const QString&) {
            const auto found = models().find(frame);
            if (found != models().end() && found->second.vertexCount() > 1)
                terrain::SaveDTM(found->second, frame->FileNameDWG);
        };
        frame->loadTerrain = [frame](const QString& drawingPath) {
            if (!terrain::HasDTMFiles(drawingPath)) {
                platform::showError(QStringLiteral("BRELKO2019"), QStringLiteral("Không có tệp mô hình bề mặt của bản vẽ %1")
                                                                      .arg(QFileInfo(drawingPath).fileName()));
                return;
            }
            terrain::LoadDTM(modelOf(frame), drawingPath);   // says itself what it could not read
        };
    }
    return it->second;
}

// The settings form over this drawing, modal and centred on the window.
void showSettings(TFrameDrawing* frame)
{
    TContSet& form = ContSet();
    form.activeDrawing = [frame] { return frame ? frame->document() : nullptr; };
    if (QWidget* top = QApplication::activeWindow())
        form.move(top->geometry().center() - QPoint(form.width() / 2, form.height() / 2));
    form.exec();
    form.activeDrawing = nullptr;
}

std::vector<terrain::SurfaceLayer> surfaceLayers(TFrameDrawing* frame)
{
    TContSet& form = ContSet();
    if (frame)
        form.Getlayers(*frame->document());
    return form.layerRows();
}

void run(TFrameDrawing* frame, const QString& op, int)
{
    if (op == QLatin1String("ContSet")) {
        showSettings(frame);
        return;
    }
    if (!frame)
        return;
    terrain::TDTM& dtm = modelOf(frame);
    platform::cad::CadDocument& doc = *frame->document();
    const terrain::SurfaceSettings& settings = terrain::CurrentSurfaceSettings();
    bool drawn = true;
    if (op == QLatin1String("GatherSurfaceData")) {
        // No data: the settings say where the data comes from.
        if (!terrain::GatherSurfaceData(dtm, doc, surfaceLayers(frame), settings))
            showSettings(frame);
        drawn = false;
    } else if (op == QLatin1String("DrawSurfaceCommand")) {
        if (!terrain::DrawSurfaceCommand(dtm, doc, surfaceLayers(frame), settings))
            showSettings(frame);
    } else if (op == QLatin1String("DrawContoursCommand")) {
        if (!terrain::DrawContoursCommand(dtm, doc, surfaceLayers(frame), settings))
            showSettings(frame);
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
    const terrain::TDTM& dtm = modelOf(frame);
    if (question == QLatin1String("Triangle"))
        return int(dtm.Triangle.size());
    if (question == QLatin1String("Vertex"))
        return dtm.vertexCount();
    return 0;
}

} // namespace

void RegisterTerrainActions()
{
    registerPlanHook(QStringLiteral("terrain"), {run, query});
}
