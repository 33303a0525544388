/*
 * Turns selected lines, texts and attributed blocks of a CAD drawing into a network of named
 * segments and points, fills the point and baseline grids from it, and inserts the grid's points
 * into a drawing as blocks. EntityBySelect swaps the axes, collects segments and labels, drops
 * repeated segments and then names each end after its nearest label. Heights are looked up in text
 * files by the names in the point grid, so the grid must be filled before that step. Both searches
 * file their items in square cells to avoid comparing everything with everything.
 */
#include "gnss/report/xyh_drawing.h"

#include "common/column_rules.h"
#include "drawing/point_blocks.h"
#include "gnss/report/xyh_table.h"
#include "platform/cad/document.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace gnss_report {

namespace {

using platform::cad::CadDocument;
using platform::cad::Entity;
using platform::cad::EntityType;

// Tolerance for each axis and also the cell size in withoutRepeats, so two matching ends lie in
// the same cell or in adjacent ones. For instance 0.00039 and 0.00041 match although they fall in
// cells 0 and 1, which is why the search covers the neighbouring cells too.
constexpr double kSameEnd = 0.0004;

using CellKey = QPair<qint64, qint64>;
// Cells far out (or of a coordinate that is no number) share the last cell:
// the exact comparisons after the look-up keep the result right.
qint64 cellIndex(double v, double size)
{
    const double c = std::floor(v / size);
    // Converting a double outside the integer's range is undefined, hence the limits; they also
    // leave room for adding ring offsets. A NaN fails every comparison and ends in the lowest
    // cell.
    return c >= -1e15 && c <= 1e15 ? qint64(c) : (c > 0 ? qint64(1e15) : qint64(-1e15));
}
CellKey cellOf(double x, double y, double size) { return {cellIndex(x, size), cellIndex(y, size)}; }

bool near(double ax, double ay, double bx, double by) { return std::fabs(ax - bx) <= kSameEnd && std::fabs(ay - by) <= kSameEnd; }

// Direction does not matter: (0,0)-(10,0) equals (10,0)-(0,0). Heights and names are not compared.
bool sameSegment(const TLineGPS& a, const TLineGPS& b)
{
    return (near(a.x1, a.y1, b.x1, b.y1) && near(a.x2, a.y2, b.x2, b.y2)) || (near(a.x1, a.y1, b.x2, b.y2) && near(a.x2, a.y2, b.x1, b.y1));
}

// Segments without repeats: each kept segment is filed under the cells of
// both its ends, so a repeat (either way) is found among the few segments
// around its start.
std::vector<TLineGPS> withoutRepeats(const std::vector<TLineGPS>& all)
{
    std::vector<TLineGPS> kept;
    QHash<CellKey, std::vector<int>> cells;
    for (const TLineGPS& s : all) {
        const CellKey c = cellOf(s.x1, s.y1, kSameEnd);
        bool repeat = false;
        for (qint64 dx = -1; dx <= 1 && !repeat; ++dx)
            for (qint64 dy = -1; dy <= 1 && !repeat; ++dy) {
                const auto it = cells.constFind({c.first + dx, c.second + dy});
                if (it != cells.constEnd())
                    for (int k : *it)
                        if (sameSegment(kept[size_t(k)], s)) {
                            repeat = true;
                            break;
                        }
            }
        // The first of several equal segments stays, with its direction and heights.
        if (repeat)
            continue;
        const int index = int(kept.size());
        kept.push_back(s);
        const CellKey a = cellOf(s.x1, s.y1, kSameEnd), b = cellOf(s.x2, s.y2, kSameEnd);
        cells[a].push_back(index);
        // A segment shorter than a cell can have both ends in one cell; it is filed there once, so
        // that it is not compared twice.
        if (b != a)
            cells[b].push_back(index);
    }
    return kept;
}

// The labels in a grid of cells, for the nearest one to a point.
class LabelIndex {
public:
    explicit LabelIndex(const std::vector<TPointGPS1>& labels) : labels_(labels)
    {
        if (labels.empty())
            return;
        double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
        for (const TPointGPS1& l : labels)
            x1 = std::min(x1, l.x), x2 = std::max(x2, l.x), y1 = std::min(y1, l.y), y2 = std::max(y2, l.y);
        // Aims at about one label per cell: 100 labels over 1000 by 1000 give sqrt(1000000 / 100)
        // = 100. For labels in a row the area is almost nil, so the 4096th part of each side is a
        // lower limit: a row 8192 long gets cells of 2, not millions of tiny ones. The last term
        // keeps the size above zero when all labels coincide.
        size_ = std::max({std::sqrt(std::max((x2 - x1) * (y2 - y1), 1e-6) / double(labels.size())), (x2 - x1) / 4096, (y2 - y1) / 4096, 1e-3});
        // Infinite or undefined extents give no usable size; with this huge one, labels with
        // ordinary coordinates fall into cells 0 and -1.
        if (!std::isfinite(size_))
            size_ = 1e300;
        for (int i = 0; i < int(labels.size()); ++i)
            cells_[cellOf(labels[size_t(i)].x, labels[size_t(i)].y, size_)].push_back(i);
        const CellKey lo = cellOf(x1, y1, size_), hi = cellOf(x2, y2, size_);
        lo_ = lo, hi_ = hi;
    }

    // The nearest label (the earliest of equal distances); -1 without labels.
    int nearest(double x, double y, double* distance) const
    {
        if (labels_.empty())
            return -1;
        int best = -1;
        // A distance that is not a number fails every comparison, so such a label is not chosen
        // and the result can stay -1 even when labels exist.
        double bestD = 1e24;
        const CellKey c = cellOf(x, y, size_);
        // The ring that reaches the farthest edge of the labels' cells, plus one. From cell 10,
        // with labels in cells 0 to 3 on both axes and the point in cell 2 on the other, this is
        // 10 + 1 = 11.
        const qint64 maxRing = std::max({std::llabs(c.first - lo_.first), std::llabs(c.first - hi_.first), std::llabs(c.second - lo_.second),
                                         std::llabs(c.second - hi_.second)}) + 1;
        // The rings give way to a look at every label once they cost more
        // than one: an end far from a few crowded labels would cross empty
        // rings by the million.
        const long long budget = steps_ + 4 * (long long)labels_.size() + 64;
        // An empty cell also costs a step, so crossing empty space uses up the budget.
        const auto look = [&](qint64 cx, qint64 cy) {
            ++steps_;
            const auto it = cells_.constFind({cx, cy});
            if (it == cells_.constEnd())
                return;
            for (int i : *it) {
                ++steps_;
                const double d = std::hypot(labels_[size_t(i)].x - x, labels_[size_t(i)].y - y);
                // Cells are visited ring by ring, not in label order, so ties need the index test
                // to give the earliest label, as scan does by its strict comparison.
                if (d < bestD || (d == bestD && i < best)) {
                    bestD = d;
                    best = i;
                }
            }
        };
        // A hit in the point's own cell does not end the search, because the point may lie at the
        // cell's edge with a closer label next door. With cells of 100 and a hit at 80, ring 1 is
        // still searched, and ring 2 stops since 1 * 100 > 80.
        for (qint64 ring = 0; ring <= maxRing; ++ring) {
            // Every label of a ring lies at least (ring - 1) cells away.
            if (best >= 0 && double(ring - 1) * size_ > bestD)
                break;
            // steps_ runs on over all calls, so the budget is counted from its value on entry:
            // with 100 labels this call may take 464 more steps. The test stands between rings, so
            // a ring once begun is finished.
            if (steps_ > budget)
                return scan(x, y, distance);
            // The cells of the ring alone: its two rows, then its two sides.
            for (qint64 d = -ring; d <= ring; ++d) {
                look(c.first + d, c.second - ring);
                // In ring 0 both rows are the same single cell, which would be looked at twice.
                if (ring > 0)
                    look(c.first + d, c.second + ring);
            }
            // The sides leave out the corners already covered by the rows: ring 2 has two rows of
            // 5 and two sides of 3, 16 cells in all.
            for (qint64 d = -ring + 1; d <= ring - 1; ++d) {
                look(c.first - ring, c.second + d);
                look(c.first + ring, c.second + d);
            }
        }
        *distance = bestD;
        return best;
    }
    // The cells and labels looked at so far.
    long long steps() const { return steps_; }

private:
    int scan(double x, double y, double* distance) const
    {
        int best = -1;
        double bestD = 1e24;
        steps_ += (long long)labels_.size();
        for (int i = 0; i < int(labels_.size()); ++i) {
            const double d = std::hypot(labels_[size_t(i)].x - x, labels_[size_t(i)].y - y);
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        *distance = bestD;
        return best;
    }

    // A reference, not a copy: the labels must outlive the index and stay unchanged, since the
    // cells hold positions in this vector.
    const std::vector<TPointGPS1>& labels_;
    double size_ = 1;
    CellKey lo_, hi_;
    QHash<CellKey, std::vector<int>> cells_;
    mutable long long steps_ = 0;
};

// Decides which block attributes can hold a point's name, ignoring case and surrounding blanks.
bool isNameTag(const QString& tag)
{
    const QString t = tag.trimmed().toUpper();
    return t == QLatin1String("DESC") || t == QLatin1String("DESP") || t == QLatin1String("DCC2") || t == QLatin1String("GPS");
}

} // namespace

TDrawingNetwork EntityBySelect(const CadDocument& doc, const std::vector<platform::cad::EntityId>& selection)
{
    TDrawingNetwork net;
    std::vector<TLineGPS> segments;
    std::vector<TPointGPS1> labels;
    const auto& layers = doc.layers();
    for (platform::cad::EntityId id : selection) {
        const Entity* e = doc.entity(id);
        // Skips ids without an entity and layer numbers outside the table, which would index past
        // its end.
        if (!e || e->layer < 0 || e->layer >= int(layers.size()))
            continue;
        const QString layer = layers[size_t(e->layer)].name;
        if (layer.trimmed().isEmpty() || layer.compare(QLatin1String("khung"), Qt::CaseInsensitive) == 0)
            continue;
        switch (e->type) {
        case EntityType::Line:
        case EntityType::Polyline:
            // Each pair of neighbouring vertices makes one segment, so 4 vertices give 3; fewer
            // than two give none.
            for (size_t i = 1; i < e->v.size(); ++i) {
                TLineGPS s;
                // The network's x is the drawing's y and the reverse: a vertex at (500, 2300, 12)
                // becomes x1 = 2300, y1 = 500, H1 = 12. Labels and blocks are swapped the same
                // way, or the distances between them and the ends would mean nothing.
                s.x1 = e->v[i - 1].y, s.y1 = e->v[i - 1].x, s.H1 = e->v[i - 1].z;
                s.x2 = e->v[i].y, s.y2 = e->v[i].x, s.H2 = e->v[i].z;
                segments.push_back(s);
            }
            break;
        case EntityType::Text:
        case EntityType::MText:
            if (!e->v.empty() && !e->shape().text.trimmed().isEmpty()) {
                TPointGPS1 l;
                l.T = e->shape().text.trimmed();
                l.x = e->v[0].y, l.y = e->v[0].x;
                l.textHeight = e->shape().height;
                labels.push_back(l);
            }
            break;
        case EntityType::Insert: {
            if (!e->hasAttribs() || e->v.empty())
                break;
            const auto& attribs = e->attribs();
            QString name;
            bool named = false, fixed = false;
            for (const auto& a : attribs)
                if (isNameTag(a.tag())) {
                    // If several attributes have a name tag, the last gives the name, while one
                    // GPS tag among them is enough to mark the point as fixed.
                    name = a.value.trimmed();
                    named = true;
                    fixed = fixed || a.tag().trimmed().compare(QLatin1String("GPS"), Qt::CaseInsensitive) == 0;
                }
            // Without a known tag the first attribute's value serves as the name.
            if (!named)
                name = attribs.front().value.trimmed();
            if (name.isEmpty())
                break;
            TPointGPS1 p;
            p.T = name;
            p.x = e->v[0].y, p.y = e->v[0].x, p.h = e->v[0].z;
            p.g = fixed;
            labels.push_back(p);
            break;
        }
        default:
            break;
        }
    }
    net.segments = withoutRepeats(segments);

    // Built once the label list is complete, because the index refers to that list.
    const LabelIndex index(labels);
    for (TLineGPS& s : net.segments) {
        double d1 = 0, d2 = 0;
        const int a = index.nearest(s.x1, s.y1, &d1), b = index.nearest(s.x2, s.y2, &d2);
        if (a >= 0)
            s.T1 = labels[size_t(a)].T;
        if (b >= 0)
            s.T2 = labels[size_t(b)].T;
        // The limit scales with the text: a label 2 high is far beyond 20 units. The name is given
        // anyway, and the segment is listed in farNames for the caller. A label with no positive
        // text height does not count as far.
        auto far = [&](int k, double d) {
            const TPointGPS1& l = labels[size_t(k)];
            return l.textHeight > 0 && d > 10 * l.textHeight;
        };
        if ((a >= 0 && far(a, d1)) || (b >= 0 && far(b, d2)))
            net.farNames << s.T1 + u'-' + s.T2;
    }
    net.nameSearchSteps = index.steps();

    QHash<QString, bool> named;
    // A label whose height is still kNoLabelHeight serves for naming ends alone; the others become
    // points and go in first, so their coordinates take precedence over those of the segment ends
    // below.
    for (const TPointGPS1& l : labels)
        if (l.h != kNoLabelHeight) {
            net.points.push_back(l);
            named.insert(l.T, true);
        }
    for (const TLineGPS& s : net.segments) {
        const bool endExisted = named.contains(s.T2);
        // An end whose name has no point yet becomes one at the segment's own coordinates and
        // height; later ends of the same name add nothing.
        if (!named.contains(s.T1)) {
            TPointGPS1 p;
            p.T = s.T1, p.x = s.x1, p.y = s.y1, p.h = s.H1;
            net.points.push_back(p);
            named.insert(s.T1, true);
        }
        if (!endExisted && !named.contains(s.T2)) {
            TPointGPS1 p;
            p.T = s.T2, p.x = s.x2, p.y = s.y2, p.h = s.H2;
            net.points.push_back(p);
            named.insert(s.T2, true);
        }
    }
    return net;
}

void FillGridsFromNetwork(const TDrawingNetwork& net, platform::GridModel& points, platform::GridModel& baselines)
{
    // Row 0 is left for the header, so segment k goes to row k + 1 and the grid needs one row more
    // than there are segments. Rows are added but not removed.
    while (baselines.rowCount() < int(net.segments.size()) + 1)
        AppendXyhBaselineRow(baselines);
    for (size_t k = 0; k < net.segments.size(); ++k) {
        const int r = int(k) + 1;
        if (XyhCell(baselines, 0, r).isEmpty())
            baselines.setCell(0, r, QString::number(r));
        baselines.setCell(1, r, net.segments[k].T1);
        baselines.setCell(2, r, net.segments[k].T2);
        // The box is taken out, the cell emptied and a new box added, so a refilled row ends up
        // with one unchecked box.
        baselines.removeCheckBox(3, r);
        baselines.setCell(3, r, QString());
        baselines.addCheckBox(3, r, false);
    }
    // A network without points leaves the point grid as it is, though the baselines are already
    // filled.
    if (net.points.empty())
        return;
    while (points.rowCount() < int(net.points.size()) + 1)
        AppendXyhPointRow(points);
    for (size_t k = 0; k < net.points.size(); ++k) {
        const int r = int(k) + 1;
        const TPointGPS1& p = net.points[k];
        if (XyhCell(points, 0, r).isEmpty())
            points.setCell(0, r, QString::number(r));
        points.setCell(1, r, p.T);
        points.setCell(2, r, platform::formatFixed(p.x, 3));
        points.setCell(3, r, platform::formatFixed(p.y, 3));
        points.setCell(4, r, platform::formatFixed(p.h, 3));
        // Columns 5 and 6 both start from the point's fixed mark; InsertPointBM later reads column
        // 5 to choose the block.
        for (int c : {5, 6}) {
            points.removeCheckBox(c, r);
            points.setCell(c, r, QString());
            points.addCheckBox(c, r, p.g);
        }
    }
}

// A network without points also gives true.
bool AllHeightsZero(const TDrawingNetwork& net)
{
    for (const TPointGPS1& p : net.points)
        if (p.h != 0)
            return false;
    return true;
}

namespace {

// The field of every name (upper-cased) in one file, the first line of a name winning.
QMap<QString, QString> fieldsByName(const QString& file, int field)
{
    QMap<QString, QString> out;
    platform::DecodedText text;
    if (!platform::readTextFile(file, &text))
        return out;
    for (const QString& line : text.text.split(u'\n')) {
        QString l = line;
        // Splitting at the line feed leaves the carriage return of Windows line ends, which would
        // otherwise stay on the line.
        if (l.endsWith(u'\r'))
            l.chop(1);
        const QStringList f = SplitFields(l);
        // `field` counts from 0, so field 3 needs at least four fields: from P1, 100, 200, 5.2 the
        // value 5.2 is kept under P1.
        if (f.size() > field && !f[0].trimmed().isEmpty() && !out.contains(f[0].trimmed().toUpper()))
            out.insert(f[0].trimmed().toUpper(), f[field].trimmed());
    }
    return out;
}

int applyHeights(platform::GridModel& points, const QStringList& files, int field)
{
    QMap<QString, QString> heights;
    for (const QString& file : files) {
        const QMap<QString, QString> one = fieldsByName(file, field);
        // Between files the later one wins, whereas within a file the first line of a name does.
        for (auto it = one.cbegin(); it != one.cend(); ++it)
            heights.insert(it.key(), it.value());
    }
    int set = 0;
    for (int r = 1; r < points.rowCount(); ++r) {
        // The map's keys are upper-cased, so the grid's name must be too: "p1" in the grid finds
        // "P1" in a file.
        const auto it = heights.constFind(XyhCell(points, 1, r).toUpper());
        if (XyhCell(points, 1, r).isEmpty() || it == heights.constEnd())
            continue;
        // The field's text is stored as it stands, without parsing. The count is of rows, so two
        // rows with the same name count twice.
        points.setCell(4, r, *it);
        ++set;
    }
    return set;
}

QStringList filesOf(const QString& folder, const QString& mask)
{
    QStringList out;
    const QDir dir(folder);
    // The name order, ignoring case, settles which height applyHeights keeps: for a point in both
    // a.h and b.h, that of b.h.
    for (const QString& n : dir.entryList({mask}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase))
        out << dir.filePath(n);
    return out;
}

} // namespace

int HeightsFromFolder(platform::GridModel& points, const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    // Files *.h hold the height in their second field, *.xyh in their fourth. One row set from *.h
    // is enough to leave the *.xyh files unread, even if other rows got no height.
    const int fromH = applyHeights(points, filesOf(folder, QStringLiteral("*.h")), 1);
    if (fromH > 0)
        return fromH;
    return applyHeights(points, filesOf(folder, QStringLiteral("*.xyh")), 3);
}

int HeightsFromFile(platform::GridModel& points, const QString& file) { return applyHeights(points, {file}, 1); }

int InsertPointBM(CadDocument& doc, platform::GridModel& points, const QString& supportFolder, bool blankZeroHeight, QString* error)
{
    // Needs the header and two point rows, both with a name and a first coordinate; otherwise it
    // returns 0 before the document is touched.
    if (points.rowCount() <= 2)
        return 0;
    for (int r = 1; r <= 2; ++r)
        if (XyhCell(points, 1, r).isEmpty() || XyhCell(points, 2, r).isEmpty())
            return 0;
    doc.AddLayer(QStringLiteral("DIEMKC"), 7);
    doc.SetCurLayerByName(QStringLiteral("DIEMKC"));
    const QDir support(supportFolder);
    for (const char* file : {"dcc2.dwg", "gps.dwg"}) {
        QString why;
        // A block file that fails to load is noted and the work goes on, so the caller has to look
        // at the error as well as the count. If both fail, the message is about the second.
        if (doc.AddBlockFile(support.filePath(QString::fromLatin1(file)), &why) < 0 && error)
            *error = QStringLiteral("Không đọc được block \"%1\": %2").arg(support.filePath(QString::fromLatin1(file)), why);
    }
    int inserted = 0;
    for (int r = 1; r < points.rowCount(); ++r) {
        // A row without a name or either coordinate is passed over, while a missing height counts
        // as 0.
        if (XyhCell(points, 1, r).isEmpty() || XyhCell(points, 2, r).isEmpty() || XyhCell(points, 3, r).isEmpty())
            continue;
        const double X = platform::parseDoubleOr(XyhCell(points, 2, r), 0.0);
        const double Y = platform::parseDoubleOr(XyhCell(points, 3, r), 0.0);
        const double h = platform::parseDoubleOr(XyhCell(points, 4, r), 0.0);
        const bool fixed = XyhChecked(points, 5, r);
        // Only insertions that succeed are counted, so the result can be lower than the number of
        // complete rows.
        if (drawing::InsertControlPointBlock(doc, XyhCell(points, 1, r), X, Y, h, 3, 0, fixed ? QStringLiteral("GPS") : QStringLiteral("DCC2"),
                                             fixed ? QStringLiteral("gps") : QStringLiteral("dcc2"), 3, blankZeroHeight))
            ++inserted;
    }
    return inserted;
}

} // namespace gnss_report
