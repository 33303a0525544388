#pragma once
// The drawing the drawing benches convert: lines, 3D polylines, circles, arcs
// and texts over a sheet of about 5 x 5 km around (500000, 2300000), one
// kind after the other; with `pointsForCurves`, points in place of the
// circles and arcs (the kinds ogr2ogr writes back as themselves).

#include "platform/cad/document.h"
#include "platform/cad/entity.h"

#include <QString>

#include <cmath>
#include <utility>

namespace bench_drawing {

inline void fillSampleDrawing(platform::cad::CadDocument& doc, int n, bool pointsForCurves = false)
{
    namespace cad = platform::cad;
    doc.FileNew();
    const int side = int(std::ceil(std::sqrt(double(n))));
    const double step = 5000.0 / side;
    for (int i = 0; i < n; ++i) {
        const double x = 497500 + (i % side) * step, y = 2297500 + (i / side) * step;
        switch (i % 5) {
        case 0: doc.AddLine(x, y, 1.5, x + 3, y + 2, 1.6); break;
        case 1: {
            cad::Entity e;
            e.type = cad::EntityType::Polyline;
            e.is3d = true;
            e.v = {{x, y, 2}, {x + 2, y, 2.1}, {x + 2, y + 2, 2.2}};
            doc.addEntity(std::move(e));
            break;
        }
        case 2:
            if (pointsForCurves)
                doc.AddPoint(x, y, 3);
            else
                doc.AddCircle(x, y, 0, 1);
            break;
        case 3:
            if (pointsForCurves)
                doc.AddPoint(x + 1, y + 1, 4);
            else
                doc.AddArc(x, y, 0, 1.5, 10, 120);
            break;
        default: doc.AddText(QStringLiteral("Mốc %1").arg(i), x, y, 0, 1); break;
        }
    }
}

} // namespace bench_drawing
