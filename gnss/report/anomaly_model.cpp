#include "gnss/report/anomaly_model.h"

#include "common/column_rules.h"
#include "gnss/report/anomaly.h"
#include "gnss/report/records.h"
#include "platform/archive/archive.h"
#include "platform/core/app_paths.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/core/settings.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace gnss_report {

namespace {

constexpr double kNear = 1e-6;
// Grid coordinates beyond this are no model's (and would overflow the index).
constexpr double kLargestCoordinate = 1e12;
constexpr qint64 kMaxMemberBytes = qint64(1) << 30;
// The most entries the lookup index may hold: a few cells per triangle.
constexpr qint64 kIndexEntriesPerTriangle = 64;
constexpr qint64 kIndexEntriesBase = qint64(1) << 20;

// The ASCII characters of plain lines as bit sets: the column characters of
// numbers, and those that are neither blank (up to U+0020) nor one of them.
__extension__ typedef unsigned __int128 CharSet;
constexpr CharSet charSet(std::string_view chars)
{
    CharSet set = 0;
    for (char c : chars)
        set |= CharSet(1) << unsigned(c);
    return set;
}
constexpr CharSet kNumerals = charSet("0123456789.+-eE");
constexpr CharSet kOthers = ~kNumerals & ~((CharSet(1) << 33) - 1);

// One line and its columns. A line of numbers and blanks alone (nearly every
// line of a model) is split here: its columns are its runs of the column
// characters numbers are written with, each read as it stands, since the
// column rule strips nothing from them. Any other line is laid out by the
// column rule.
class Line {
public:
    QStringView text;
    int count = 0;

    // Lays out `text`.
    void layOut(QStringView line, ColumnLayout& layout)
    {
        text = line;
        if (splitPlain()) {
            layout_ = nullptr;
            return;
        }
        ComputeColumns(text, ColumnRule::Normal, layout);
        layout_ = &layout;
        count = layout.count;
    }

    // Column k as a number, 0 when it is none.
    double number(int k) const
    {
        if (layout_)
            return finite(platform::parseDouble(NumberText(layout_->column(text, k), ColumnRule::Normal), &ok_));
        if (k < 0 || k >= count)
            return 0.0;
        const char16_t* const begin = text.utf16() + runs_[k].begin;
        return finite(platform::parseDouble(QStringView(begin, text.utf16() + runs_[k].end), &ok_));
    }

private:
    static constexpr int kRuns = 8;        // columns of a plain line
    static constexpr qsizetype kWide = 256; // characters of a plain line

    // Splits a plain line into its runs, 64 characters a step: one bit a
    // character, a run starting and ending where the bits change. False for
    // any other line.
    bool splitPlain()
    {
        const qsizetype length = text.size();
        if (length > kWide)
            return false;
        uint64_t words[kWide / 4]; // four characters a word
        const int used = int((length + 3) / 4);
        if (used > 0)
            words[used - 1] = 0;
        std::memcpy(words, text.utf16(), size_t(length) * sizeof(char16_t));
        uint64_t all = 0, others = 0;
        int begun = 0, ended = 0;
        uint64_t carry = 0; // the bit of the character before the step
        for (int from = 0; from < used; from += 16) {
            uint64_t numerals = 0;
            const int to = std::min(used, from + 16);
            for (int w = from; w < to; ++w) {
                const uint64_t q = words[w];
                all |= q;
                const unsigned c0 = unsigned(q) & 0x7F, c1 = unsigned(q >> 16) & 0x7F;
                const unsigned c2 = unsigned(q >> 32) & 0x7F, c3 = unsigned(q >> 48) & 0x7F;
                const uint64_t in = uint64_t(kNumerals >> c0 & 1) | uint64_t(kNumerals >> c1 & 1) << 1
                                  | uint64_t(kNumerals >> c2 & 1) << 2 | uint64_t(kNumerals >> c3 & 1) << 3;
                others |= uint64_t((kOthers >> c0 | kOthers >> c1 | kOthers >> c2 | kOthers >> c3) & 1);
                numerals |= in << (4 * (w - from));
            }
            const uint64_t before = numerals << 1 | carry;
            carry = numerals >> 63;
            const int base = 4 * from;
            for (uint64_t starts = numerals & ~before; starts; starts &= starts - 1) {
                if (begun == kRuns)
                    return false;
                runs_[begun++].begin = base + __builtin_ctzll(starts);
            }
            for (uint64_t ends = ~numerals & before; ends; ends &= ends - 1)
                runs_[ended++].end = base + __builtin_ctzll(ends);
        }
        // Characters past ASCII, or others, leave the line to the column rule.
        if ((all & 0xFF80FF80FF80FF80u) != 0 || others != 0)
            return false;
        if (ended < begun)
            runs_[ended++].end = int(length);
        count = begun;
        return true;
    }

    double finite(double v) const { return ok_ && std::isfinite(v) ? v : 0.0; }

    struct Run {
        int begin, end;
    };
    const ColumnLayout* layout_ = nullptr;
    Run runs_[kRuns] = {};
    mutable bool ok_ = false;
};

// A member's text by the reading rule (platform::decodeText), the common
// cases the short way. ASCII reads as it stands. A member that is not UTF-8
// reads by the legacy code page; windows-1258 joins a tone mark to the letter
// before it and to nothing else, so its text is that of its lines one by one,
// and the lines of ASCII among them read as they stand.
QString decodeMember(QByteArrayView bytes)
{
    if (QtPrivate::isAscii(QLatin1StringView(bytes.data(), bytes.size())))
        return QString::fromLatin1(bytes.data(), bytes.size());
    platform::TextEncoding mark;
    int markLength = 0;
    if (platform::detectByteOrderMark(bytes, &mark, &markLength) || bytes.isValidUtf8()
        || platform::legacyCodePage() != QLatin1String("windows-1258"))
        return platform::decodeText(bytes).text;
    QString text;
    text.reserve(bytes.size());
    qsizetype ascii = 0; // the lines of ASCII not yet taken
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArrayView line = bytes.sliced(start, end - start);
        if (!QtPrivate::isAscii(QLatin1StringView(line.data(), line.size()))) {
            text.append(QLatin1StringView(bytes.data() + ascii, start - ascii));
            text.append(platform::decodeWindows1258(line));
            ascii = end;
        }
        start = end;
    }
    text.append(QLatin1StringView(bytes.data() + ascii, bytes.size() - ascii));
    return text;
}

// The lines of a member with their columns (the column rule); `fn` returns
// false to stop.
template <class Fn>
void forEachLine(QByteArrayView bytes, Fn&& fn)
{
    const QString text = decodeMember(bytes);
    qsizetype start = 0;
    int index = 0;
    ColumnLayout layout;
    Line line;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        line.layOut(QStringView(text).sliced(start, end - start), layout);
        start = end + 1;
        if (!fn(index++, line))
            return;
    }
}

} // namespace

TAnomalyModel TAnomalyModel::parse(QByteArrayView vertexText, QByteArrayView triangleText)
{
    TAnomalyModel m;
    forEachLine(vertexText, [&](int index, const Line& line) {
        if (index > 0 && line.count == 3)
            m.vertices_.push_back({line.number(0), line.number(1), line.number(2)});
        return true;
    });
    const int n = int(m.vertices_.size());
    forEachLine(triangleText, [&](int index, const Line& line) {
        if (index == 0)
            return true;
        if (line.count != 7)
            return false;
        Triangle t;
        bool ok = true;
        for (int i = 0; i < 3; ++i) {
            const double v = line.number(i);
            ok = ok && v >= 1 && v <= n && v == std::floor(v);
            t.v[i] = ok ? int(v) - 1 : 0;
            if (ok) {
                const Vertex& p = m.vertices_[size_t(t.v[i])];
                ok = std::fabs(p.x) <= kLargestCoordinate && std::fabs(p.y) <= kLargestCoordinate;
            }
        }
        if (ok)
            m.triangles_.push_back(t);
        return true;
    });
    m.buildIndex();
    return m;
}

namespace {

// The easting where edge PQ crosses northing y.
inline double edgeX(const TAnomalyModel::Vertex& P, const TAnomalyModel::Vertex& Q, double y)
{
    return P.x + (Q.x - P.x) * ((y - P.y) / (Q.y - P.y));
}

// The x extent of a triangle within the band y1 <= y <= y2: the extent of its
// edges clipped to the band (the part of a convex figure in a band is bounded
// by those pieces). False when the triangle misses the band.
bool bandExtent(const TAnomalyModel::Vertex* const p[3], double y1, double y2, double& xa, double& xb)
{
    xa = INFINITY, xb = -INFINITY;
    for (int e = 0; e < 3; ++e) {
        const TAnomalyModel::Vertex& P = *p[e];
        const TAnomalyModel::Vertex& Q = *p[(e + 1) % 3];
        const double lo = std::min(P.y, Q.y), hi = std::max(P.y, Q.y);
        if (hi < y1 || lo > y2)
            continue;
        if (P.y == Q.y) {
            xa = std::min({xa, P.x, Q.x}), xb = std::max({xb, P.x, Q.x});
            continue;
        }
        for (const double y : {std::max(lo, y1), std::min(hi, y2)}) {
            const double x = edgeX(P, Q, y);
            xa = std::min(xa, x), xb = std::max(xb, x);
        }
    }
    return xa <= xb;
}

// std::min, std::max and std::clamp as they decide, on values: the walk of
// the rows below takes them once a row.
inline double lesser(double a, double b) { return b < a ? b : a; }
inline double greater(double a, double b) { return a < b ? b : a; }
inline int clamped(int v, int lo, int hi) { return v < lo ? lo : hi < v ? hi : v; }
// int(std::floor(v)) for a v within the range of int.
inline int floored(double v)
{
    const int t = int(v);
    return double(t) > v ? t - 1 : t;
}

// An edge that crosses a band from side to side: its easting at a northing is
// edgeX's, from the coordinates held here.
struct Crossing {
    double px, py, qx, qy;
    double at(double y) const { return px + (qx - px) * ((y - py) / (qy - py)); }
};

// The extent of a band two edges cross, as bandExtent takes it: edge by
// edge, the band's lower end first.
inline void crossingExtent(const Crossing e, const Crossing f, double y1, double y2, double& xa, double& xb)
{
    const double u1 = e.at(y1), u2 = e.at(y2), w1 = f.at(y1), w2 = f.at(y2);
    double a = INFINITY, b = -INFINITY;
    a = lesser(a, u1), b = greater(b, u1);
    a = lesser(a, u2), b = greater(b, u2);
    a = lesser(a, w1), b = greater(b, w1);
    a = lesser(a, w2), b = greater(b, w2);
    xa = a, xb = b;
}

// The runs of cells a triangle meets in the rows of the index.
struct CellRun {
    uint16_t j, i1, i2; // cells i1..i2 of row j
};

// The grid the rows are walked on.
struct RowGrid {
    double x0, y0, cell;
    int nx;
};

// Writes the runs of cells triangle p meets in rows j1..j2 to `out` (room
// for a run a row), their number to `written`, and gives the number of cells. A row is the band of northings
// y0 + j cell - near .. y0 + (j + 1) cell + near, and its cells those from the
// least easting of the triangle in the band, less near, to the greatest, more
// near. Nearly all bands of a tall triangle lie between the northings of its
// lowest and middle vertex, or of its middle and highest: two edges cross
// them and the third misses them, so their extent is the crossing edges'
// eastings at the band's two ends, taken edge by edge as bandExtent takes
// them. The other bands take bandExtent itself.
qint64 writeRuns(const TAnomalyModel::Vertex* const p[3], int j1, int j2, const RowGrid& g, CellRun* out, int& written)
{
    // Vertices by northing: lowest, middle, highest.
    int lo = 0, mid = 1, hi = 2;
    if (p[mid]->y < p[lo]->y)
        std::swap(lo, mid);
    if (p[hi]->y < p[mid]->y)
        std::swap(mid, hi);
    if (p[mid]->y < p[lo]->y)
        std::swap(lo, mid);
    const double ya = p[lo]->y, yb = p[mid]->y, yc = p[hi]->y;
    // Edge e joins vertices e and e + 1, so the edge without vertex v is
    // v + 1: below the middle vertex the edge without the lowest misses the
    // band, above it the edge without the highest. The two that cross, in
    // edge order.
    auto crossings = [&](int skip, Crossing& first, Crossing& second) {
        const int e1 = skip == 0 ? 1 : 0, e2 = skip == 2 ? 1 : 2;
        first = {p[e1]->x, p[e1]->y, p[(e1 + 1) % 3]->x, p[(e1 + 1) % 3]->y};
        second = {p[e2]->x, p[e2]->y, p[(e2 + 1) % 3]->x, p[(e2 + 1) % 3]->y};
    };
    Crossing b1, b2, t1, t2;
    crossings((lo + 1) % 3, b1, b2);
    crossings((hi + 1) % 3, t1, t2);
    const double x0 = g.x0, y0 = g.y0, cell = g.cell;
    const int last = g.nx - 1;

    int n = 0;
    qint64 cells = 0;
    for (int j = j1; j <= j2; ++j) {
        const double y1 = y0 + j * cell - kNear, y2 = y0 + (j + 1) * cell + kNear;
        double xa = INFINITY, xb = -INFINITY;
        if (ya <= y1 && y2 < yb)
            crossingExtent(b1, b2, y1, y2, xa, xb);
        else if (yb < y1 && y2 <= yc)
            crossingExtent(t1, t2, y1, y2, xa, xb);
        else if (!bandExtent(p, y1, y2, xa, xb))
            continue;
        const int i1 = clamped(floored((xa - kNear - x0) / cell), 0, last);
        const int i2 = clamped(floored((xb + kNear - x0) / cell), 0, last);
        out[n++] = {uint16_t(j), uint16_t(i1), uint16_t(i2)};
        cells += i2 - i1 + 1;
    }
    written = n;
    return cells;
}

} // namespace

void TAnomalyModel::buildIndex()
{
    cellStart_.clear();
    cellTriangles_.clear();
    nx_ = ny_ = 0;
    if (triangles_.empty())
        return;
    double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
    for (const Triangle& t : triangles_)
        for (int v : t.v) {
            x1 = std::min(x1, vertices_[size_t(v)].x), x2 = std::max(x2, vertices_[size_t(v)].x);
            y1 = std::min(y1, vertices_[size_t(v)].y), y2 = std::max(y2, vertices_[size_t(v)].y);
        }
    const double w = std::max(x2 - x1, 1.0), h = std::max(y2 - y1, 1.0);
    // About one triangle per cell, at most 2048 cells a side.
    const double cells = std::max(1.0, double(triangles_.size()));
    cell_ = std::max(std::sqrt(w * h / cells), std::max(w, h) / 2048.0);
    x0_ = x1 - kNear, y0_ = y1 - kNear;
    nx_ = std::clamp(int(std::floor((x2 + kNear - x0_) / cell_)) + 1, 1, 2049);
    ny_ = std::clamp(int(std::floor((y2 + kNear - y0_) / cell_)) + 1, 1, 2049);

    // A triangle enters the cells its own area meets, row by row.
    auto rows = [&](const Triangle& t, int& j1, int& j2) {
        double b = INFINITY, d = -INFINITY;
        for (int v : t.v)
            b = std::min(b, vertices_[size_t(v)].y), d = std::max(d, vertices_[size_t(v)].y);
        j1 = std::clamp(int(std::floor((b - kNear - y0_) / cell_)), 0, ny_ - 1);
        j2 = std::clamp(int(std::floor((d + kNear - y0_) / cell_)), 0, ny_ - 1);
    };
    // A triangulation puts a few triangles in a cell; triangles that overlap
    // one another across the whole model would make the index grow with the
    // square of their number, so such a model is refused before the index
    // takes its memory. The rows of each triangle are walked once: the runs
    // of cells they meet are kept, then counted and filled in.
    const qint64 limit = kIndexEntriesPerTriangle * qint64(triangles_.size()) + kIndexEntriesBase;
    // A run is a row a triangle meets, of a cell or more: there are no more
    // runs than rows, nor (the model being refused past the bound) than the
    // bound and one triangle's rows. Their room is taken once.
    qint64 allRows = 0;
    for (const Triangle& t : triangles_) {
        int j1, j2;
        rows(t, j1, j2);
        allRows += j2 - j1 + 1;
    }
    const std::unique_ptr<CellRun[]> runs(new CellRun[size_t(std::min(allRows, limit + ny_))]);
    int used = 0;
    std::vector<int> firstRun(triangles_.size() + 1, 0); // the runs of triangle k from firstRun[k]
    const RowGrid grid{x0_, y0_, cell_, nx_};
    qint64 total = 0;
    for (int k = 0; k < int(triangles_.size()); ++k) {
        const Triangle& t = triangles_[size_t(k)];
        const Vertex* const p[3] = {&vertices_[size_t(t.v[0])], &vertices_[size_t(t.v[1])], &vertices_[size_t(t.v[2])]};
        int j1, j2;
        rows(t, j1, j2);
        int written = 0;
        total += writeRuns(p, j1, j2, grid, runs.get() + used, written);
        used += written;
        firstRun[size_t(k) + 1] = used;
        if (total > limit) {
            nx_ = ny_ = 0;
            platform::fail(QStringLiteral("Mô hình dị thường độ cao không dùng được: các tam giác chồng lên nhau "
                                          "(%1 tam giác phủ hơn %2 ô lưới tra cứu, giới hạn %3).")
                               .arg(triangles_.size())
                               .arg(total)
                               .arg(limit));
        }
    }
    // The triangles of each cell, counted from where the runs begin and end
    // along their row (a row of nx_ + 1 steps), then summed into the start
    // of each cell's list.
    const size_t stride = size_t(nx_) + 1;
    std::vector<int> steps(stride * size_t(ny_), 0);
    for (const CellRun& r : std::span(runs.get(), size_t(used))) {
        ++steps[size_t(r.j) * stride + size_t(r.i1)];
        --steps[size_t(r.j) * stride + size_t(r.i2) + 1];
    }
    std::vector<int> count(size_t(nx_) * size_t(ny_) + 1, 0);
    for (int j = 0; j < ny_; ++j) {
        int inCell = 0;
        for (int i = 0; i < nx_; ++i) {
            inCell += steps[size_t(j) * stride + size_t(i)];
            const size_t c = size_t(j) * size_t(nx_) + size_t(i);
            count[c + 1] = count[c] + inCell;
        }
    }
    steps = std::vector<int>();
    cellStart_ = count;
    cellTriangles_.assign(size_t(count.back()), 0);
    std::vector<int> fill(count.begin(), count.end() - 1);
    int* const entries = cellTriangles_.data();
    const CellRun* run = runs.get();
    for (int k = 0; k < int(triangles_.size()); ++k)
        for (const CellRun* const end = runs.get() + firstRun[size_t(k) + 1]; run < end; ++run) {
            int* const next = fill.data() + size_t(run->j) * size_t(nx_);
            for (int i = run->i1, last = run->i2; i <= last; ++i)
                entries[next[i]++] = k;
        }
}

bool TAnomalyModel::interpolate(const Triangle& t, double X, double Y, double* value) const
{
    using real = long double;
    const Vertex& A = vertices_[size_t(t.v[0])];
    const Vertex& B = vertices_[size_t(t.v[1])];
    const Vertex& C = vertices_[size_t(t.v[2])];
    for (const Vertex* V : {&A, &B, &C})
        if (std::fabs(X - V->y) < kNear && std::fabs(Y - V->x) < kNear) {
            *value = V->z;
            return true;
        }
    // Plane coordinates: easting, northing.
    const real px = Y, py = X;
    auto area2 = [](real ax, real ay, real bx, real by, real cx, real cy) {
        return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    };
    const real d = area2(A.x, A.y, B.x, B.y, C.x, C.y);
    if (d == 0)
        return false;
    const real sign = d > 0 ? 1 : -1;
    const real wa = area2(px, py, B.x, B.y, C.x, C.y) * sign; // opposite A
    const real wb = area2(A.x, A.y, px, py, C.x, C.y) * sign; // opposite B
    const real wc = area2(A.x, A.y, B.x, B.y, px, py) * sign; // opposite C
    auto length = [](const Vertex& P, const Vertex& Q) { return std::hypot(real(P.x) - Q.x, real(P.y) - Q.y); };
    // A weight is twice the area of the point and one edge: over the edge's
    // length it is the point's distance from that edge.
    if (wa < -kNear * length(B, C) || wb < -kNear * length(C, A) || wc < -kNear * length(A, B))
        return false;
    // Points a hair outside an edge take the value on the edge.
    const real a = std::max(wa, real(0)), b = std::max(wb, real(0)), c = std::max(wc, real(0));
    *value = double((a * A.z + b * B.z + c * C.z) / (a + b + c));
    return true;
}

double TAnomalyModel::lookup(double X, double Y) const
{
    if (triangles_.size() < 2 || nx_ == 0 || !(std::fabs(X) <= kLargestCoordinate) || !(std::fabs(Y) <= kLargestCoordinate))
        return MissingValue;
    const double fi = std::floor((Y - x0_) / cell_), fj = std::floor((X - y0_) / cell_);
    if (fi < 0 || fj < 0 || fi >= nx_ || fj >= ny_)
        return MissingValue;
    const size_t c = size_t(fj) * size_t(nx_) + size_t(fi);
    for (int k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
        double value = 0;
        if (interpolate(triangles_[size_t(cellTriangles_[size_t(k)])], X, Y, &value))
            return value;
    }
    return MissingValue;
}

namespace {

struct Cached {
    QString path;
    QDateTime time;
    qint64 size = -1;
    QByteArray passwordHash;
    TAnomalyLoad load;
    bool reported = false;
};

QMutex& cacheMutex()
{
    static QMutex m;
    return m;
}

Cached& cache()
{
    static Cached c;
    return c;
}

} // namespace

TAnomalyLoad LoadFileDATA(const QString& path, const QByteArray& password)
{
    const QFileInfo info(path);
    TAnomalyLoad result;
    if (!info.isFile())
        return result;
    QMutexLocker lock(&cacheMutex());
    Cached& c = cache();
    const QByteArray key = QByteArray::number(qHash(password));
    if (c.path == info.absoluteFilePath() && c.time == info.lastModified() && c.size == info.size() && c.passwordHash == key) {
        TAnomalyLoad again = c.load;
        again.newError = !again.error.isEmpty() && !c.reported;
        c.reported = true;
        return again;
    }
    result.present = true;
    try {
        platform::ZipArchive archive(path, password);
        const auto vertices = archive.readMemberAtMost(QStringLiteral("VertexGEO"), kMaxMemberBytes);
        const auto triangles = archive.readMemberAtMost(QStringLiteral("TriangleGEO"), kMaxMemberBytes);
        if (!vertices || !triangles)
            result.error = QStringLiteral("Tệp \"%1\" không có đủ hai phần \"VertexGEO\" và \"TriangleGEO\" của mô hình dị thường độ cao.")
                               .arg(QDir::toNativeSeparators(path));
        else {
            result.model = std::make_shared<const TAnomalyModel>(TAnomalyModel::parse(*vertices, *triangles));
            result.loaded = true;
        }
    } catch (const platform::Failure& f) {
        result.error = QStringLiteral("Không đọc được mô hình dị thường độ cao: ") + f.message();
    } catch (const std::exception&) {
        // Whatever else a damaged archive brings (memory above all) ends here
        // with the reader's own message, never the program.
        result.model.reset();
        result.loaded = false;
        result.error = QStringLiteral("Không đọc được mô hình dị thường độ cao: tệp \"%1\" bị hỏng hoặc quá lớn.")
                           .arg(QDir::toNativeSeparators(path));
    }
    c.path = info.absoluteFilePath();
    c.time = info.lastModified();
    c.size = info.size();
    c.passwordHash = key;
    c.load = result;
    c.reported = true;
    result.newError = !result.error.isEmpty();
    return result;
}

QString AnomalyArchivePath() { return QDir(platform::programFolder()).filePath(QStringLiteral("Geodata/Geodata.dat")); }

void InstallAnomalyModel(std::function<void(const QString& message)> report)
{
    const QByteArray password = platform::Settings().text(platform::settings::GeodataModelPassword).toUtf8();
    const QString path = AnomalyArchivePath();
    setHeightAnomalyModel(
        [report = std::move(report), password, path](double x, double y) {
            const TAnomalyLoad load = LoadFileDATA(path, password);
            if (load.newError && report)
                report(load.error);
            return load.model ? load.model->lookup(x, y) : MissingValue;
        },
        [password, path] { return LoadFileDATA(path, password).model != nullptr; });
}

} // namespace gnss_report
