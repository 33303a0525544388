#pragma once
// The plan actions of the drawing module: point kinds converted, texts and
// point blocks exchanged, blocks and texts rotated and rescaled, elevations
// shifted, points joined, houses, slopes and the wall line types drawn; and
// the surface, route and section actions, which prepare the drawing and
// hand over to the module that owns the model (terrain model, route set-up,
// profile page, section pick-up). Those stay disabled until their module
// registers its hook.

#include <QString>

#include <functional>

class TFrameDrawing;
namespace drawing {
class ToolProtocol;
}

// True when `name` is one of these actions; it has then run on `frame`.
bool RunPlanAction(const QString& name, TFrameDrawing& frame);
// The few that need no drawing (the surface settings, the curve table, the
// profile interpolation), with none active. True when `name` is one.
bool RunPlanActionWithoutDrawing(const QString& name);
// Why the action cannot run ("" when it can, or when it is none of these).
QString PlanActionMissing(const QString& name);

// The click and completion steps of the plan modes.
void registerPlanTools(drawing::ToolProtocol& protocol);
// The steps of the page's point and plan modes, set once, as the first
// drawing frame is made: before any action of the page, so a step another
// module sets on one of these modes afterwards stays.
void registerDrawingPageTools();

// What a module lends the actions it owns: `run` performs one of its
// operations (named as the action module calls it: "Xoabemat",
// "Railytrinh", ...) with an argument; `query` answers a question the
// action asks before it starts ("Triangle", "Vertex": entry counts of the
// model; "Alignment": elements of the chosen route; "ComboBoxDCXLT": the
// chainage format's item index; "TddExists": 1 when the stake file is there).
// `frame` is null for the actions that need no drawing.
struct PlanHook {
    std::function<void(TFrameDrawing* frame, const QString& operation, int argument)> run;
    std::function<int(TFrameDrawing* frame, const QString& question)> query;
};
// Owners: "terrain", "route", "profile", "sections", "coordinates", "kml".
// An empty hook takes the owner's actions away again.
void registerPlanHook(const QString& owner, PlanHook hook);
