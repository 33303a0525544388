#include "gnss/report/loops.h"

#include "gnss/report/limits.h"
#include "gnss/report/loops_search.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>

namespace gnss_report {

QString TLoop::variantSymbols(int v) const
{
    QString s;
    for (int n = 0; n < sideCount(); ++n) {
        if (n > 0)
            s += QLatin1Char('_');
        s += Ky[size_t(n)][v];
    }
    return s;
}

namespace {

// Variants a loop keeps in full, and the variants one run evaluates at most.
constexpr size_t kMaxLoopVariants = 64;
constexpr size_t kVariantBudget = size_t(1) << 21;

// Baselines by point and by unordered pair of points, each in ListB1 order.
struct BaselineIndex {
    QHash<QString, std::vector<int>> byPoint;
    QHash<QString, std::vector<int>> byPair;

    static QString pairKey(const QString& a, const QString& b)
    {
        return a < b ? a + QChar(0) + b : b + QChar(0) + a;
    }

    explicit BaselineIndex(const std::vector<TTridocanhB1>& list)
    {
        for (int i = 0; i < int(list.size()); ++i) {
            const TTridocanhB1& b = list[size_t(i)];
            // A baseline from a point to itself closes no loop.
            if (b.T1 == b.T2)
                continue;
            byPoint[b.T1].push_back(i);
            byPoint[b.T2].push_back(i);
            byPair[pairKey(b.T1, b.T2)].push_back(i);
        }
    }
    const std::vector<int>* pair(const QString& a, const QString& b) const
    {
        const auto it = byPair.constFind(pairKey(a, b));
        return it == byPair.cend() ? nullptr : &*it;
    }
    bool joined(const QString& a, const QString& b) const { return pair(a, b) != nullptr; }

    // The baselines that share a point with baseline b, in ListB1 order.
    std::vector<int> neighbours(const TTridocanhB1& b) const
    {
        std::vector<int> out;
        const auto a = byPoint.constFind(b.T1);
        const auto c = byPoint.constFind(b.T2);
        if (a != byPoint.cend())
            out = *a;
        if (c != byPoint.cend()) {
            std::vector<int> merged;
            merged.reserve(out.size() + c->size());
            std::set_union(out.begin(), out.end(), c->begin(), c->end(), std::back_inserter(merged));
            out.swap(merged);
        }
        return out;
    }
};

// True the first time the pair of end points of `b` is met in `seen`.
bool firstOfPair(QSet<QString>& seen, const TTridocanhB1& b)
{
    const QString key = BaselineIndex::pairKey(b.T1, b.T2);
    if (seen.contains(key))
        return false;
    seen.insert(key);
    return true;
}

// The path of two baselines through their shared point: the four cases in
// order, a later one replacing an earlier one. False when none holds.
bool pathOf(const TTridocanhB1& bi, const TTridocanhB1& bj, QString& p1, QString& p2, QString& p3)
{
    bool found = false;
    if (bj.T1 == bi.T2 && bj.T2 != bi.T1) {
        p1 = bi.T1, p2 = bi.T2, p3 = bj.T2, found = true;
    }
    if (bj.T1 == bi.T1 && bj.T2 != bi.T2) {
        p1 = bi.T2, p2 = bi.T1, p3 = bj.T2, found = true;
    }
    if (bj.T2 == bi.T1 && bj.T1 != bi.T2) {
        p1 = bj.T1, p2 = bi.T1, p3 = bi.T2, found = true;
    }
    if (bj.T2 == bi.T2 && bj.T1 != bi.T1) {
        p1 = bi.T1, p2 = bi.T2, p3 = bj.T1, found = true;
    }
    return found;
}

QString cornerKey(std::vector<QString> corners)
{
    std::sort(corners.begin(), corners.end());
    return QStringList(corners.begin(), corners.end()).join(QChar(0));
}

TLoop newLoop(std::vector<QString> corners)
{
    TLoop loop;
    loop.Shvk = QStringList(corners.begin(), corners.end()).join(QLatin1Char('_'));
    loop.corners = std::move(corners);
    return loop;
}

// Side measurements (signed in the loop direction) and the variants.
void fillLoop(TLoop& loop, const std::vector<TTridocanhB1>& list, const BaselineIndex& index, size_t& budget)
{
    const int sides = loop.sideCount();
    loop.K.assign(size_t(sides), {});
    loop.Dx.assign(size_t(sides), {});
    loop.Dy.assign(size_t(sides), {});
    loop.Dz.assign(size_t(sides), {});
    loop.Dh.assign(size_t(sides), {});
    loop.Ky.assign(size_t(sides), {});
    for (int n = 0; n < sides; ++n) {
        const QString& S = loop.T(n);
        const QString& E = loop.T((n + 1) % sides);
        const std::vector<int>* on = index.pair(S, E);
        if (!on)
            continue;
        for (int i : *on) {
            const TTridocanhB1& b = list[size_t(i)];
            const double sign = b.T1 == S ? 1.0 : -1.0;
            loop.K[size_t(n)].append(b.Kyhieu);
            loop.Dx[size_t(n)].push_back(sign * b.DX);
            loop.Dy[size_t(n)].push_back(sign * b.DY);
            loop.Dz[size_t(n)].push_back(sign * b.DZ);
            loop.Dh[size_t(n)].push_back(isMissing(b.DH) ? MissingValue : sign * b.DH);
        }
    }
    // Sides repeated k times give k^3 or k^4 variants: past kMaxLoopVariants
    // only the loop's best and worst variant (by linear closure) are kept,
    // and past the run's budget of evaluations the rest are not looked at.
    double product = 1;
    for (int n = 0; n < sides; ++n)
        product *= double(loop.K[size_t(n)].size());
    const size_t total = product > 1e18 ? size_t(1e18) : size_t(product);
    if (total == 0)
        return;
    const bool cut = total > kMaxLoopVariants;
    const size_t looked = cut ? std::min<size_t>(total, std::max<size_t>(budget, 1)) : total;
    budget -= std::min(budget, looked);
    if (cut) {
        loop.variantsCut = total;
        loop.variantsLooked = looked;
    }
    for (auto* l : {&loop.DX, &loop.DY, &loop.DZ, &loop.DS, &loop.Ca, &loop.DH})
        l->reserve(cut ? 2 : total);
    struct Variant {
        std::array<int, 4> at{0, 0, 0, 0};
        double dx = 0, dy = 0, dz = 0, ds = 0, ca = 0, dh = 0;
    };
    const auto evaluate = [&](size_t v) {
        Variant r;
        // at[] counts in mixed radix, the last side fastest.
        size_t rest = v;
        for (int n = sides - 1; n >= 0; --n) {
            const size_t count = size_t(loop.K[size_t(n)].size());
            r.at[size_t(n)] = int(rest % count);
            rest /= count;
        }
        bool heights = true;
        for (int n = 0; n < sides; ++n) {
            const size_t k = size_t(r.at[size_t(n)]);
            const double x = loop.Dx[size_t(n)][k], y = loop.Dy[size_t(n)][k], z = loop.Dz[size_t(n)][k];
            r.dx += x, r.dy += y, r.dz += z;
            r.ca += std::sqrt(x * x + y * y + z * z);
            const double h = loop.Dh[size_t(n)][k];
            if (isMissing(h))
                heights = false;
            else
                r.dh += h;
        }
        r.ds = std::sqrt(r.dx * r.dx + r.dy * r.dy + r.dz * r.dz);
        if (!heights)
            r.dh = MissingValue;
        return r;
    };
    const auto keep = [&](const Variant& r) {
        for (int n = 0; n < sides; ++n)
            loop.Ky[size_t(n)].append(loop.K[size_t(n)][qsizetype(r.at[size_t(n)])]);
        loop.DX.push_back(r.dx);
        loop.DY.push_back(r.dy);
        loop.DZ.push_back(r.dz);
        loop.DS.push_back(r.ds);
        loop.Ca.push_back(r.ca);
        loop.DH.push_back(r.dh);
    };
    if (!cut) {
        for (size_t v = 0; v < total; ++v)
            keep(evaluate(v));
        return;
    }
    LoopSides measured;
    measured.count = sides;
    for (int n = 0; n < sides; ++n) {
        measured.x[size_t(n)] = loop.Dx[size_t(n)].data();
        measured.y[size_t(n)] = loop.Dy[size_t(n)].data();
        measured.z[size_t(n)] = loop.Dz[size_t(n)].data();
        measured.size[size_t(n)] = loop.Dx[size_t(n)].size();
    }
    const ClosureExtremes found = loopExtremes(measured, looked);
    keep(evaluate(found.best));
    if (looked > 1)
        keep(evaluate(found.worst));
}

// The baselines with their end names as the search compares them: without
// the blanks around them and in upper case ("gps1 " and "GPS1" are one
// point to a surveyor); `shown` keeps the first spelling met of each.
std::vector<TTridocanhB1> keyedBaselines(const std::vector<TTridocanhB1>& list, QHash<QString, QString>& shown)
{
    std::vector<TTridocanhB1> out = list;
    for (TTridocanhB1& b : out)
        for (QString* name : {&b.T1, &b.T2}) {
            const QString trimmed = name->trimmed();
            *name = trimmed.toUpper();
            if (!shown.contains(*name))
                shown.insert(*name, trimmed);
        }
    return out;
}

// The loops' corners back in the spelling of the reports.
void showNames(std::vector<TLoop>& loops, const QHash<QString, QString>& shown)
{
    for (TLoop& loop : loops) {
        for (QString& c : loop.corners)
            c = shown.value(c, c);
        loop.Shvk = QStringList(loop.corners.begin(), loop.corners.end()).join(QLatin1Char('_'));
    }
}

// The loops whose variants were cut, said once per loop in the run's notes.
void noteCutLoops(TGnssResults& r, const std::vector<TLoop>& loops)
{
    for (const TLoop& loop : loops) {
        if (!loop.variantsCut)
            continue;
        QString note = QStringLiteral("Vòng khép %1 có %2 tổ hợp cạnh đo lặp: chỉ giữ tổ hợp có sai số khép nhỏ nhất và lớn nhất")
                           .arg(loop.Shvk)
                           .arg(qulonglong(loop.variantsCut));
        if (loop.variantsLooked < loop.variantsCut)
            note += QStringLiteral(" trong %1 tổ hợp đầu").arg(qulonglong(loop.variantsLooked));
        r.Notes << note + QLatin1Char('.');
    }
}

// One variant of a loop as a record of its own (the check run's lists).
TLoop variantRecord(const TLoop& loop, int v, bool heights)
{
    TLoop r;
    r.corners = loop.corners;
    r.Shvk = loop.Shvk;
    r.Ky.assign(loop.Ky.size(), {});
    for (size_t n = 0; n < loop.Ky.size(); ++n)
        r.Ky[n].append(loop.Ky[n][v]);
    r.DX = {loop.DX[size_t(v)]};
    r.DY = {loop.DY[size_t(v)]};
    r.DZ = {loop.DZ[size_t(v)]};
    r.DS = {loop.DS[size_t(v)]};
    r.Ca = {loop.Ca[size_t(v)]};
    r.Ks = {loop.Ks[size_t(v)]};
    if (heights) {
        r.DH = {loop.DH[size_t(v)]};
        r.Kh = {loop.Kh[size_t(v)]};
    }
    return r;
}

void overLimit(const List<TLoop>& loops, List<TLoop>& out, int standard, List<TLoop>& source)
{
    if (!loops)
        return;
    const bool heights = !source->empty() && !source->front().DH.empty() && !isMissing(source->front().DH.front());
    out.emplace();
    for (TLoop& loop : *source) {
        GetGioihanLoop(standard, loop);
        for (int v = 0; v < loop.variantCount(); ++v)
            if (loop.DS[size_t(v)] > loop.Ks[size_t(v)])
                out->push_back(variantRecord(loop, v, heights));
    }
}

} // namespace

void SSKhepT(TGnssResults& r)
{
    if (!hasItems(r.ListB1))
        return;
    QHash<QString, QString> shown;
    const std::vector<TTridocanhB1> list = keyedBaselines(*r.ListB1, shown);
    const BaselineIndex index(list);
    r.ListTamgiac.emplace();
    QHash<QString, int> seen;
    QString p1, p2, p3;
    // A baseline measured again between the same points finds no loop its
    // first measurement has not found: only the first of each pair is
    // walked, so repeated baselines cost nothing here.
    QSet<QString> walked;
    for (int i = 0; i < int(list.size()); ++i) {
        const TTridocanhB1& bi = list[size_t(i)];
        if (bi.T1 == bi.T2 || !firstOfPair(walked, bi))
            continue;
        QSet<QString> next;
        for (int j : index.neighbours(bi)) {
            if (!firstOfPair(next, list[size_t(j)]))
                continue;
            if (!pathOf(bi, list[size_t(j)], p1, p2, p3))
                continue;
            if (!index.joined(p3, p1))
                continue;
            std::vector<QString> corners{p1, p2, p3};
            const QString key = cornerKey(corners);
            if (seen.contains(key))
                continue;
            seen.insert(key, 1);
            r.ListTamgiac->push_back(newLoop(std::move(corners)));
        }
    }
    size_t budget = kVariantBudget;
    for (TLoop& loop : *r.ListTamgiac)
        fillLoop(loop, list, index, budget);
    showNames(*r.ListTamgiac, shown);
    noteCutLoops(r, *r.ListTamgiac);
}

void SSKhepTG(TGnssResults& r)
{
    if (!hasItems(r.ListB1))
        return;
    QHash<QString, QString> shown;
    const std::vector<TTridocanhB1> list = keyedBaselines(*r.ListB1, shown);
    const BaselineIndex index(list);
    r.ListTugiac.emplace();
    QHash<QString, int> seen;
    QString p1, p2, p3;
    QSet<QString> walked;
    for (int i = 0; i < int(list.size()); ++i) {
        const TTridocanhB1& bi = list[size_t(i)];
        if (bi.T1 == bi.T2 || !firstOfPair(walked, bi))
            continue;
        QSet<QString> next;
        for (int j : index.neighbours(bi)) {
            if (!firstOfPair(next, list[size_t(j)]))
                continue;
            if (!pathOf(bi, list[size_t(j)], p1, p2, p3))
                continue;
            const auto at3 = index.byPoint.constFind(p3);
            if (at3 == index.byPoint.cend())
                continue;
            QSet<QString> last;
            for (int k : *at3) {
                const TTridocanhB1& bk = list[size_t(k)];
                if (!firstOfPair(last, bk))
                    continue;
                QString p4;
                bool extended = false;
                if (bk.T1 == p3 && bk.T2 != p1 && bk.T2 != p2)
                    p4 = bk.T2, extended = true;
                if (bk.T2 == p3 && bk.T1 != p1 && bk.T1 != p2)
                    p4 = bk.T1, extended = true;
                if (!extended || !index.joined(p4, p1))
                    continue;
                std::vector<QString> corners{p1, p2, p3, p4};
                const QString key = cornerKey(corners);
                if (seen.contains(key))
                    continue;
                seen.insert(key, 1);
                r.ListTugiac->push_back(newLoop(std::move(corners)));
            }
        }
    }
    size_t budget = kVariantBudget;
    for (TLoop& loop : *r.ListTugiac)
        fillLoop(loop, list, index, budget);
    showNames(*r.ListTugiac, shown);
    noteCutLoops(r, *r.ListTugiac);
}

void SSKhepTGKT(TGnssResults& r, int standard)
{
    if (!hasItems(r.ListTugiac))
        return;
    QHash<QString, QString> shown;
    const BaselineIndex index(keyedBaselines(r.ListB1 ? *r.ListB1 : std::vector<TTridocanhB1>{}, shown));
    r.ListTugiac2.emplace();
    const auto key = [](const QString& name) { return name.trimmed().toUpper(); };
    for (int q = 0; q < int(r.ListTugiac->size()); ++q) {
        TLoop& loop = (*r.ListTugiac)[size_t(q)];
        GetGioihanLoop(standard, loop);
        if (!index.joined(key(loop.T(0)), key(loop.T(2))) && !index.joined(key(loop.T(1)), key(loop.T(3))))
            r.ListTugiac2->push_back(q);
    }
}

void SSKhep(TGnssResults& r, int standard)
{
    SSKhepT(r);
    SSKhepTG(r);
    SSKhepTGKT(r, standard);
}

void SSKhepKBTG(TGnssResults& r)
{
    SSKhepT(r);
    SSKhepTG(r);
}

void SSKhepTKDLon(TGnssResults& r, int standard) { overLimit(r.ListTamgiac, r.ListTamgiac2, standard, r.ListTamgiac); }

void SSKhepTGKDLon(TGnssResults& r, int standard) { overLimit(r.ListTugiac, r.ListTugiac3, standard, r.ListTugiac); }

} // namespace gnss_report
