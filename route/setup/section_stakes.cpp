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
    // sorted before the stakes are reserved: the sort's buffer is let go
    // before they take their room
    std::stable_sort(chainages.begin(), chainages.end(),
                     [](const ChainageStake& a, const ChainageStake& b) { return a.Lt < b.Lt; });
    StakeList out;
    out.reserve(chainages.size());
    const ElementFinder elements(route);
    for (const ChainageStake& c : chainages) {
        if (!out.empty() && std::abs(out.back().Lt - c.Lt) < 1e-5)
            continue;
        // the earlier element at a boundary
        const size_t k = elements.find(c.Lt);
        TTD st;
        double heading = 0;
        if (!PointOnElement(route, k, c.Lt, &st.x, &st.y, &heading)) {
            if (outside)
                outside->push_back(c.Lt);
            continue;
        }
        st.Lt = c.Lt;
        st.Ten = c.Ten;
        st.h = c.h;
        st.TinhTD = true;
        CompleteStake(route, k, g, st, out.empty() ? nullptr : &out.back());
        if (!c.Ten.isEmpty())
            st.Ten = c.Ten;
        out.push_back(std::move(st));
    }
    return out;
}

} // namespace route_setup
