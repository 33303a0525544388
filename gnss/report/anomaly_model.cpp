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
#include <cmath>

namespace gnss_report {

namespace {

constexpr double kNear = 1e-6;
// Grid coordinates beyond this are no model's (and would overflow the index).
constexpr double kLargestCoordinate = 1e12;
constexpr qint64 kMaxMemberBytes = qint64(1) << 30;
// The most entries the lookup index may hold: a few cells per triangle.
constexpr qint64 kIndexEntriesPerTriangle = 64;
constexpr qint64 kIndexEntriesBase = qint64(1) << 20;

// The lines of a member with their columns (the column rule).
template <class Fn>
void forEachLine(QByteArrayView bytes, Fn&& fn)
{
    const QString text = platform::decodeText(bytes).text;
    qsizetype start = 0;
    int index = 0;
    ColumnLayout layout;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView line = QStringView(text).mid(start, end - start);
        start = end + 1;
        ComputeColumns(line, ColumnRule::Normal, layout);
        if (!fn(index++, line, layout))
            return;
    }
}

double number(QStringView line, const ColumnLayout& layout, int k)
{
    bool ok = false;
    const double v = platform::parseDouble(NumberText(layout.column(line, k), ColumnRule::Normal), &ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

} // namespace

TAnomalyModel TAnomalyModel::parse(QByteArrayView vertexText, QByteArrayView triangleText)
{
    TAnomalyModel m;
    forEachLine(vertexText, [&](int index, QStringView line, const ColumnLayout& layout) {
        if (index > 0 && layout.count == 3)
            m.vertices_.push_back({number(line, layout, 0), number(line, layout, 1), number(line, layout, 2)});
        return true;
    });
    const int n = int(m.vertices_.size());
    forEachLine(triangleText, [&](int index, QStringView line, const ColumnLayout& layout) {
        if (index == 0)
            return true;
        if (layout.count != 7)
            return false;
        Triangle t;
        bool ok = true;
        for (int i = 0; i < 3; ++i) {
            const double v = number(line, layout, i);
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
            const double x = P.x + (Q.x - P.x) * ((y - P.y) / (Q.y - P.y));
            xa = std::min(xa, x), xb = std::max(xb, x);
        }
    }
    return xa <= xb;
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
    auto columns = [&](const Triangle& t, int j, int& i1, int& i2) {
        const Vertex* const p[3] = {&vertices_[size_t(t.v[0])], &vertices_[size_t(t.v[1])], &vertices_[size_t(t.v[2])]};
        double a = 0, c = 0;
        if (!bandExtent(p, y0_ + j * cell_ - kNear, y0_ + (j + 1) * cell_ + kNear, a, c))
            return false;
        i1 = std::clamp(int(std::floor((a - kNear - x0_) / cell_)), 0, nx_ - 1);
        i2 = std::clamp(int(std::floor((c + kNear - x0_) / cell_)), 0, nx_ - 1);
        return true;
    };
    // A triangulation puts a few triangles in a cell; triangles that overlap
    // one another across the whole model would make the index grow with the
    // square of their number, so such a model is refused before the index
    // takes its memory. The rows of each triangle are walked once: the runs
    // of cells they meet are kept, then counted and filled in.
    struct Run {
        int k, j, i1, i2;  // triangle k meets cells i1..i2 of row j
    };
    std::vector<Run> runs;
    const qint64 limit = kIndexEntriesPerTriangle * qint64(triangles_.size()) + kIndexEntriesBase;
    qint64 total = 0;
    for (int k = 0; k < int(triangles_.size()); ++k) {
        const Triangle& t = triangles_[size_t(k)];
        int j1, j2, i1, i2;
        rows(t, j1, j2);
        for (int j = j1; j <= j2; ++j)
            if (columns(t, j, i1, i2)) {
                runs.push_back({k, j, i1, i2});
                total += i2 - i1 + 1;
            }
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
    for (const Run& r : runs) {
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
    for (const Run& r : runs)
        for (int i = r.i1; i <= r.i2; ++i)
            cellTriangles_[size_t(fill[size_t(r.j) * size_t(nx_) + size_t(i)]++)] = r.k;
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
    setHeightAnomalyModel([report = std::move(report), password, path = AnomalyArchivePath()](double x, double y) {
        const TAnomalyLoad load = LoadFileDATA(path, password);
        if (load.newError && report)
            report(load.error);
        return load.model ? load.model->lookup(x, y) : MissingValue;
    });
}

} // namespace gnss_report
