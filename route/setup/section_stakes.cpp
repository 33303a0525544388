#include "section_stakes.h"

#include "route/setup/interpolation_run.h"

#include "platform/core/encoding.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace route_setup {

namespace {

// The blanks that part columns (the ASCII ones).
bool blank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || (u >= '\t' && u <= '\r');
}

bool number(QStringView t, double* v)
{
    bool ok = false;
    *v = t.toDouble(&ok);
    return ok && std::isfinite(*v);
}

// The stake block's reading of one line: the number of its columns (runs of
// characters between blanks) and its first three. `line` is the line's
// number from 0; false once the block has ended.
class DpfBlock {
public:
    bool take(QStringView line, qsizetype i, ChainageStake* s)
    {
        QStringView c[3];
        int n = 0;
        for (qsizetype k = 0; k < line.size();) {
            while (k < line.size() && blank(line[k]))
                ++k;
            const qsizetype b = k;
            while (k < line.size() && !blank(line[k]))
                ++k;
            if (k > b) {
                if (n < 3)
                    c[n] = line.mid(b, k - b);
                ++n;
            }
        }
        if (n < 2) {
            ended_ = i >= 2;
            return false;
        }
        if (n < 3 || !number(c[1], &s->Lt) || !number(c[2], &s->h))
            return false;
        s->Ten = c[0].toString();
        return true;
    }
    bool ended() const { return ended_; }

private:
    bool ended_ = false;
};

// Each line of `text` cut at CR LF, LF or CR, in order, while `f` says go on.
template <typename F>
void forEachLine(QStringView text, F f)
{
    for (qsizetype b = 0, i = 0;; ++i) {
        qsizetype e = b;
        while (e < text.size() && text[e] != QLatin1Char('\n') && text[e] != QLatin1Char('\r'))
            ++e;
        if (!f(text.mid(b, e - b), i) || e == text.size())
            return;
        b = e + (text[e] == QLatin1Char('\r') && e + 1 < text.size() && text[e + 1] == QLatin1Char('\n') ? 2 : 1);
    }
}

} // namespace

std::vector<ChainageStake> ParseDpfStakes(const QStringList& lines)
{
    std::vector<ChainageStake> out;
    DpfBlock block;
    ChainageStake s;
    for (qsizetype i = 0; i < lines.size() && !block.ended(); ++i)
        if (block.take(lines[i], i, &s))
            out.push_back(s);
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
    out->clear();
    *heights = ext == QLatin1String("DPF");
    // Read twice, in place: the rows counted, then kept in a list of their
    // own size.
    for (bool keep : {false, true}) {
        size_t rows = 0;
        DpfBlock block;
        ChainageStake s;
        forEachLine(text, [&](QStringView line, qsizetype i) {
            const bool row = *heights ? block.take(line, i, &s) : StaValue(line, &s.Lt);
            if (row && keep)
                out->push_back(s);
            rows += row;
            return !block.ended();
        });
        if (!keep)
            out->reserve(rows);
    }
    return true;
}

StakeList TinhtoadochitietLoadiem(const AlineList& route, const StakeGeometry& g, std::vector<ChainageStake> chainages,
                                  std::vector<double>* outside)
{
    std::stable_sort(chainages.begin(), chainages.end(),
                     [](const ChainageStake& a, const ChainageStake& b) { return a.Lt < b.Lt; });
    // The chainages alone are kept while the stakes are made (a list of
    // chainages has no names and no heights): the rows are let go before
    // the stakes take their room.
    const size_t n = chainages.size();
    std::vector<double> lt(n);
    for (size_t i = 0; i < n; ++i)
        lt[i] = chainages[i].Lt;
    const bool named = std::any_of(chainages.begin(), chainages.end(), [](const ChainageStake& c) { return !c.Ten.isNull(); });
    const bool heights = std::any_of(chainages.begin(), chainages.end(),
                                     [](const ChainageStake& c) { return c.h != 0 || std::signbit(c.h); });
    std::vector<CompactText> names;
    std::vector<double> h;
    if (named) {
        names.reserve(n);
        for (ChainageStake& c : chainages) {
            names.emplace_back().set(c.Ten);
            c.Ten = QString();
        }
    }
    if (heights) {
        h.reserve(n);
        for (const ChainageStake& c : chainages)
            h.push_back(c.h);
    }
    std::vector<ChainageStake>().swap(chainages);

    StakeList out;
    out.reserve(n);
    const ElementFinder elements(route);
    const PolylineRuns runs(route);
    for (size_t i = 0; i < n; ++i) {
        const double s = lt[i];
        if (!out.empty() && std::abs(out.back().Lt - s) < 1e-5)
            continue;
        // the earlier element at a boundary
        const size_t k = elements.find(s);
        TTD st;
        double heading = 0;
        if (!PointOnElement(route, k, s, &st.x, &st.y, &heading, &runs)) {
            if (outside)
                outside->push_back(s);
            continue;
        }
        st.Lt = s;
        if (named)
            st.setTen(names[i]);
        st.h = heights ? h[i] : 0.0;
        st.TinhTD = true;
        CompleteStake(route, k, g, st, out.empty() ? nullptr : &out.back(), &runs);
        if (named && !names[i].isEmpty())
            st.setTen(std::move(names[i]));
        out.push_back(std::move(st));
    }
    return out;
}

} // namespace route_setup
