#include "section_stakes.h"

#include "route/setup/interpolation_run.h"

#include "platform/core/encoding.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace route_setup {

namespace {

QStringList columns(const QString& line)
{
    static const QRegularExpression sep(QStringLiteral("[\\s]+"));
    return line.split(sep, Qt::SkipEmptyParts);
}

bool number(const QString& t, double* v)
{
    bool ok = false;
    *v = t.toDouble(&ok);
    return ok && std::isfinite(*v);
}

} // namespace

std::vector<ChainageStake> ParseDpfStakes(const QStringList& lines)
{
    std::vector<ChainageStake> out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList c = columns(lines[i]);
        if (c.size() < 2) {
            if (i >= 2)
                break;
            continue;
        }
        if (c.size() < 3)
            continue;
        ChainageStake s;
        s.Ten = c[0];
        if (number(c[1], &s.Lt) && number(c[2], &s.h))
            out.push_back(s);
    }
    return out;
}

bool LoadChainageFile(const QString& path, std::vector<ChainageStake>* out, bool* heights)
{
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (ext != QLatin1String("DPF") && ext != QLatin1String("STA"))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString text = platform::decodeText(f.readAll()).text;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    out->clear();
    *heights = ext == QLatin1String("DPF");
    if (*heights) {
        *out = ParseDpfStakes(lines);
    } else {
        for (double v : ParseSta(lines))
            out->push_back({QString(), v, 0});
    }
    return true;
}

StakeList TinhtoadochitietLoadiem(const AlineList& route, const StakeGeometry& g, std::vector<ChainageStake> chainages,
                                  std::vector<double>* outside)
{
    StakeList out;
    std::stable_sort(chainages.begin(), chainages.end(),
                     [](const ChainageStake& a, const ChainageStake& b) { return a.Lt < b.Lt; });
    for (const ChainageStake& c : chainages) {
        if (!out.empty() && std::abs(out.back().Lt - c.Lt) < 1e-5)
            continue;
        // the earlier element at a boundary
        size_t k = route.size();
        for (size_t e = 0; e < route.size(); ++e)
            if (c.Lt >= route[e].Lt - 1e-9 && c.Lt <= route[e].Lt + route[e].Le + 1e-9) {
                k = e;
                break;
            }
        TTD st;
        double heading = 0;
        if (k == route.size() || !PointAtChainage(route, c.Lt, &st.x, &st.y, &heading)) {
            if (outside)
                outside->push_back(c.Lt);
            continue;
        }
        st.Lt = c.Lt;
        st.Ten = c.Ten;
        st.h = c.h;
        st.TinhTD = true;
        CompleteStake(route, k, g, st);
        if (!c.Ten.isEmpty())
            st.Ten = c.Ten;
        out.push_back(std::move(st));
    }
    return out;
}

} // namespace route_setup
