#pragma once
// Closing a curve between two drawn tangent lines that meet at an apex: a
// circular curve of given radius (tool 202), tangent length (252) or
// external distance (253), or a curve with two symmetric clothoid
// transitions of given radius and transition length (203). The picked lines
// are erased and replaced by the shortened tangents, the transitions and the
// arc on "Timtuyen", with the tangents to the apex on "Noidinh" on request.
// Input is checked before anything is erased: a refusal leaves the drawing
// as it was.

#include "route/setup/route_records.h"

#include "platform/cad/entity.h"

#include <QString>

#include <functional>
#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace route_setup {

// A picked tangent line: its ends (survey coordinates) and its entity.
struct PickedLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    platform::cad::EntityId id = 0;
};
// The line under the cursor (false when it is no line).
bool GetCoordinateSelect(const platform::cad::CadDocument& doc, platform::cad::EntityId id, PickedLine* out);

// Orders the ends of two lines into A (far end of the first), D (the shared
// end, matched on both coordinates within 1e-5) and B; false when the lines
// share no end.
bool XacToadoDinh(const PickedLine& l1, const PickedLine& l2, double A[2], double D[2], double B[2]);

struct CurveElementsIn {
    int tool = 202;   // 202 R given, 252 T given, 253 P given, 203 transitions
    double R = 0, T = 0, P = 0, L = 0;
};
struct CurveClosure {
    double A[2]{}, D[2]{}, B[2]{};
    double h = 0, alpha = 0;   // angle at D clockwise from D→A to D→B; apex angle
    double R = 0, L = 0, T = 0, P = 0, K = 0;
    double C[2]{};              // arc centre
};
// The elements and the centre; an empty text when they can be drawn, else
// the refusal ("Không thể đóng cong Clothoid với thông số này", ...).
QString Tinhtoadotam(const CurveElementsIn& in, CurveClosure* c);

// Where the drawn curve is copied (the web map, when it is there): each
// polyline with its colour and width. Empty: nothing is copied.
using CurveMapCopy = std::function<void(const std::vector<std::pair<double, double>>& northEast, int colour, int width)>;
CurveMapCopy& curveMapCopy();

// Draws a closed curve in place of the two lines (erased). `joinApex`:
// CheckBoxNoidinhtuyen.
void DrawClosedCurve(platform::cad::CadDocument& doc, const CurveClosure& c, bool transition, bool joinApex,
                     platform::cad::EntityId line1, platform::cad::EntityId line2);

// The whole closing: checks, elements, drawing. The refusal text, empty on
// success.
QString CloseCurve(platform::cad::CadDocument& doc, const PickedLine& l1, const PickedLine& l2, const CurveElementsIn& in,
                   bool joinApex, CurveClosure* out = nullptr);

} // namespace route_setup
