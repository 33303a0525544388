// Sections and a profile picked up from a drawing.

#include "profile/drawing/section_pickup.h"

#include "common/column_rules.h"
#include "platform/cad/document.h"
#include "platform/core/numtext.h"

#include <QFile>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <queue>
#include <unordered_map>

namespace profile_drawing {

using platform::cad::CadDocument;
using platform::cad::Entity;
using platform::cad::EntityType;

namespace {

// Accepts the ASCII digits alone, where QChar::isDigit would also take the digits of other
// scripts. ParseStationText cuts its text at these characters.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Unreadable, infinite and NaN input all come back as 0, so a caller cannot tell a failed read
// from a text that really says 0.
double numberOr0(const QString& text)
{
    bool ok = false;
    const double v = platform::parseDouble(text.trimmed(), &ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// The texts and multi-line texts of `layer`: (text trimmed, x, y, is mtext).
void forTextsOn(const CadDocument& doc, const QString& layer,
                const std::function<void(const QString&, double, double, bool)>& fn)
{
    const int li = doc.layerIndex(layer);
    // An unknown layer ends the read without a call of fn. The reading methods clear their lists
    // beforehand, so they are then left empty rather than holding the last drawing's texts.
    if (li < 0)
        return;
    doc.forEachEntity([&](const Entity& e) {
        if (e.layer != li || e.v.empty())
            return;
        if (e.type == EntityType::Text) {
            // an aligned text stands at its alignment point
            const auto& p = e.shape().align != 0 && e.v.size() > 1 ? e.v[1] : e.v[0];
            fn(doc.displayText(e).trimmed(), p.x, p.y, false);
        } else if (e.type == EntityType::MText) {
            fn(doc.displayText(e).trimmed(), e.v[0].x, e.v[0].y, true);
        }
    });
}

// Gives a null character for an empty text. The result is upper case and is compared directly with
// nameInitial and stationInitial, so a lower-case letter set there matches no text.
QChar initialOf(const QString& t) { return t.isEmpty() ? QChar() : t[0].toUpper(); }

// The nearest of a set of points, through a grid of buckets; of equally near
// points the first in list order. Points with coordinates that are no finite
// numbers are never found.
class NearestIndex {
public:
    // Copies the coordinates, so the point list is not needed for the search itself. The answers
    // are positions in that list, though, and mean nothing once it is reordered or shortened.
    template <class P>
    explicit NearestIndex(const std::vector<P>& pts)
    {
        n_ = pts.size();
        x_.resize(n_);
        y_.resize(n_);
        bool any = false;
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        for (size_t i = 0; i < n_; ++i) {
            x_[i] = pts[i].X;
            y_[i] = pts[i].Y;
            // The point keeps its slot in x_ and y_, so positions stay those of the caller's list,
            // but it enters neither the bounding box nor a bucket.
            if (!std::isfinite(x_[i]) || !std::isfinite(y_[i]))
                continue;
            if (!any) {
                x0 = x1 = x_[i];
                y0 = y1 = y_[i];
                any = true;
            }
            x0 = std::min(x0, x_[i]);
            x1 = std::max(x1, x_[i]);
            y0 = std::min(y0, y_[i]);
            y1 = std::max(y1, y_[i]);
        }
        // With no usable point buckets_ stays empty, which is what nearest() tests before it
        // touches the grid.
        if (!any)
            return;
        ox_ = x0;
        oy_ = y0;
        const double w = x1 - x0, h = y1 - y0;
        // Aims at about sqrt(n) cells along the longer side, which keeps the buckets small when
        // points are spread evenly. For 100 points over 50 by 20 units the side is 10 and the cell
        // 5, giving 11 by 5 buckets.
        const double side = std::clamp(std::sqrt(double(n_)), 1.0, 2048.0);
        cell_ = std::max(w, h) / side;
        // Points that all coincide give a cell of 0, and a box too wide for a double gives an
        // infinite one. Either would spoil the divisions below, so the cell falls back to 1.
        if (!(cell_ > 0) || !std::isfinite(cell_))
            cell_ = std::isfinite(std::max(w, h)) && std::max(w, h) > 0 ? std::max(w, h) : 1;
        // The clamp comes before the conversion to int, since converting an out-of-range double is
        // undefined. It also bounds the size of the bucket table.
        nx_ = int(std::clamp(std::floor(w / cell_) + 1, 1.0, 2048.0));
        ny_ = int(std::clamp(std::floor(h / cell_) + 1, 1.0, 2048.0));
        buckets_.assign(size_t(nx_) * size_t(ny_), {});
        for (size_t i = 0; i < n_; ++i)
            if (std::isfinite(x_[i]) && std::isfinite(y_[i]))
                buckets_[size_t(std::clamp(cy(y_[i]), 0, ny_ - 1)) * size_t(nx_) + size_t(std::clamp(cx(x_[i]), 0, nx_ - 1))]
                    .push_back(i);
    }

    // -1 when there is none.
    long nearest(double x, double y) const
    {
        // Empty buckets mean there was no usable point. A query that is not finite has no cell to
        // start from.
        if (buckets_.empty() || !std::isfinite(x) || !std::isfinite(y))
            return -1;
        // The query's cell is not clamped to the grid: it may be negative or past the last column,
        // and the rings are counted from there.
        const int qx = cx(x), qy = cy(y);
        // the first ring that meets the grid
        const int r0 = std::max({0, -qx, qx - (nx_ - 1), -qy, qy - (ny_ - 1)});
        // Searches square rings of cells around the query's cell, growing outwards. A query 5
        // cells left of the grid has qx = -5 and starts at ring 5, because the nearer rings hold
        // no buckets.
        long best = -1;
        double bestD = std::numeric_limits<double>::infinity();
        auto visit = [&](int gx, int gy) {
            for (size_t i : buckets_[size_t(gy) * size_t(nx_) + size_t(gx)]) {
                const double d = std::hypot(x_[i] - x, y_[i] - y);
                // Buckets are met in ring order, not list order, so an equal distance has to be
                // settled by the smaller position explicitly.
                if (d < bestD || (d == bestD && long(i) < best)) {
                    bestD = d;
                    best = long(i);
                }
            }
        };
        // From the first ring that touches the grid, nx_ + ny_ further rings are enough to reach
        // its farthest corner, so the loop ends even without the early exit.
        for (int r = r0; r <= r0 + nx_ + ny_; ++r) {
            const int yLo = std::max(0, qy - r), yHi = std::min(ny_ - 1, qy + r);
            const int xLo = std::max(0, qx - r), xHi = std::min(nx_ - 1, qx + r);
            for (int gy = yLo; gy <= yHi; ++gy) {
                // The top and bottom rows of the ring are visited in full and the rows between
                // only at their two end columns, so no cell is visited again by a later ring.
                if (std::abs(gy - qy) == r) {
                    for (int gx = xLo; gx <= xHi; ++gx)
                        visit(gx, gy);
                } else {
                    if (qx - r >= 0 && qx - r < nx_)
                        visit(qx - r, gy);
                    if (r > 0 && qx + r >= 0 && qx + r < nx_)
                        visit(qx + r, gy);
                }
            }
            // the points of the rings beyond lie at least r cells away
            if (best >= 0 && bestD < r * cell_)
                break;
        }
        return best;
    }

private:
    // Clamped before the cast because a far query would overflow int. The bound of 1e8 also leaves
    // room for adding and subtracting the ring number.
    int cx(double x) const { return int(std::clamp(std::floor((x - ox_) / cell_), -1e8, 1e8)); }
    int cy(double y) const { return int(std::clamp(std::floor((y - oy_) / cell_), -1e8, 1e8)); }
    size_t n_ = 0;
    std::vector<double> x_, y_;
    double ox_ = 0, oy_ = 0, cell_ = 1;
    int nx_ = 1, ny_ = 1;
    std::vector<std::vector<size_t>> buckets_;
};

QString num(double v, int decimals) { return platform::formatFixed(v, decimals, 3); }

} // namespace

// Turns a chainage text into metres: "Km1+250.5" loses its letters, splits at the plus and gives 1
// * 1000 + 250.5 = 1250.5. A text with no digit, or with unreadable metres, gives 0.
double ParseStationText(const QString& text)
{
    QString t = text.trimmed();
    qsizetype first = 0;
    while (first < t.size() && !isDigit(t[first]))
        ++first;
    if (first == t.size())
        return 0;
    // Everything before the first digit is dropped, a label as well as a sign, so the rest starts
    // with a digit and the kilometre part below is not empty.
    t = t.mid(first).trimmed();
    // a text without "+" is plain metres
    if (!t.contains(QLatin1Char('+')))
        return numberOr0(t);
    // The kilometres are the leading run of digits, and the single character after that run is
    // skipped as the plus.
    qsizetype p = 0;
    while (p < t.size() && isDigit(t[p]))
        ++p;
    const double km = numberOr0(t.left(p));
    bool ok = false;
    const double m = platform::parseDouble(t.mid(p + 1).trimmed(), &ok);
    // Unreadable metres discard the kilometres too: the result is 0, not a chainage rounded to the
    // kilometre.
    if (!ok || !std::isfinite(m))
        return 0;
    const double v = km * 1000 + m;
    return std::isfinite(v) ? v : 0;
}

// Keeps what follows the last space or colon, so "Stake: C12" gives "C12". A name that itself
// contains a space keeps only its last word, and a text ending in a colon gives an empty name.
QString StripNameLabel(const QString& text)
{
    const QString t = text.trimmed();
    for (qsizetype i = t.size() - 1; i >= 0; --i)
        if (t[i] == QLatin1Char(' ') || t[i] == QLatin1Char(':'))
            return t.mid(i + 1);
    return t;
}

// Treats the pieces as edges of a graph whose nodes are their end points. Open lines are walked
// first, then closed loops, and each piece with finite ends lands in exactly one line. Pieces may
// be drawn in either direction, as the walk turns them round when needed.
std::vector<std::vector<std::pair<double, double>>> JoinGroundPieces(const std::vector<TLines1>& pieces,
                                                                     double tolerance)
{
    using Pt = std::pair<double, double>;
    std::vector<std::vector<Pt>> lines;
    const size_t P = pieces.size();
    if (P == 0)
        return lines;
    // Written as a negation so that NaN is caught along with zero and negative values. The
    // tolerance is a divisor in keyOf and must be positive.
    if (!(tolerance > 0))
        tolerance = 1e-9;
    // End nodes: ends within the tolerance are one node (cells of the
    // tolerance's size, the neighbouring cells looked at).
    struct Key {
        long long x, y;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        // in unsigned arithmetic, which wraps where a far cell's product would overflow
        size_t operator()(const Key& k) const
        {
            return std::hash<unsigned long long>()((unsigned long long)k.x * 1000003ULL ^ (unsigned long long)k.y);
        }
    };
    std::unordered_map<Key, std::vector<int>, KeyHash> cells;
    std::vector<Pt> nodePt;
    auto keyOf = [&](double x, double y) {
        auto cell = [&](double v) {
            // The limit of 4e18 fits in a long long with room to spare, so neither the cast nor
            // the step to a neighbouring cell can overflow.
            const double f = std::floor(v / tolerance);
            return std::isnan(f) ? 0LL : (long long)std::clamp(f, -4e18, 4e18);
        };
        return Key{cell(x), cell(y)};
    };
    // Returns the node already standing near the point, or makes a new one. A node keeps the
    // coordinates of its first end, so a chain of close ends does not drag it along. Nearness is
    // tested for x and y separately.
    auto nodeOf = [&](double x, double y) {
        const Key k = keyOf(x, y);
        // Two ends within the tolerance can fall in adjacent cells: with a tolerance of 1, x = 0.9
        // lies in cell 0 and x = 1.1 in cell 1. Looking in the point's own cell alone would leave
        // such ends unjoined.
        for (long long dy = -1; dy <= 1; ++dy)
            for (long long dx = -1; dx <= 1; ++dx) {
                auto it = cells.find(Key{k.x + dx, k.y + dy});
                if (it == cells.end())
                    continue;
                for (int nd : it->second)
                    if (std::fabs(nodePt[size_t(nd)].first - x) <= tolerance &&
                        std::fabs(nodePt[size_t(nd)].second - y) <= tolerance)
                        return nd;
            }
        const int nd = int(nodePt.size());
        nodePt.push_back({x, y});
        cells[k].push_back(nd);
        return nd;
    };
    // The node at the start and at the end of each piece, by position in the list.
    std::vector<int> a(P), b(P);
    std::vector<char> used(P, 0);
    for (size_t i = 0; i < P; ++i) {
        const TLines1& q = pieces[i];
        if (!std::isfinite(q.X) || !std::isfinite(q.Y) || !std::isfinite(q.x1) || !std::isfinite(q.y1)) {
            used[i] = 1;   // no place: not a piece of any line
            // The -1 is not used as an index, because the loops below pass over pieces marked
            // used.
            a[i] = b[i] = -1;
            continue;
        }
        a[i] = nodeOf(q.X, q.Y);
        b[i] = nodeOf(q.x1, q.y1);
    }
    // The pieces that meet at each node, which is the graph the walk follows.
    std::vector<std::vector<int>> at(nodePt.size());
    for (size_t i = 0; i < P; ++i) {
        if (used[i])
            continue;
        at[size_t(a[i])].push_back(int(i));
        // A piece whose two ends share a node is listed there once. Listed twice it would give the
        // node a degree of 2 by itself.
        if (b[i] != a[i])
            at[size_t(b[i])].push_back(int(i));
    }
    auto degree = [&](int nd) { return at[size_t(nd)].size(); };
    // Walks from `node` along piece `first`, through nodes met by exactly two
    // pieces, marking the pieces used.
    auto walk = [&](int node, int first) {
        const TLines1& f = pieces[size_t(first)];
        // The line takes the drawn coordinates of the pieces, not those of the nodes. Where two
        // pieces join, the end of the one walked first stands for both, so no near-duplicate
        // vertex appears.
        std::vector<Pt> line{a[size_t(first)] == node ? Pt{f.X, f.Y} : Pt{f.x1, f.y1}};
        int piece = first, cur = node;
        while (piece >= 0) {
            used[size_t(piece)] = 1;
            const bool fwd = a[size_t(piece)] == cur;
            const int next = fwd ? b[size_t(piece)] : a[size_t(piece)];
            const TLines1& q = pieces[size_t(piece)];
            line.push_back(fwd ? Pt{q.x1, q.y1} : Pt{q.X, q.Y});
            cur = next;
            piece = -1;
            // A free end has degree 1 and a junction 3 or more. The line stops at either, so three
            // pieces meeting at a point give separate lines instead of an arbitrary choice of way
            // on.
            if (degree(cur) != 2)
                break;
            // At a node of degree 2 one piece is the one just walked. If the other is used as
            // well, a loop has closed: piece stays -1, the walk ends, and the last point repeats
            // the first within the tolerance.
            for (int c : at[size_t(cur)])
                if (!used[size_t(c)]) {
                    piece = c;
                    break;
                }
        }
        lines.push_back(std::move(line));
    };
    // Open lines from their free ends (and from junctions), in piece order.
    for (size_t i = 0; i < P; ++i) {
        if (used[i])
            continue;
        // A piece with both ends at nodes of degree 2 lies inside a line or on a loop and is left
        // alone here. Started from the middle, a line would come out as two halves.
        if (degree(a[i]) != 2)
            walk(a[i], int(i));
        else if (degree(b[i]) != 2)
            walk(b[i], int(i));
    }
    // What is left are closed loops.
    for (size_t i = 0; i < P; ++i)
        if (!used[i])
            walk(a[i], int(i));
    // Open lines come first and loops after them, each group in the order of the piece it was
    // started from.
    return lines;
}

void SectionPickup::ReadSectionStakeNames(const CadDocument& doc, const QString& layer)
{
    stakeNames.clear();
    forTextsOn(doc, layer, [&](const QString& t, double x, double y, bool) { stakeNames.push_back({StripNameLabel(t), x, y}); });
}

void SectionPickup::ReadSectionStations(const CadDocument& doc, const QString& layer)
{
    stations.clear();
    forTextsOn(doc, layer, [&](const QString& t, double x, double y, bool) { stations.push_back({ParseStationText(t), x, y}); });
}

// Reads names and chainages that share one layer, telling them apart by the first letter. A null
// initial matches nothing.
void SectionPickup::ReadSectionNamesAndStations(const CadDocument& doc, const QString& layer)
{
    stakeNames.clear();
    stations.clear();
    forTextsOn(doc, layer, [&](const QString& t, double x, double y, bool mtext) {
        const QChar c = initialOf(t);
        const bool isName = !nameInitial.isNull() && c == nameInitial;
        const bool isStation = !stationInitial.isNull() && c == stationInitial;
        // A text that is plainly a name, or plainly a chainage, is only that:
        // taken as both it would be the nearest name and chainage of its
        // section alike. Other texts give both.
        if (!mtext && isName == isStation) {
            // Reached when a single-line text matches both initials or neither. With neither, "C5"
            // becomes the name "C5" and the chainage 0, and "120.5" becomes the name "120.5" and
            // the chainage 120.5.
            stakeNames.push_back({isName ? StripNameLabel(t) : t, x, y});
            stations.push_back({isStation ? ParseStationText(t) : numberOr0(t), x, y});
            return;
        }
        // Multi-line texts get here even when they match neither initial, and then add nothing.
        // One that matches both goes into both lists.
        if (isName)
            stakeNames.push_back({StripNameLabel(t), x, y});
        if (isStation)
            stations.push_back({ParseStationText(t), x, y});
    });
}

void SectionPickup::ReadSectionElevationTexts(const CadDocument& doc, const QString& layer)
{
    elevationTexts.clear();
    forTextsOn(doc, layer, [&](const QString& t, double x, double y, bool) { elevationTexts.push_back({t, x, y}); });
}

// Takes only lines and polylines of exactly two vertices that are vertical. The stored order,
// upper end first, is relied on later: names and chainages are sought at the upper end, elevations
// at the lower.
void SectionPickup::ReadSectionCentreLines(const CadDocument& doc, const QString& layer)
{
    centreLines.clear();
    const int li = doc.layerIndex(layer);
    if (li < 0)
        return;
    doc.forEachEntity([&](const Entity& e) {
        if (e.layer != li || e.v.size() != 2)
            return;
        if (e.type != EntityType::Line && e.type != EntityType::Polyline)
            return;
        const auto& p = e.v[0];
        const auto& q = e.v[1];
        // An exact comparison: a line that leans by any amount at all is not a centre line.
        if (p.x != q.x)
            return;
        if (p.y >= q.y)
            centreLines.push_back({p.x, p.y, q.x, q.y});
        else
            centreLines.push_back({q.x, q.y, p.x, p.y});
    });
}

namespace {

// Of vertical lines [y1, Y], the first in list order through a height y
// (y1 <= y <= Y): the answer is the same at each end height and between two
// neighbouring ones, so it is kept for those and found by a search.
class FirstThrough {
public:
    FirstThrough() = default;
    FirstThrough(const std::vector<TLines1>& lines, const size_t* first, const size_t* last)
    {
        struct End {
            double y;
            bool start;
            size_t line;
        };
        std::vector<End> ends;
        for (const size_t* i = first; i != last; ++i)
            if (lines[*i].y1 <= lines[*i].Y) { // no NaN
                ends.push_back({lines[*i].y1, true, *i});
                ends.push_back({lines[*i].Y, false, *i});
            }
        std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) { return a.y < b.y; });
        // the lines begun so far, first in list order on top; a line that has
        // ended is dropped when it comes to the top
        std::priority_queue<std::pair<size_t, double>, std::vector<std::pair<size_t, double>>, std::greater<>> open;
        // Lines are dropped for good, which is sound because the heights only rise: a line that
        // has ended at one height has ended at every later one. An ended line below the top does
        // no harm until it surfaces.
        const auto top = [&](auto ended) {
            while (!open.empty() && ended(open.top().second))
                open.pop();
            return open.empty() ? kNone : open.top().first;
        };
        for (size_t k = 0; k < ends.size();) {
            const double y = ends[k].y;
            // All lines beginning at this height are opened before the answers are taken, so a
            // line counts as passing through its own lower end.
            for (; k < ends.size() && ends[k].y == y; ++k)
                if (ends[k].start)
                    open.push({ends[k].line, lines[ends[k].line].Y});
            heights_.push_back(y);
            // Has to come before the next line. This call keeps lines that end exactly at y, while
            // the next one drops them, and they could not be recovered afterwards.
            at_.push_back(top([&](double Y) { return Y < y; }));
            above_.push_back(top([&](double Y) { return Y <= y; }));
        }
    }
    // The line's position in the list; past the list when none.
    size_t at(double y) const
    {
        const size_t i = size_t(std::lower_bound(heights_.begin(), heights_.end(), y) - heights_.begin());
        if (i < heights_.size() && heights_[i] == y)
            return at_[i];
        if (i == 0 || i == heights_.size())
            return kNone;
        return above_[i - 1];
    }

private:
    // The largest value of its type, so that AssembleSections can take the minimum over several
    // columns and any real position wins over none.
    static constexpr size_t kNone = std::numeric_limits<size_t>::max();
    std::vector<double> heights_;
    std::vector<size_t> at_, above_; // at each end height, and from it to the next
};

} // namespace

// Builds the sections from the ground lines, finds each one's centre, attaches the nearest texts,
// sorts by chainage and turns vertices into offsets. The centre lines and texts must have been
// read first. False means no ground line was found at all; if every line merely lacks a centre
// line, the result is true with no sections.
bool SectionPickup::AssembleSections(const CadDocument& doc, const QString& groundLayer)
{
    sections.clear();
    std::vector<TLines1> pieces;
    const int li = doc.layerIndex(groundLayer);
    if (li >= 0)
        doc.forEachEntity([&](const Entity& e) {
            if (e.layer != li || e.v.empty())
                return;
            if (e.type == EntityType::Line && e.v.size() >= 2) {
                // Loose lines are gathered and joined afterwards, while a polyline is already a
                // whole ground line and becomes a section directly. Polylines therefore precede
                // joined lines in the list.
                pieces.push_back({e.v[0].x, e.v[0].y, e.v[1].x, e.v[1].y});
            } else if (e.type == EntityType::Polyline && e.v.size() >= 2) {
                TPline1 s;
                for (const auto& v : e.v) {
                    s.X.push_back(v.x);
                    s.Y.push_back(v.y);
                }
                sections.push_back(std::move(s));
            }
        });
    for (auto& line : JoinGroundPieces(pieces)) {
        TPline1 s;
        for (auto [x, y] : line) {
            s.X.push_back(x);
            s.Y.push_back(y);
        }
        sections.push_back(std::move(s));
    }
    if (sections.empty())
        return false;

    // Centres: the first vertex (in line order) on a vertical centre line; of
    // centre lines meeting it the first in list order.
    std::vector<size_t> byX(centreLines.size());
    // Positions are sorted rather than the lines themselves, because the order of centreLines
    // still decides between several lines through one vertex.
    std::iota(byX.begin(), byX.end(), size_t(0));
    std::stable_sort(byX.begin(), byX.end(), [&](size_t i, size_t j) { return centreLines[i].X < centreLines[j].X; });
    // The lines of one X (a column of sections) as a run, and for each run
    // the first line in list order through every height: found once by a
    // sweep over the lines' ends, then by a search, in place of a walk down
    // the whole column for every vertex.
    std::vector<size_t> runBegin;
    for (size_t k = 0; k < byX.size(); ++k)
        if (k == 0 || !(centreLines[byX[k]].X == centreLines[byX[k - 1]].X))
            runBegin.push_back(k);
    // A closing entry, so that run r spans runBegin[r] to runBegin[r + 1]. The X values 10, 10, 20
    // give 0, 2, 3 and two runs. Without centre lines only this entry exists and there are no
    // runs.
    runBegin.push_back(byX.size());
    std::vector<FirstThrough> through(runBegin.size() - 1);
    for (size_t r = 0; r + 1 < runBegin.size(); ++r)
        through[r] = FirstThrough(centreLines, byX.data() + runBegin[r], byX.data() + runBegin[r + 1]);
    std::vector<TPline1> kept;
    kept.reserve(sections.size());
    for (TPline1& s : sections) {
        // Stops at the first vertex on a centre line, since setting It ends the loop. It must be
        // negative beforehand.
        for (size_t k = 0; k < s.X.size() && s.It < 0; ++k) {
            const double x = s.X[k], y = s.Y[k];
            // Finds the first centre line whose X is greater than x - 0.0001, so the runs examined
            // are just those close to the vertex.
            auto lo = std::lower_bound(byX.begin(), byX.end(), x - 0.0001,
                                       [&](size_t i, double v) { return centreLines[i].X <= v; });
            // Takes the smallest list position over all runs within 0.0001 of the vertex, since
            // two columns may differ by less than that.
            size_t best = std::numeric_limits<size_t>::max();
            // (lo starts a run: the lines of one X fall on the same side)
            for (size_t r = size_t(std::upper_bound(runBegin.begin(), runBegin.end(), size_t(lo - byX.begin())) - runBegin.begin()) - 1;
                 r + 1 < runBegin.size() && centreLines[byX[runBegin[r]]].X < x + 0.0001; ++r)
                if (std::fabs(x - centreLines[byX[runBegin[r]]].X) < 0.0001)
                    best = std::min(best, through[r].at(y));
            if (best == std::numeric_limits<size_t>::max())
                continue;
            const TLines1& c = centreLines[best];
            // The centre is the ground vertex itself, not a point computed on the centre line. The
            // ends of the centre line are stored beside it for the text searches below.
            s.Xt = x;
            s.Yt = y;
            s.Xdt = c.X;
            s.Ydt = c.Y;
            s.Xdd = c.x1;
            s.Ydd = c.y1;
            s.It = int(k);
        }
        // The ground line is dropped, with a note naming its first vertex so that it can be found
        // in the drawing. Notes are appended here and not cleared, so they add up over repeated
        // calls.
        if (s.It < 0) {
            notes.append(QStringLiteral("Đường tự nhiên bắt đầu tại X = %1, Y = %2 không có đường tim: bỏ qua")
                             .arg(platform::formatFixed(s.X[0], 3), platform::formatFixed(s.Y[0], 3)));
            continue;
        }
        kept.push_back(std::move(s));
    }
    sections = std::move(kept);

    // The indexes answer with positions in the three lists, which must stay unchanged until the
    // loop below is done.
    const NearestIndex elev(elevationTexts), names(stakeNames), stas(stations);
    for (TPline1& s : sections) {
        // There is no limit on the distance: as long as a list holds a usable point, every section
        // gets a text, and one text may serve several sections. Otherwise the field keeps its
        // initial value.
        if (const long i = elev.nearest(s.Xdd, s.Ydd); i >= 0)
            s.D = elevationTexts[size_t(i)].T;
        if (const long i = names.nearest(s.Xdt, s.Ydt); i >= 0)
            s.T = stakeNames[size_t(i)].T;
        if (const long i = stas.nearest(s.Xdt, s.Ydt); i >= 0)
            s.Lt = stations[size_t(i)].Lt;
    }
    // Can only follow the search above, which sets Lt. Sections of equal chainage, such as several
    // left at the same value for want of a text, keep their previous order.
    std::stable_sort(sections.begin(), sections.end(), [](const TPline1& a, const TPline1& b) { return a.Lt < b.Lt; });

    const double S = scale;
    for (TPline1& s : sections) {
        std::vector<std::pair<double, double>> left, right;
        for (size_t k = 0; k < s.X.size(); ++k) {
            // The centre vertex is the origin of both sides and belongs to neither list.
            if (int(k) == s.It)
                continue;
            // Converts drawing units to ground distance: at a scale of 200, a vertex 50 units from
            // the centre lies 50 * 200 / 1000 = 10 away. Heights use the same factor.
            const double dx = (s.X[k] - s.Xt) * S / 1000, dy = (s.Y[k] - s.Yt) * S / 1000;
            // Left distances are stored as positive numbers. A vertex directly above or below the
            // centre has dx = 0 and counts as right.
            if (dx < 0)
                left.push_back({-dx, dy});
            else
                right.push_back({dx, dy});
        }
        auto byDistance = [](const auto& p, const auto& q) { return p.first < q.first; };
        // Stable, so that vertices at the same distance, as on a vertical step, keep their order
        // along the ground line.
        std::stable_sort(left.begin(), left.end(), byDistance);
        std::stable_sort(right.begin(), right.end(), byDistance);
        for (auto [d, h] : left) {
            s.Dst.push_back(d);
            s.Dht.push_back(h);
        }
        for (auto [d, h] : right) {
            s.Dsp.push_back(d);
            s.Dhp.push_back(h);
        }
    }
    return true;
}

// Formats the same sections for four files at once. dc2 gets distances from the centre and height
// differences; dcf gets the step from the previous point and the absolute height. dcfx carries the
// values of dcf with L or R in front, after a POLE line, and dpf has one line per section.
SectionPickup::Files SectionPickup::SectionFileLines() const
{
    Files f;
    for (const TPline1& s : sections) {
        bool ok = false;
        const double hc = platform::parseDouble(s.D.trimmed(), &ok);
        // The absolute heights need this number. The section is skipped before any list is
        // touched, so the four files stay in step with each other.
        if (!ok || !std::isfinite(hc))
            continue;   // no readable centre elevation: left out
        f.dc2.append(s.T);
        f.dcf.append(s.T);
        // The elevation is written as the text picked up from the drawing, not as the parsed
        // number, so its decimals are kept.
        f.dpf.append(s.T + QLatin1Char('\t') + num(s.Lt, 3) + QLatin1Char('\t') + s.D + QStringLiteral("\t0.000"));
        f.dcfx.append(QStringLiteral("POLE\t") + s.T + QLatin1Char('\t') + num(s.Lt, 3) + QLatin1Char('\t') + s.D +
                      QStringLiteral("\t1800000\t0\t0\tNO"));
        for (const bool leftSide : {true, false}) {
            const std::vector<double>& ds = leftSide ? s.Dst : s.Dsp;
            const std::vector<double>& hs = leftSide ? s.Dht : s.Dhp;
            if (!leftSide) {
                // An empty line parts the left points from the right ones, and it is written even
                // when a side has no points. dcfx needs none, since its lines name their side.
                f.dc2.append(QString());
                f.dcf.append(QString());
            }
            // Starts again at the centre for each side, so the first step of a side is the full
            // distance of its first point.
            double prev = 0;
            for (size_t k = 0; k < ds.size(); ++k) {
                f.dc2.append(num(ds[k], 2) + QLatin1Char('\t') + num(hs[k], 2));
                // With a centre elevation of 10, points at 2 and 5 with differences of -0.5 and 1
                // give dcf the pairs 2, 9.5 and 3, 11, while dc2 gets 2, -0.5 and 5, 1.
                const QString step = num(ds[k] - prev, 2) + QLatin1Char('\t') + num(hc + hs[k], 2);
                f.dcf.append(step);
                f.dcfx.append((leftSide ? QStringLiteral("L\t") : QStringLiteral("R\t")) + step);
                prev = ds[k];
            }
        }
    }
    return f;
}

// Writes the files one after another and stops at the first failure. Each is replaced whole or not
// at all, but the set is not: files committed before the failure stay replaced. The error pointer
// may be null.
bool WriteSectionFiles(const SectionPickup::Files& f, const QString& base, QString* error)
{
    const std::pair<const QStringList*, const char*> files[] = {
        {&f.dc2, ".dc2"}, {&f.dpf, ".dpf"}, {&f.dcf, ".dcf"}, {&f.dcfx, ".dcfx"}};
    for (const auto& [lines, ext] : files) {
        const QString path = base + QString::fromLatin1(ext);
        QSaveFile out(path);
        QByteArray bytes;
        QStringEncoder enc(QStringEncoder::Utf8);
        for (const QString& l : *lines) {
            bytes += enc(l);
            bytes += "\r\n";
        }
        // The order matters: QSaveFile writes to a temporary file and commit() puts it in place of
        // the target. On a failed open or a short write the commit is not reached and the old file
        // remains.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
            if (error)
                *error = QStringLiteral("Không ghi được tệp tin: ") + path;
            return false;
        }
    }
    return true;
}

namespace {

// The first text in list order whose X lies within `reach` of a given X
// (|X - x| < reach as the subtraction rounds it), in logarithmic time: the
// texts sorted by X, and the smallest list position over each power-of-two
// run of that order.
class FirstWithinX {
public:
    // The texts are read only during construction. Positions without a finite X are left out, as
    // they would break the sort order that the searches rely on.
    FirstWithinX(const std::vector<TName1>& texts, double reach) : reach_(reach)
    {
        for (size_t i = 0; i < texts.size(); ++i)
            if (std::isfinite(texts[i].X))
                order_.push_back(i);
        std::stable_sort(order_.begin(), order_.end(), [&](size_t i, size_t j) { return texts[i].X < texts[j].X; });
        for (size_t i : order_)
            x_.push_back(texts[i].X);
        // Row L holds at k the smallest list position among the 2^L texts starting at k in X
        // order. Row 0 is the order itself.
        least_.push_back(order_);
        for (size_t w = 1; 2 * w <= order_.size(); w *= 2) {
            // A reference into least_, valid only until the push_back below, which may move the
            // rows. The new row is therefore finished before it is added.
            const std::vector<size_t>& prev = least_.back();
            std::vector<size_t> next(prev.size() - w);
            for (size_t k = 0; k < next.size(); ++k)
                next[k] = std::min(prev[k], prev[k + w]);
            least_.push_back(std::move(next));
        }
    }
    // The text's list position; past the list when none is within reach.
    size_t firstWithin(double x) const
    {
        // Tests the difference itself rather than comparing v with x - reach_, so that rounding at
        // the edges agrees with |X - x| < reach. The negated form sends a NaN query past the end,
        // where nothing is found.
        const auto lo = std::partition_point(x_.begin(), x_.end(), [&](double v) { return !(v - x > -reach_); });
        const auto hi = std::partition_point(lo, x_.end(), [&](double v) { return v - x < reach_; });
        const size_t b = size_t(lo - x_.begin()), e = size_t(hi - x_.begin());
        if (b >= e)
            return std::numeric_limits<size_t>::max();
        // Finds the largest power of two that fits in the range. For 5 texts the level is 2, and
        // two runs of 4, one from the start and one up to the end, cover them. Their overlap does
        // not change a minimum.
        size_t level = 0;
        while ((size_t(2) << level) <= e - b)
            ++level;
        return std::min(least_[level][b], least_[level][e - (size_t(1) << level)]);
    }

private:
    double reach_;
    std::vector<size_t> order_;
    std::vector<double> x_;
    std::vector<std::vector<size_t>> least_;
};

} // namespace

// The first line entity on the layer, in drawing order, decides alone; later ones are not
// compared. If it is horizontal the result is kNoBandLimit, the value ReadDrawnProfile treats as
// no limit.
double LowestLineEndOnLayer(const CadDocument& doc, const QString& layer)
{
    const int li = doc.layerIndex(layer);
    if (li < 0)
        return kNoBandLimit;
    for (platform::cad::EntityId id = doc.GetFirstEntity(); id; id = doc.GetNextEntity(id)) {
        const Entity* e = doc.entity(id);
        if (!e || e->layer != li || e->type != EntityType::Line || e->v.size() < 2)
            continue;
        if (e->v[0].y == e->v[1].y)
            return kNoBandLimit;
        return std::min(e->v[0].y, e->v[1].y);
    }
    return kNoBandLimit;
}

// Sorts the layers' texts into lists, derives the horizontal scale from the distance texts, then
// writes a stake block and, if possible, a curve block. Each block begins with its count. Without
// any names the result stays empty.
ProfilePickup ReadDrawnProfile(const CadDocument& doc, const QString& nameLayer, const QString& elevationLayer,
                               const QString& distanceLayer, const QString& curveLayer, double limitY)
{
    ProfilePickup out;
    std::vector<TName1> names, elevations, distances, curves, apexes;
    auto read = [&](const QString& layer) {
        forTextsOn(doc, layer, [&](const QString& t, double x, double y, bool) {
            const TName1 item{t, x, y};
            // Separate tests, not alternatives: one layer may serve several purposes, and its
            // texts then belong in each of the lists.
            if (layer == nameLayer)
                names.push_back(item);
            if (layer == elevationLayer)
                elevations.push_back(item);
            if (layer == distanceLayer)
                distances.push_back(item);
            if (!curveLayer.isEmpty() && layer == curveLayer) {
                // Curve texts start with "A=" and have something after it. Texts starting with D
                // on the same layer are kept as apexes, to be paired with the curves by X.
                if (t.size() >= 3 && t[0].toUpper() == QLatin1Char('A') && t[1] == QLatin1Char('='))
                    curves.push_back(item);
                if (t.size() >= 2 && t[0].toUpper() == QLatin1Char('D'))
                    apexes.push_back(item);
            }
        });
    };
    // Each layer is listed once even if it serves several purposes. Reading it twice would enter
    // its texts twice, since one pass already fills all matching lists.
    QStringList layers{nameLayer};
    for (const QString& l : {elevationLayer, distanceLayer, curveLayer})
        if (!l.isEmpty() && !layers.contains(l))
            layers.append(l);
    for (const QString& l : layers)
        read(l);
    // Only distance texts below the limit are kept. With kNoBandLimit none are, so the stake count
    // is 0 and the curve block is left out.
    std::vector<TName1> kept;
    if (limitY != kNoBandLimit)
        for (const TName1& d : distances)
            if (d.Y < limitY)
                kept.push_back(d);
    // Start, its X and the drawing units per metre, from the kept texts in
    // drawing order.
    double start = -999999999, x0 = 0, ratio = 0;
    {
        // If the first kept text is no number, start keeps its marker value and the curve block
        // below is skipped.
        bool okA = false;
        const double a = kept.empty() ? 0 : platform::parseDouble(kept[0].T, &okA);
        if (okA && std::isfinite(a)) {
            for (size_t k = 1; k < kept.size(); ++k) {
                bool ok = false;
                const double b = platform::parseDouble(kept[k].T, &ok);
                // A text equal to the first is passed over, as it would make the divisor zero.
                // With "0" at X = 100 and "50" at X = 200, the ratio is (200 - 100) / (50 - 0) = 2
                // units per metre.
                if (ok && std::isfinite(b) && b != a) {
                    ratio = (kept[k].X - kept[0].X) / (b - a);
                    break;
                }
            }
            start = a;
            x0 = kept[0].X;
            // Moves the origin to the smallest distance, changing start and x0 together so that
            // they still describe one text. The ratio is a slope and does not depend on the
            // origin.
            for (const TName1& d : kept) {
                bool ok = false;
                const double v = platform::parseDouble(d.T, &ok);
                if (ok && std::isfinite(v) && v < start) {
                    start = v;
                    x0 = d.X;
                }
            }
        }
    }
    if (names.empty())
        return out;
    // Stake lines: the band texts in order along the profile, each name with
    // the elevation and the distance nearest to it by X.
    auto byX = [](std::vector<TName1>& v) {
        std::stable_sort(v.begin(), v.end(), [](const TName1& a, const TName1& b) { return a.X < b.X; });
    };
    // Sorting has to wait until here, because the scale above depends on the drawing order of the
    // kept texts. nearestX needs its lists sorted.
    byX(names);
    byX(elevations);
    byX(kept);
    // Compares the first text at or right of x with its left neighbour, and at equal distance
    // takes the left one. Null comes back only for an empty list.
    auto nearestX = [](const std::vector<TName1>& v, double x) -> const TName1* {
        if (v.empty())
            return nullptr;
        auto it = std::lower_bound(v.begin(), v.end(), x, [](const TName1& a, double x) { return a.X < x; });
        const TName1* best = it == v.end() ? &v.back() : &*it;
        if (it != v.begin() && std::fabs((it - 1)->X - x) <= std::fabs(best->X - x))
            best = &*(it - 1);
        return best;
    };
    // The shortest list sets the count, so surplus names at the right end are dropped. When n is
    // above 0 none of the lists is empty, so nearestX does not return null in the loop.
    const int n = int(std::min({names.size(), elevations.size(), kept.size()}));
    out.lines.append(QString::number(n));
    for (int k = 0; k < n; ++k) {
        // Matched by X rather than by position k, so a missing or extra text does not shift all
        // the later stakes. The same text can therefore serve two stakes.
        const TName1* e = nearestX(elevations, names[size_t(k)].X);
        const TName1* d = nearestX(kept, names[size_t(k)].X);
        out.lines.append(names[size_t(k)].T + QLatin1Char('\t') + d->T + QLatin1Char('\t') + e->T +
                         QStringLiteral("\t0.000"));
    }
    out.stakes = n;
    if (start != -999999999 && !curves.empty()) {
        // The mean height of the curve texts divides them into an upper group, marked T, and a
        // lower one, marked P.
        double ym = 0;
        for (const TName1& c : curves)
            ym += c.Y;
        ym /= double(curves.size());
        out.lines.append(QString::number(curves.size()));
        const FirstWithinX apexIndex(apexes, 0.1);
        for (const TName1& c : curves) {
            QString side;
            // A single curve text is its own mean and falls through to the last case, where the
            // limit decides: with limitY = 100, a text below 73.5 is marked P. Without a limit it
            // is marked T.
            if (c.Y > ym + 1e-14)
                side = QStringLiteral("T");
            else if (c.Y < ym)
                side = QStringLiteral("P");
            else
                side = limitY != kNoBandLimit && c.Y < limitY - 26.5 ? QStringLiteral("P") : QStringLiteral("T");
            QString t = c.T;
            // Blanks the letters and signs so that the numbers are left as columns: "A=12 R=500
            // L=80" becomes 12, 500 and 80.
            for (QChar& ch : t)
                if (ch.toUpper() == QLatin1Char('A') || ch.toUpper() == QLatin1Char('R') ||
                    ch.toUpper() == QLatin1Char('L') || ch == QLatin1Char('=') || ch == QChar(0x02DA) ||
                    ch == QLatin1Char('"') || ch == QLatin1Char('\''))
                    ch = QLatin1Char(' ');
            t = t.trimmed();
            // Converts the text's X to a distance along the profile. With x0 = 100, start = 0 and
            // a ratio of 2, X = 149.2 gives (149.2 - 100 + 0.8) / 2 = 25. It stays empty when no
            // two differing distances gave a ratio.
            const QString lt = ratio != 0 ? num((c.X - x0 + 0.8) / ratio + start, 3) : QString();
            const QStringList cols = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            QString line;
            // Three, four or five numbers are brought to seven columns, with 0.000 filling the
            // missing ones at the end. Any other count writes the blanked text as it is, without
            // side and distance.
            if (cols.size() == 3)
                line = QStringList{side, lt, cols[0], cols[1], cols[2], QStringLiteral("0.000"), QStringLiteral("0.000")}.join('\t');
            else if (cols.size() == 4)
                line = QStringList{side, lt, cols[0], cols[1], cols[2], cols[3], QStringLiteral("0.000")}.join('\t');
            else if (cols.size() == 5)
                line = (QStringList{side, lt} + cols).join('\t');
            else
                line = t;
            // The first apex text in list order less than 0.1 away in X, not the nearest. A result
            // past the end of the list means none, and the last column is then empty.
            const size_t a = apexIndex.firstWithin(c.X);
            out.lines.append(line + QLatin1Char('\t') + (a < apexes.size() ? apexes[a].T : QString()));
        }
        out.curves = int(curves.size());
    }
    return out;
}

} // namespace profile_drawing
