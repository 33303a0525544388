/*
 * Registers a plan hook under "coordinates" that maps two operation names to the drawing of houses
 * and edge lines.
 */
#include "coordinates/ui/coordinate_drawing_actions.h"

#include "coordinates/house_codes.h"
#include "drawing/ui/frame_drawing.h"
#include "drawing/ui/plan_actions.h"
#include "platform/core/dialogs.h"

void RegisterCoordinateDrawingActions()
{
    PlanHook hook;
    hook.run = [](TFrameDrawing* frame, const QString& operation, int) {
        if (!frame || !frame->document())
            return;
        platform::cad::CadDocument& doc = *frame->document();
        if (operation == QLatin1String("DrawHouseFromCorners"))
            coordinates::NoiNha(doc);
        else if (operation == QLatin1String("JoinPointsByDescCode"))
            coordinates::NoiDuong(doc);
        else
            return;
        // Reached only after one of the two operations has run; an unknown name returns before it.
        frame->VecadUpdate();
    };
    hook.query = [](TFrameDrawing*, const QString&) { return 0; };
    registerPlanHook(QStringLiteral("coordinates"), hook);
}
