#pragma once
// Geometry of entities: boxes, distances, flattening into line strings, and
// the affine edits (move, rotate, scale, mirror). Degrees throughout.

#include "platform/cad/entity.h"

#include <functional>
#include <vector>

namespace platform::cad {

class CadDocument;

struct XY {
    double x = 0, y = 0;
};
using LineString = std::vector<XY>;

// x' = a*x + b*y + c, y' = d*x + e*y + f
struct Affine {
    double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
    static Affine translation(double dx, double dy) { return {1, 0, dx, 0, 1, dy}; }
    static Affine rotation(double cx, double cy, double angleDeg);
    static Affine scaling(double cx, double cy, double factor);
    static Affine mirror(double x1, double y1, double x2, double y2);
    Affine then(const Affine& next) const;   // this first, then `next`
    XY apply(double x, double y) const { return {a * x + b * y + c, d * x + e * y + f}; }
    double det() const { return a * e - b * d; }
};

// The entity's box in drawing units. Texts use an estimate of the glyph width.
Box entityBox(const CadDocument& doc, const Entity& e);
// The entity as line strings (arcs divided so a chord strays at most `tol`).
// Inserts give their block's entities transformed; texts their box outline.
void flattenEntity(const CadDocument& doc, const Entity& e, double tol, std::vector<LineString>& out);
// Smallest distance from (x, y) to the drawn entity (0 inside filled hatches).
double distanceToEntity(const CadDocument& doc, const Entity& e, double x, double y, double tol);
// True when any drawn part of the entity lies in the box.
bool entityTouchesBox(const CadDocument& doc, const Entity& e, const Box& box, double tol);
// Applies `m` to the entity's geometry (texts, inserts and arcs turn and scale with it).
void transformEntity(Entity& e, const Affine& m);

// Arc of a bulge segment p->q divided into points (p excluded, q included).
void appendBulgeArc(double px, double py, double bulge, double qx, double qy, double tol, LineString& out);
inline void appendBulgeArc(const PolyVertex& p, const PolyVertex& q, double tol, LineString& out)
{
    appendBulgeArc(p.x, p.y, p.bulge, q.x, q.y, tol, out);
}
// The segment from vertex i of `v` to vertex j, by the bulge of i.
inline void appendBulgeArc(const VertexList& v, size_t i, size_t j, double tol, LineString& out)
{
    appendBulgeArc(v[i].x, v[i].y, v.bulge(i), v[j].x, v[j].y, tol, out);
}
// Circle through three points; false when they are collinear.
bool circleThrough(double x1, double y1, double x2, double y2, double x3, double y3,
                   double* cx, double* cy, double* r);
double segmentDistance(double px, double py, double ax, double ay, double bx, double by);
// A line of text as the view draws it, in units of the text height, from the
// start of its baseline: the advance, the ink's left and right ends, how far
// the ink reaches above and below the baseline, and the font's descent.
struct TextMetrics {
    double advance = 0, left = 0, right = 0, above = 1, below = 0, descent = 0.2;
};
// The view installs the measure of the font it draws with (the engine itself
// has no fonts); until then a line is taken as 0.6 height per character.
using TextMeasure = std::function<TextMetrics(const QString& line)>;
void setTextMeasure(TextMeasure measure);
TextMetrics measureText(const QString& line);
// Text box corners (4) of a text entity: the measured line, the ink included.
void textCorners(const Entity& e, const QString& shown, XY out[4]);
// Area enclosed by a polyline (bulges included), absolute.
double polylineArea(const Entity& e);
double polylineLength(const Entity& e);

} // namespace platform::cad
