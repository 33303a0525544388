/*
 * Carries a levelling run into a drawing in three steps: the run's legs become a figure of names
 * and observations, a coordinate file gives the names their positions, and the figure is drawn on
 * one layer. Observations refer to points by index into the name list, and x, y and placed run
 * parallel to that list, so its order must not change once the figure is built. Points start
 * without position and the drawing skips those, so coordinates have to be read before drawing.
 */
#include "network/levelling/levelling_drawing.h"

#include "common/a_string_list.h"
#include "common/column_rules.h"
#include "common/line_text.h"
#include "common/names.h"
#include "common/plane_geometry.h"
#include "drawing/point_blocks.h"
#include "network/plane/network_diagram.h"
#include "network/plane/plane_file.h"
#include "platform/cad/document.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QHash>

#include <cmath>

namespace levelling {

using platform::cad::CadDocument;

namespace {

constexpr double kPi = 3.14159265358979323846;
// The arrow's turn off the chord, matching the bend of the line (radians).
constexpr double kArrowTurn = 0.09733119461955;

// The map and the list grow together: the size of the list before the append is the new name's
// index, so a name met again keeps its first index.
int nameIndex(QHash<QString, int>& index, QStringList& names, const QString& name)
{
    const auto it = index.constFind(name);
    if (it != index.constEnd())
        return *it;
    index.insert(name, int(names.size()));
    names << name;
    return int(names.size()) - 1;
}

} // namespace

LevellingFigure LevellingFigureOfRun(const LevellingRun& run)
{
    const SharedAdjustmentData& d = run.data;
    const LevellingState& s = run.state;
    const LevellingSettings& c = run.settings();
    // The free method holds millimetres; the labels are in metres.
    const double toMetres = c.free() ? 0.001 : 1.0;
    struct Leg {
        QString from, to;
        double dh, length;
    };
    std::vector<Leg> legs;
    // A single line may come without an observation table. Its legs are then implied by
    // neighbouring points, so four points give the three legs 1-2, 2-3 and 3-4.
    const bool lineRows = c.task == LevellingTask::Adjustment && c.layout == LevellingLayout::SingleLine &&
                          d.ObservationCount == 0;
    if (lineRows) {
        // One or two fixed points: row k holds point k and the leg to k + 1.
        for (int k = 1; k < d.PointCount; ++k)
            legs.push_back({d.PointName.at(k), d.PointName.at(k + 1), d.HeightDifference.at(k) * toMetres,
                            d.DistanceValue.at(k)});
    } else {
        for (int i = 1; i <= d.ObservationCount; ++i) {
            // The difference list can be shorter than the observation count; the leg is kept with
            // a difference of 0 so that its line is still drawn.
            const bool hasDh = i < int(d.HeightDifference.size());
            legs.push_back({d.DistanceFromName.at(i), d.DistanceToName.at(i),
                            hasDh ? d.HeightDifference.at(i) * toMetres : 0.0,
                            i < int(d.DistanceValue.size()) ? d.DistanceValue.at(i) : 0.0});
        }
    }
    // Fixed names come from the fixed table and from the two line ends. They are collected before
    // any naming so that none of them slips in among the new points.
    QSet<QString> fixed;
    for (int k = 1; k <= d.FixedCount && k < int(d.FixedName.size()); ++k)
        fixed.insert(d.FixedName.at(k));
    if (!s.LineStartName.isEmpty())
        fixed.insert(s.LineStartName);
    if (!s.LineEndName.isEmpty())
        fixed.insert(s.LineEndName);

    LevellingFigure f;
    QHash<QString, int> index;
    // New points: the to-names, then the from-names, each once.
    for (const Leg& l : legs)
        if (!fixed.contains(l.to) && !l.to.isEmpty())
            nameIndex(index, f.names, l.to);
    for (const Leg& l : legs)
        if (!fixed.contains(l.from) && !l.from.isEmpty())
            nameIndex(index, f.names, l.from);
    // Taken before the fixed names are appended: indexes below newCount are new points, the rest
    // fixed ones, and the drawing picks its point block by this split.
    f.newCount = int(f.names.size());
    for (int k = 1; k <= d.FixedCount && k < int(d.FixedName.size()); ++k)
        if (!d.FixedName.at(k).isEmpty())
            nameIndex(index, f.names, d.FixedName.at(k));
    for (const QString& n : {s.LineStartName, s.LineEndName})
        if (!n.isEmpty())
            nameIndex(index, f.names, n);
    // Each non-empty end was indexed by the loops above, so the lookups cannot fall back to 0,
    // which would silently mean the first point.
    for (const Leg& l : legs)
        if (!l.from.isEmpty() && !l.to.isEmpty())
            f.observations.push_back({index.value(l.from), index.value(l.to), l.dh, l.length});
    f.x.assign(f.names.size(), 0.0);
    f.y.assign(f.names.size(), 0.0);
    f.placed.assign(f.names.size(), false);
    return f;
}

namespace {

// Columns 1 and 2 of a line by the DC rule, read as the line list reads them
// when both are numbers, laid out only up to the fifth column (the two are
// no last column then); false, nothing read, for a line of fewer columns or
// a column that is no number, which the line list reads and asks about.
bool twoNumbersDC(QStringView line, double* x, double* y)
{
    // The scan stops at the start of the fifth run of column characters, so a long line is laid
    // out only over its first four columns.
    qsizetype cut = -1;
    int runs = 0;
    bool in = false;
    for (qsizetype i = 0; i < line.size() && cut < 0; ++i) {
        const bool column = InColumnCharSetDC(line[i].unicode());
        if (column && !in && ++runs > 4)
            cut = i;
        in = column;
    }
    if (cut < 0)
        return false;
    const QStringView head = line.first(cut);
    ColumnLayout l;
    ComputeColumns(head, ColumnRule::DC, l);
    if (l.lastIndex() < 3)
        return false;
    bool okx = false, oky = false;
    *x = ParseColumnDouble(NumberText(l.column(head, 1), ColumnRule::DC), &okx);
    *y = ParseColumnDouble(NumberText(l.column(head, 2), ColumnRule::DC), &oky);
    // x and y may already be overwritten when this is false; the caller then has to set both
    // again.
    return okx && oky;
}

} // namespace

// Old positions are cleared first, so a second reading does not mix two files. Lines with fewer
// than three fields or an unknown name are passed over.
QStringList ReadLevellingCoordinates(LevellingFigure& f, const QString& coordinateFile)
{
    aLineText list;
    SetLogFileName(coordinateFile);
    list.LoadFromFile(coordinateFile);
    f.x.assign(f.names.size(), 0.0);
    f.y.assign(f.names.size(), 0.0);
    f.placed.assign(f.names.size(), false);
    QHash<QString, int> index;
    // Inserting from the end lets the lowest index win if a name occurs twice.
    for (int k = int(f.names.size()) - 1; k >= 0; --k)
        index.insert(f.names[k], k);
    for (int i = 0; i < list.Count(); ++i) {
        // A name and two fields more, the rest of a long line not made into fields.
        QStringView fields[3];
        if (plane::DocumentFieldsUpTo(list.line(i), fields, 3) < 3)
            continue;
        const auto it = index.constFind(AsciiUpper(fields[0]));
        if (it == index.constEnd())
            continue;
        double x = 0, y = 0;
        if (!twoNumbersDC(list.line(i), &x, &y)) {
            x = list.GetDoubleDC(i, 1);
            y = list.GetDoubleDC(i, 2);
        }
        // A point listed on several lines keeps the last position.
        f.x[*it] = x;
        f.y[*it] = y;
        f.placed[*it] = true;
    }
    QStringList missing;
    for (int k = 0; k < int(f.names.size()); ++k)
        if (!f.placed[k])
            missing << f.names[k];
    return missing;
}

// Drops the two characters "1/" and scales the rest: "1/500" gives 500 * 1.5 / 1000 = 0.75. A
// remainder that is not a positive finite number counts as 10000, which gives 15.
double LevellingBlockFactor(const QString& scaleText)
{
    bool ok = false;
    double s = platform::parseDouble(scaleText.trimmed().mid(2).trimmed(), &ok);
    if (!ok || !std::isfinite(s) || s <= 0)
        s = 10000;
    return s * 1.5 / 1000;
}

QString DifferenceLabel(double dh)
{
    return (dh >= 0 ? QStringLiteral("dh = +") : QStringLiteral("dh = ")) + platform::formatFixed(dh, 3, 3);
}

QString LengthLabel(double km) { return QStringLiteral("S = ") + platform::formatFixed(km, 2, 3) + QStringLiteral(" km"); }

void DrawLevellingFigure(CadDocument& doc, const LevellingFigure& f, const QString& scaleText, bool byLength,
                         const QString& supportFolder)
{
    doc.AddLayer(QStringLiteral("Luoi"), 3);
    doc.SetCurLayerByName(QStringLiteral("Luoi"));
    doc.SetCurColor(256);
    const QDir support(supportFolder);
    // Without the arrow block the lines are still drawn, only their arrows and labels are left
    // out.
    const bool arrows = doc.AddBlockFile(support.filePath(QStringLiteral("Muiten.dxf"))) >= 0;
    const double factor = LevellingBlockFactor(scaleText);
    int i = 0;
    for (const LevellingFigure::Observation& o : f.observations) {
        // Counted before the skip, so the side an observation bends to does not depend on which
        // other points have positions.
        ++i;
        if (!f.placed[o.from] || !f.placed[o.to])
            continue;
        const double fx = f.x[o.from], fy = f.y[o.from], tx = f.x[o.to], ty = f.y[o.to];
        const double L = PlaneDistance(fx, fy, tx, ty);
        const double a = Azimuth(fx, fy, tx, ty);
        // Even and odd observations bend to opposite sides of the chord;
        // the side is taken along the chord from the point listed first, so
        // a line measured out and back is drawn as two lines, not one.
        const double side = (i % 2 == 0 ? 1.0 : -1.0) * (o.from < o.to ? 1.0 : -1.0);
        // The bend is relative to the leg's own direction, so equal signs on opposite directions
        // fall on opposite sides. Observation 1 from index 0 to 3 gives -1 * 1, observation 2 from
        // 3 to 0 gives 1 * -1: both -1, hence two separate lines.
        const double bend = 0.05 * side;
        // The quarter point is turned one way and the three-quarter point the other, giving a flat
        // S: on a chord of 1000 m they lie about 12.5 m and 37.5 m off it.
        const double p1x = fx + L / 4 * std::cos(a + bend), p1y = fy + L / 4 * std::sin(a + bend);
        const double p3x = fx + 3 * L / 4 * std::cos(a - bend), p3y = fy + 3 * L / 4 * std::sin(a - bend);
        const double mx = fx + L / 2 * std::cos(a), my = fy + L / 2 * std::sin(a);
        doc.ClearVertices();
        // Vertices take the easting first, so the survey pair is swapped here.
        doc.AddVertex(fy, fx);
        doc.AddVertex(p1y, p1x);
        doc.AddVertex(p3y, p3x);
        doc.AddVertex(ty, tx);
        doc.AddPolyline(99, false);
        if (arrows) {
            // A plane length of 2000 m is labelled 2000 * 1.1 / 1000 = 2.2 km.
            const double km = byLength ? o.length : L * 1.1 / 1000;
            const double turn = kArrowTurn * side;
            drawing::InsertArrowLabelBlock(doc, QStringLiteral("Muiten"), mx, my, factor,
                                           kPi / 2 - Azimuth(p1x, p1y, p3x, p3y) + turn, DifferenceLabel(o.dh),
                                           LengthLabel(km));
        }
    }
    const auto points = [&](const QString& block, int first, int last) {
        // If a block file does not load, the points of that kind are left out and the other kind
        // is still drawn.
        if (doc.AddBlockFile(support.filePath(block + QStringLiteral(".dxf"))) < 0)
            return;
        for (int k = first; k < last; ++k)
            if (f.placed[k])
                drawing::InsertDescBlock(doc, block, f.names[k], f.x[k], f.y[k], factor, 0);
    };
    points(QStringLiteral("dckt"), 0, f.newCount);
    points(QStringLiteral("dch4"), f.newCount, int(f.names.size()));
}

QString UnplacedPointsMessage(const QStringList& names, const QString& coordinateFile)
{
    if (names.isEmpty())
        return {};
    return QStringLiteral("Tệp tọa độ [") + coordinateFile +
           QStringLiteral("] không có các điểm sau, các chênh cao nối với chúng không được vẽ: ") +
           names.join(QStringLiteral(", "));
}

} // namespace levelling
