#pragma once
// Paper pages (DXF layouts): a sheet of a given size in millimetres, the
// entities drawn on it (frame, title block, notes) and its viewports, each a
// window on the model space at a scale. Drawing units are metres, so a
// viewport at 1:N shows N/1000 metres of the model per millimetre of paper.

#include "platform/cad/entity.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace platform::cad {

struct PaperViewport {
    double centerX = 0, centerY = 0;    // its middle on the sheet, mm
    double width = 0, height = 0;       // on the sheet, mm
    double viewX = 0, viewY = 0;        // the model point at its middle
    double viewHeight = 0;              // model units its height shows
    int id = 2;                         // 1 is the sheet's own viewport (not a window on the model)
    bool on = true;
    int layer = 0;
    // Millimetres of paper per model unit (the scale ezdxf and CAD programs give).
    double scale() const { return viewHeight > 0 ? height / viewHeight : 0; }
    // N of 1:N for drawing units of metres.
    double scaleDenominator() const { return height > 0 ? viewHeight * 1000.0 / height : 0; }
    Box modelBox() const;               // the part of the model it shows
};

struct PaperLayout {
    QString name;
    double paperWidth = 420, paperHeight = 297;   // mm, as the sheet lies (landscape: wider)
    QString paperName;                            // "ISO_A3_(420.00_x_297.00_MM)"
    int tabOrder = 1;
    std::vector<Entity> entities;                 // on the sheet, mm (block-local: id 0)
    std::vector<PaperViewport> viewports;
};

// The sheet sizes offered: "A0" .. "A4"; portrait width and height in mm.
QStringList paperSheetNames();
bool paperSheetSize(const QString& sheet, double* width, double* height);

// A page of sheet `sheet` with one viewport filling it inside a margin of
// `marginMm`, showing the model around (cx, cy) at 1:`denominator`. The
// page's name is `name`. An unknown sheet or a denominator not above 0 gives
// a page with no name.
PaperLayout makePaperLayout(const QString& name, const QString& sheet, bool landscape, double denominator, double cx,
                            double cy, double marginMm = 10);

} // namespace platform::cad
