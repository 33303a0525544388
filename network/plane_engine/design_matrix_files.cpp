/*
 * Turns the matrices and distance weights of a network design into text lines and passes them to
 * SaveLines. The general matrix writer takes its elements through a callback, so matrices stored
 * in different ways can share one layout. FullWeightCoefficients forms a full matrix by solving
 * the system column by column.
 */
#include "network/plane_engine/design_matrix_files.h"

#include "network/plane_engine/equations.h"
#include "network/plane_engine/result_files.h"
#include "platform/core/numtext.h"

namespace plane_engine {

QString MatrixRowIndent(int r, int w)
{
    // With w = 5, row 3 gets 2 * 5 + 3 = 13 blanks and the writer adds one, giving 14 = 2 * (5 +
    // 1) + 2, the start of column 3.
    return r <= 1 ? QStringLiteral("  ") : QString((r - 1) * w + r, QLatin1Char(' '));
}

QString PadLeftToWidth(const QString& text, int w)
{
    return text.size() >= w ? text : QString(w - text.size(), QLatin1Char(' ')) + text;
}

void DumpNormalMatrix(const QString& fileName, int u, const std::function<double(int, int)>& element)
{
    const int m = u + 1;
    auto text = [&](int r, int c) { return platform::formatFixed(element(r, c), 9, 10); };
    // The common width needs a pass over the whole triangle first, so element is called twice per
    // position and must return the same value both times.
    int w = 0;
    for (int r = 1; r <= m; ++r)
        for (int c = r; c <= m; ++c)
            w = std::max(w, int(text(r, c).size()));
    QStringList lines;
    for (int r = 1; r <= m; ++r) {
        QString line = MatrixRowIndent(r, w);
        if (r >= 2)
            line += QLatin1Char(' ');
        for (int c = r; c <= m; ++c) {
            if (c > r)
                line += QLatin1Char(' ');
            line += PadLeftToWidth(text(r, c), w);
        }
        lines << line;
    }
    SaveLines(fileName, lines);
}

void DumpNormalMatrix(const QString& fileName, int u, const PlaneAdjustmentState& s)
{
    // The writer asks for r <= c while the packed array holds the lower triangle, hence the
    // swapped arguments; a position past its end reads as 0.
    DumpNormalMatrix(fileName, u, [&](int r, int c) {
        const long long pos = PackedPosition(c, r);
        return pos < (long long)s.NormalMatrix.size() ? s.NormalMatrix[pos] : 0.0;
    });
}

void WriteDistanceWeightList(const QString& fileName, const SharedAdjustmentData& d)
{
    // The names as stored; the point's name once the data check released them.
    auto name = [&](const NameList& names, const IntList& points, int k) {
        if (k < int(names.size()))
            return names[k];
        const int p = k < int(points.size()) ? points[k] : 0;
        return p >= 1 && p < int(d.PointName.size()) ? d.PointName[p] : QString();
    };
    QStringList lines;
    for (int k = 1; k <= d.DistanceCount; ++k)
        lines << name(d.DistanceFromName, d.DistanceFrom, k) + QLatin1Char('\t') + name(d.DistanceToName, d.DistanceTo, k) +
                     QLatin1Char('\t') + platform::formatFixed(k < int(d.DistanceWeight.size()) ? d.DistanceWeight[k] : 0.0, 10, 10);
    SaveLines(fileName, lines);
}

std::vector<double> FullWeightCoefficients(const NormalSystem& system)
{
    const int u = system.unknowns();
    std::vector<double> Q(size_t(u) * u, 0.0);
    std::vector<double> e;
    for (int j = 0; j < u; ++j) {
        e.assign(u, 0.0);
        // The solution for the unit vector of unknown j is column j of the result.
        e[j] = 1;
        const std::vector<double> q = system.solveWith(e);
        for (int i = 0; i < u; ++i)
            Q[size_t(i) * u + j] = q[i];
    }
    return Q;
}

} // namespace plane_engine
