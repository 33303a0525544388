/*
 * Turns selected drawing entities into a survey network and writes it into the document's
 * coordinate, angle and side grids. Lines and polylines become segments, while texts and
 * attributed block inserts become named positions. The order of steps matters: names are settled
 * first, repeated segments are dropped, and then each segment end takes the name of its nearest
 * position through a grid index. The named segments yield the points and the nodes with their
 * neighbours, and side files may add heights and known marks before the grids are filled. Points,
 * nodes and side rows are tied together by name.
 */
#include "network/plane/figure_from_drawing.h"

#include "common/a_string_list.h"
#include "common/names.h"
#include "common/plane_geometry.h"
#include "platform/core/numtext.h"
#include "platform/cad/document.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace plane {

using platform::cad::CadDocument;
using platform::cad::Entity;
using platform::cad::EntityType;
using platform::GridModel;

namespace {

// Nearest named position to a point, the earliest on a tie, by a uniform
// grid searched in growing rings.
class NearestName {
public:
    // Keeps a reference to the vector, so the caller's points must outlive this object and stay
    // unchanged while it is in use.
    explicit NearestName(const std::vector<TPointMB>& pts) : p_(pts)
    {
        if (p_.empty())
            return;
        double x0 = p_[0].x, x1 = x0, y0 = p_[0].y, y1 = y0;
        for (const TPointMB& q : p_) {
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        }
        // Aims at about one point per cell: 100 points over 200 by 50 give max(200/10, 50/10) =
        // 20. The 1e-3 floor keeps the divisor above zero when all points coincide.
        cell_ = std::max({(x1 - x0) / std::sqrt(double(p_.size())), (y1 - y0) / std::sqrt(double(p_.size())), 1e-3});
        const double far = std::max({std::abs(x0), std::abs(x1), std::abs(y0), std::abs(y1)});
        // Cell numbers are cast to long, so infinite extents or coordinates too large for the cell
        // size skip the index and leave every search to the plain scan.
        if (!std::isfinite(far) || !std::isfinite(cell_) || far / cell_ > 1e12) {
            linear_ = true;
            return;
        }
        for (int i = 0; i < int(p_.size()); ++i)
            grid_[key(cx(p_[i].x), cy(p_[i].y))].push_back(i);
        // Rings needed to cross the whole box from a point inside it, with two to spare: an extent
        // of 200 with cell 20 gives 12.
        span_ = long(std::ceil(std::max(x1 - x0, y1 - y0) / cell_)) + 2;
        x0_ = x0, x1_ = x1, y0_ = y0, y1_ = y1;
    }
    int find(double x, double y) const
    {
        if (p_.empty())
            return -1;
        // Far outside the points (or a grid too fine for them): a plain scan.
        const double out = std::max({x0_ - x, x - x1_, y0_ - y, y - y1_, 0.0});
        // A point outside the box needs extra rings to reach it. With cell 20 and span 12, a point
        // 100 outside gets 5 + 12 + 2 = 19. The test below is written negated so that a NaN count
        // also goes to the scan.
        const double rings = out / cell_ + double(span_) + 2;
        if (linear_ || !(rings < 4096))
            return scan(x, y);
        const long maxRing = long(rings);
        const long X = cx(x), Y = cy(y);
        // The rings give way to a scan once they cost more than one: where
        // the points crowd a few cells, empty rings would go on for long.
        const long long budget = steps_ + 4 * (long long)p_.size() + 64;
        int best = -1;
        double bestD = 0;
        // Measures the points of one cell and counts the cell and each point as a step. Rings
        // visit cells without regard to index order, so an equal distance has to be settled
        // explicitly in favour of the lower index; this gives the same winner as scan.
        const auto look = [&](long gx, long gy) {
            ++steps_;
            const auto it = grid_.find(key(gx, gy));
            if (it == grid_.end())
                return;
            for (int i : it->second) {
                ++steps_;
                const double d = PlaneDistance(x, y, p_[i].x, p_[i].y);
                if (best < 0 || d < bestD || (d == bestD && i < best))
                    best = i, bestD = d;
            }
        };
        // The early return needs a best distance strictly below ring * cell. With cell 20, a best
        // of 15 ends the search after ring 1, while a best of 25 needs ring 2 as well, since a
        // closer point may lie there. At exact equality the search goes on, so a tied point with a
        // lower index is still found.
        for (long ring = 0; ring <= maxRing; ++ring) {
            // The cells of the ring alone: its top and bottom rows, then its sides.
            for (long d = -ring; d <= ring; ++d) {
                // Ring 0 is a single cell, so its second row is skipped to avoid looking at it
                // twice.
                look(X + d, Y - ring);
                if (ring > 0)
                    look(X + d, Y + ring);
            }
            // The corners already belong to the two rows. Ring 2 therefore looks at 5 + 5 + 3 + 3
            // = 16 cells.
            for (long d = -ring + 1; d <= ring - 1; ++d) {
                look(X - ring, Y + d);
                look(X + ring, Y + d);
            }
            // Every cell of the next ring lies at least ring * cell away.
            if (best >= 0 && bestD < ring * cell_)
                return best;
            // Tested after a complete ring. The scan starts afresh and ignores the partial best,
            // so running out of budget changes the cost and not the answer.
            if (steps_ > budget)
                return scan(x, y);
        }
        return best >= 0 ? best : scan(x, y);
    }
    // The cells and points looked at so far.
    long long steps() const { return steps_; }

private:
    // Goes through the points in index order with a strict comparison, which keeps the earliest of
    // equally near ones.
    int scan(double x, double y) const
    {
        int best = -1;
        double bestD = 0;
        steps_ += (long long)p_.size();
        for (int i = 0; i < int(p_.size()); ++i) {
            const double d = PlaneDistance(x, y, p_[i].x, p_[i].y);
            if (best < 0 || d < bestD)
                best = i, bestD = d;
        }
        return best;
    }
    long cx(double x) const { return long(std::floor(x / cell_)); }
    long cy(double y) const { return long(std::floor(y / cell_)); }
    // Packs two cell numbers into 64 bits, keeping the low 32 of each. Distant cells may share a
    // key, which merely adds candidates, because look compares real distances.
    static long long key(long a, long b) { return (static_cast<long long>(a) << 32) ^ (static_cast<long long>(b) & 0xffffffffLL); }
    const std::vector<TPointMB>& p_;
    double cell_ = 1;
    long span_ = 1;
    bool linear_ = false;
    double x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0;
    std::unordered_map<long long, std::vector<int>> grid_;
    // Mutable because the const find and scan count their work here. One object must therefore not
    // be searched from several threads at once.
    mutable long long steps_ = 0;
};

// A grid cell number that any coordinate, however large, can have.
long long cellNumber(double v, double cell)
{
    const double c = std::floor(v / cell);
    // Numbers too large for the cast, and NaN, share cell 0. The cell merely selects candidates;
    // coincide makes the decision.
    return std::abs(c) < 1e15 ? static_cast<long long>(c) : 0;
}

// Tests each axis separately, so the tolerance is a square: ends that differ by 0.0003 on both
// axes coincide although they are about 0.00042 apart.
bool coincide(double x1, double y1, double x2, double y2) { return std::abs(x1 - x2) < 0.0004 && std::abs(y1 - y2) < 0.0004; }

// Drops repeated segments (same ends, either direction, within 0.0004 m),
// keeping the first, until a pass removes none.
void removeDuplicates(std::vector<TLineBSMB>& segs)
{
    // Must stay larger than the 0.0004 tolerance, so that coinciding ends lie in the same or
    // adjacent cells and the 3 by 3 search below finds them. For example, 12.3459 and 12.3461
    // coincide but fall in cells 12345 and 12346.
    const double cell = 0.001;
    const auto key = [&](double x, double y) {
        return (cellNumber(x, cell) << 32) ^ (cellNumber(y, cell) & 0xffffffffLL);
    };
    bool removed = true;
    while (removed) {
        removed = false;
        // Rebuilt on each pass because its numbers are positions in this pass's kept list.
        std::unordered_map<long long, std::vector<int>> byEnd;
        std::vector<TLineBSMB> kept;
        for (const TLineBSMB& s : segs) {
            bool dup = false;
            const long long cx = cellNumber(s.X1, cell), cy = cellNumber(s.Y1, cell);
            for (int dx = -1; dx <= 1 && !dup; ++dx)
                for (int dy = -1; dy <= 1 && !dup; ++dy) {
                    const long long k = (static_cast<long long>(cx + dx) << 32) ^ (static_cast<long long>(cy + dy) & 0xffffffffLL);
                    const auto it = byEnd.find(k);
                    if (it == byEnd.end())
                        continue;
                    for (int i : it->second) {
                        const TLineBSMB& t = kept[i];
                        // Both ends must match, either start to start or start to end, so segments
                        // that merely share one end are kept.
                        if ((coincide(s.X1, s.Y1, t.X1, t.Y1) && coincide(s.X2, s.Y2, t.X2, t.Y2)) ||
                            (coincide(s.X1, s.Y1, t.X2, t.Y2) && coincide(s.X2, s.Y2, t.X1, t.Y1))) {
                            dup = true;
                            break;
                        }
                    }
                }
            if (dup) {
                removed = true;
                continue;
            }
            kept.push_back(s);
            const int i = int(kept.size()) - 1;
            // Indexed by both ends, so a reversed twin is found from its start.
            byEnd[key(s.X1, s.Y1)].push_back(i);
            byEnd[key(s.X2, s.Y2)].push_back(i);
        }
        segs.swap(kept);
    }
}

} // namespace

// Without any segment it returns before touching doc, although the questions about equal names
// have been asked by then. The hooks for those questions may be unset, which leaves equal names as
// they are.
EntityBySelectResult EntityBySelect(BuilderDocument& doc, const CadDocument& drawing,
                                    const std::vector<platform::cad::EntityId>& selection, const EntityBySelectHooks& hooks)
{
    EntityBySelectResult result;
    std::vector<TPointMB> named;
    std::vector<TLineBSMB> segs;
    const auto segment = [&](const platform::cad::Vertex& a, const platform::cad::Vertex& b) {
        TLineBSMB s;
        // The axes are swapped: network x is the drawing's y. A vertex at (500, 1200, 3) gives X1
        // = 1200, Y1 = 500, H1 = 3. Texts and inserts below swap the same way, which the
        // nearest-name search depends on.
        s.X1 = a.y, s.Y1 = a.x, s.H1 = a.z, s.X2 = b.y, s.Y2 = b.x, s.H2 = b.z;
        segs.push_back(s);
    };
    // 1. The entities.
    for (platform::cad::EntityId id : selection) {
        const Entity* e = drawing.entity(id);
        if (!e)
            continue;
        const QString layer = drawing.LayerGetName(e->layer);
        // Entities on the layer "khung" are left out, so neither their lines nor their texts enter
        // the network. The layer name is compared with its case.
        if (layer.isEmpty() || layer == QStringLiteral("khung"))
            continue;
        switch (e->type) {
        case EntityType::Line:
            if (e->v.size() >= 2)
                segment(e->v[0], e->v[1]);
            break;
        case EntityType::Polyline:
            // Starting at 1 makes one segment per consecutive pair: four vertices give three
            // segments, and a polyline with fewer than two gives none.
            for (std::size_t k = 1; k < e->v.size(); ++k)
                segment(e->v[k - 1], e->v[k]);
            break;
        case EntityType::Text:
        case EntityType::MText:
            if (!e->v.empty()) {
                TPointMB p;
                p.T = drawing.displayText(*e);
                p.x = e->v[0].y;
                p.y = e->v[0].x;
                named.push_back(p);
            }
            break;
        case EntityType::Insert:
            if (e->hasAttribs() && !e->v.empty()) {
                TPointMB p;
                // The loop runs through all attributes, so the last matching tag supplies the
                // name. A GPS tag also marks the point as known, even when another tag names it
                // later.
                for (const auto& a : e->attribs()) {
                    const QString tag = a.tag().toUpper();
                    if (tag == QStringLiteral("DESC") || tag == QStringLiteral("DESP") || tag == QStringLiteral("DCC2") ||
                        tag == QStringLiteral("GPS")) {
                        p.T = a.value;
                        if (tag == QStringLiteral("GPS"))
                            p.G = true;
                    }
                }
                // With no usable tagged value the first attribute serves as the name. If that is
                // empty too, the break leaves the switch and the insert is dropped.
                if (p.T.isEmpty())
                    p.T = e->attribs().front().value;
                if (p.T.isEmpty())
                    break;
                p.x = e->v[0].y;
                p.y = e->v[0].x;
                p.h = e->v[0].z;
                named.push_back(p);
            }
            break;
        default:
            break;
        }
    }
    // 2. Equal names (case ignored): rename one of them, or keep both.
    {
        QHash<QString, std::vector<int>> byName;
        for (int i = 0; i < int(named.size()); ++i)
            byName[named[i].T.toUpper()].push_back(i);
        for (int i = 0; i < int(named.size()); ++i) {
            // A copy, because a rename below edits the lists in byName while this loop is still
            // running.
            const std::vector<int> same = byName.value(named[i].T.toUpper());
            for (int j : same) {
                // The copy may be stale after a rename, so the current names are compared again.
                // Taking j above i asks about each pair once.
                if (j <= i || named[j].T.toUpper() != named[i].T.toUpper() || !hooks.askDuplicate)
                    continue;
                const QString crlf = QStringLiteral("\r\n");
                const QString text = QStringLiteral("TÊN ĐIỂM: ") + named[i].T + QStringLiteral(" , THỨ TỰ ") +
                                     QString::number(i + 1) + QStringLiteral(" VÀ ") + QString::number(j + 1) +
                                     QStringLiteral(" TRÙNG TÊN NHAU, NHƯNG KHÁC TỌA ĐỘ. ") +
                                     QStringLiteral(" CÓ THAY ĐỔI TÊN ĐIỂM THỨ TỰ ") + QString::number(j + 1) +
                                     QStringLiteral(" KHÔNG ?") + crlf + QStringLiteral("Yes:       Thay đổi tên điểm có thứ tự ") +
                                     QString::number(j + 1) + QStringLiteral(".") + crlf +
                                     QStringLiteral("No:       Thay đổi tên điểm có thứ tự ") + QString::number(i + 1) +
                                     QStringLiteral(".") + crlf + QStringLiteral("Cancel: Không thay đổi.");
                const platform::DialogAnswer a = hooks.askDuplicate(text);
                // Yes picks the later point, No the earlier one, and any other answer neither.
                // Positions are zero-based here but one-based in the question and in the rename
                // call: i = 0 and j = 3 read as 1 and 4.
                const int which = a == platform::DialogAnswer::Yes ? j : a == platform::DialogAnswer::No ? i : -1;
                if (which >= 0 && hooks.rename) {
                    const QString old = named[which].T.toUpper();
                    named[which].T = hooks.rename(which + 1, named[which].T);
                    // Later pairs see the new name.
                    auto& list = byName[old];
                    // Moves the point from its old name's list to the new one. Sorting restores
                    // index order, so later questions still come in ascending order.
                    list.erase(std::remove(list.begin(), list.end(), which), list.end());
                    byName[named[which].T.toUpper()].push_back(which);
                    std::sort(byName[named[which].T.toUpper()].begin(), byName[named[which].T.toUpper()].end());
                }
            }
        }
    }
    // 3. Nothing more without segments.
    if (segs.empty())
        return result;
    // Done before the segments are named and indexed, since each remaining segment can give its
    // own row in the side grid.
    removeDuplicates(segs);
    // 5. Names from the nearest named position.
    const NearestName nearest(named);
    for (TLineBSMB& s : segs) {
        // There is no distance limit: an end takes the nearest name however far away it is. The
        // result is -1 when nothing is named, and the end then keeps its own values.
        const int a = nearest.find(s.X1, s.Y1), b = nearest.find(s.X2, s.Y2);
        if (a >= 0) {
            s.T1 = named[a].T, s.G1 = named[a].G;
            // A zero height counts as absent, so the segment's own z remains. The end's
            // coordinates also stay those of the segment, not of the text or insert.
            if (named[a].h != 0)
                s.H1 = named[a].h;
        }
        if (b >= 0) {
            s.T2 = named[b].T, s.G2 = named[b].G;
            if (named[b].h != 0)
                s.H2 = named[b].h;
        }
    }
    // 6. Network points.
    std::vector<TPointMB> points;
    QHash<QString, int> pointOf;
    bool heights = false;
    // The first segment end with a given name fixes the point's coordinates, height and known
    // mark; later ends with that name are ignored. Segments A-B and B-C give A, B, C in that
    // order. One nonzero height is enough to turn on the height column.
    const auto addPoint = [&](const QString& t, double x, double y, double h, bool g) {
        if (pointOf.contains(t))
            return;
        TPointMB p;
        p.T = t, p.x = x, p.y = y, p.h = h, p.G = g;
        pointOf.insert(t, int(points.size()));
        points.push_back(p);
        heights = heights || h != 0;
    };
    for (const TLineBSMB& s : segs) {
        addPoint(s.T1, s.X1, s.Y1, s.H1, s.G1);
        addPoint(s.T2, s.X2, s.Y2, s.H2, s.G2);
    }
    // 7. Nodes with their neighbours (each node gets them when created).
    QHash<QString, std::vector<int>> starting, ending;
    for (int k = 0; k < int(segs.size()); ++k) {
        starting[segs[k].T1].push_back(k);
        ending[segs[k].T2].push_back(k);
    }
    std::vector<TDiemGoc1> nodes;
    QHash<QString, int> nodeOf;
    // Keeps each neighbour name once, with the coordinates first seen. Order matters: the first
    // neighbour becomes the zero direction of the node's angles.
    const auto addNeighbour = [](TDiemGoc1& n, const QString& t, double x, double y) {
        if (n.Ten1.contains(t))
            return;
        n.Ten1 << t;
        n.X1.push_back(x);
        n.Y1.push_back(y);
    };
    // Adds the far ends of the other segments at this name, those starting here before those
    // ending here. The segment self is skipped because the caller places its far end separately.
    const auto others = [&](TDiemGoc1& n, const QString& name, int self) {
        for (int k : starting.value(name))
            if (k != self)
                addNeighbour(n, segs[k].T2, segs[k].X2, segs[k].Y2);
        for (int k : ending.value(name))
            if (k != self)
                addNeighbour(n, segs[k].T1, segs[k].X1, segs[k].Y1);
    };
    // The returned reference points into nodes and is valid until the next node is added, so a
    // node's neighbours are filled in before another is created.
    const auto newNode = [&](const QString& name, double x, double y) -> TDiemGoc1& {
        nodeOf.insert(name, int(nodes.size()));
        nodes.push_back({});
        TDiemGoc1& n = nodes.back();
        n.Ten = name, n.x = x, n.y = y;
        return n;
    };
    for (int r = 0; r < int(segs.size()); ++r) {
        const TLineBSMB& s = segs[r];
        // The first segment creates a node for its start alone. Its end gets one when a later
        // segment touches it; otherwise it has a single neighbour and no angle to give.
        if (nodes.empty()) {
            TDiemGoc1& n = newNode(s.T1, s.X1, s.Y1);
            addNeighbour(n, s.T2, s.X2, s.Y2);
            others(n, s.T1, r);
            continue;
        }
        const bool hasS = nodeOf.contains(s.T1), hasE = nodeOf.contains(s.T2);
        // A new start node takes its other neighbours first and this segment's end last, so its
        // zero direction is normally another segment. With no other neighbour the list stays
        // empty, and the angle step passes over the node.
        if (!hasS) {
            TDiemGoc1& n = newNode(s.T1, s.X1, s.Y1);
            others(n, s.T1, r);
            if (!n.Ten1.isEmpty())
                addNeighbour(n, s.T2, s.X2, s.Y2);
        }
        // A new end node does the reverse: this segment's start comes first and so becomes the
        // zero direction.
        if (!hasE) {
            TDiemGoc1& n = newNode(s.T2, s.X2, s.Y2);
            addNeighbour(n, s.T1, s.X1, s.Y1);
            others(n, s.T2, r);
        }
    }
    // 9, 10. Heights and known points from the side files beside the drawing.
    QStringList knownNames;
    // Sets a height on the points and segment ends with this name, ignoring case. The result tells
    // whether a point has the name, even if onlyZero left its height alone; the file loops use it
    // to decide whether a file belongs to this network.
    const auto applyHeight = [&](const QString& name, double h, bool onlyZero) {
        bool matched = false;
        for (TPointMB& p : points)
            if (p.T.compare(name, Qt::CaseInsensitive) == 0) {
                matched = true;
                if (!onlyZero || p.h == 0) {
                    p.h = h;
                    heights = heights || h != 0;
                }
            }
        for (TLineBSMB& s : segs) {
            if (s.T1.compare(name, Qt::CaseInsensitive) == 0 && (!onlyZero || s.H1 == 0))
                s.H1 = h;
            if (s.T2.compare(name, Qt::CaseInsensitive) == 0 && (!onlyZero || s.H2 == 0))
                s.H2 = h;
        }
        return matched;
    };
    if (!hooks.sideFileFolder.isEmpty()) {
        QStringList files;
        LietkeTep(hooks.sideFileFolder, QStringLiteral("*.h"), files);
        // Rows hold a name and a height, which replaces whatever the drawing gave. The first row
        // for a name wins, and reading stops after the first file that matches a point.
        for (const QString& f : files) {
            aStringList list;
            const QString path = QDir(hooks.sideFileFolder).filePath(f);
            SetLogFileName(path);
            list.LoadFromFile(path);
            QSet<QString> seen;
            bool any = false;
            for (int i = 0; i < list.Count(); ++i) {
                if (list.NumberOfColumn(i) <= 1)
                    continue;
                const QString name = list.GetString(i, 0).trimmed();
                const double h = list.GetDouble(i, 1);
                if (seen.contains(name.toUpper()))
                    continue;
                seen.insert(name.toUpper());
                // The call stands before || so that it still runs once any is true; the other way
                // round, rows after the first match would be skipped.
                any = applyHeight(name, h, false) || any;
            }
            if (any)
                break;
        }
        files.clear();
        LietkeTep(hooks.sideFileFolder, QStringLiteral("*.xyh"), files);
        // These rows carry the height in the fourth column and fill in zero heights alone, so
        // nonzero values from the drawing or a .h file take precedence. A row "A 1200 500 3.2 *"
        // gives A the height 3.2 if it had none and marks it as known.
        for (const QString& f : files) {
            aStringList list;
            const QString path = QDir(hooks.sideFileFolder).filePath(f);
            SetLogFileName(path);
            list.LoadFromFile(path);
            bool any = false;
            for (int i = 0; i < list.Count(); ++i) {
                const int n = list.NumberOfColumn(i);
                if (n < 4)
                    continue;
                const QString name = list.GetString(i, 0).trimmed();
                if (n >= 5) {
                    const QString mark = list.GetString(i, 4).trimmed();
                    // A mark counts when the name belongs to a network point. Such a row also sets
                    // any, so all known names come from the one file that ends the loop.
                    if ((mark == QStringLiteral("*") || mark.toUpper() == QStringLiteral("G")) &&
                        std::any_of(points.begin(), points.end(),
                                    [&](const TPointMB& p) { return p.T.compare(name, Qt::CaseInsensitive) == 0; }))
                        knownNames << name;
                }
                any = applyHeight(name, list.GetDouble(i, 3), true) || any;
            }
            if (any)
                break;
        }
    }
    // 11. The coordinate grid.
    const int d = doc.settings.CBoxTypeCanh;
    GridModel& t = doc.Gridtoado;
    // Starts at 1 to keep the header row and the number column. Old check boxes must go as well,
    // or rows past the new points would still show known marks.
    for (int r = 1; r < t.rowCount(); ++r)
        for (int c = 1; c < t.columnCount(); ++c) {
            if (t.hasCheckBox(c, r))
                t.removeCheckBox(c, r);
            t.setCell(c, r, QString());
        }
    if (t.rowCount() < int(points.size()) + 1)
        t.setRowCount(int(points.size()) + 1);
    const QSet<QString> known(knownNames.begin(), knownNames.end());
    for (int i = 0; i < int(points.size()); ++i) {
        const TPointMB& p = points[i];
        const int r = i + 1;
        t.setCell(0, r, QString::number(r));
        t.setCell(1, r, p.T);
        t.setCell(2, r, platform::formatFixed(p.x, d, 3));
        t.setCell(3, r, platform::formatFixed(p.y, d, 3));
        // If every height is zero, the column stays blank as cleared above instead of showing
        // zeros.
        if (heights)
            t.setCell(4, r, platform::formatFixed(p.h, d, 3));
        const bool isKnown = p.G || known.contains(p.T);
        t.addCheckBox(kKnownColumn, r, isKnown);
        t.setCheckBoxState(kKnownColumn, r, isKnown);
    }
    // 12. The angle grid: about every node clockwise from its first neighbour.
    GridModel& a = doc.Gridtengoc;
    // An upper bound, since a node with m neighbours gives at most m - 1 rows. The grid is made
    // large enough before writing and cut to the real count afterwards.
    int total = 0;
    for (const TDiemGoc1& n : nodes)
        total += int(n.Ten1.size());
    if (a.rowCount() < total + 1)
        a.setRowCount(total + 1);
    int na = 0;
    for (TDiemGoc1& n : nodes) {
        if (n.Ten1.size() <= 1)
            continue;
        n.G.assign(1, 0.0);
        QStringList names{n.Ten1[0]};
        std::vector<double> angles{0.0};
        for (int k = 1; k < int(n.Ten1.size()); ++k) {
            // Segments whose two ends took the same name make a node its own neighbour, and no
            // angle can be formed with that. If the first neighbour is the node itself, every
            // other one is skipped and the node gives no rows.
            if (n.Ten1[k] == n.Ten1[0] || n.Ten1[k] == n.Ten || n.Ten1[0] == n.Ten)
                continue;
            names << n.Ten1[k];
            // Each angle is taken at the node from the first neighbour to neighbour k, so all of
            // them share one zero direction and can be sorted together.
            angles.push_back(TinhGocCaichinh(hooks.reductions, n.X1[0], n.Y1[0], n.x, n.y, n.X1[k], n.Y1[k]));
        }
        if (names.size() <= 1)
            continue;
        std::vector<int> order(names.size() - 1);
        for (int k = 0; k < int(order.size()); ++k)
            order[k] = k + 1;
        // The first neighbour is left out of the sort and stays in front. Equal angles keep the
        // order in which the neighbours were found.
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return angles[x] < angles[y]; });
        QStringList sorted{names[0]};
        for (int k : order)
            sorted << names[k];
        // Each row joins two adjacent directions. Neighbours A, B, C at 0, 200 and 90 sort to A,
        // C, B and give the rows A-N-C and C-N-B for a node N; the angle from the last direction
        // back to the first is not written.
        for (int k = 1; k < int(sorted.size()); ++k) {
            ++na;
            a.setCell(0, na, QString::number(na));
            a.setCell(1, na, sorted[k - 1]);
            a.setCell(2, na, n.Ten);
            a.setCell(3, na, sorted[k]);
        }
    }
    a.setRowCount(na + 1);
    // 13. The side grid: sides between two known points are not measured.
    GridModel& c = doc.GridTencanh;
    if (c.rowCount() < int(segs.size()) + 1)
        c.setRowCount(int(segs.size()) + 1);
    int nc = 0;
    for (TLineBSMB& s : segs) {
        if (!known.isEmpty()) {
            s.G1 = s.G1 || known.contains(s.T1);
            s.G2 = s.G2 || known.contains(s.T2);
        }
        // Known status may come from a GPS tag or from a side file, so the file's names are merged
        // into the end flags first. A skipped side takes no number, which keeps the rows
        // consecutive.
        if (s.G1 && s.G2)
            continue;
        ++nc;
        c.setCell(0, nc, QString::number(nc));
        c.setCell(1, nc, s.T1);
        c.setCell(2, nc, s.T2);
    }
    c.setRowCount(nc + 1);
    if (!hooks.drawingFile.isEmpty())
        doc.Filename = StripPathExt(hooks.drawingFile) + QStringLiteral(".tnmb");
    // Counts all segments left after duplicates were removed, including those between known
    // points, so it can exceed sideRows.
    result.segments = int(segs.size());
    result.points = int(points.size());
    result.angleRows = na;
    result.sideRows = nc;
    result.nameSearchSteps = nearest.steps();
    return result;
}

} // namespace plane
