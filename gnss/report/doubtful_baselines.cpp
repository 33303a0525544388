#include "gnss/report/doubtful_baselines.h"

#include <utility>

namespace gnss_report {

namespace {
// Names as the loop search compares them: blanks around and case aside.
bool sameName(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

bool samePair(const QString& a1, const QString& a2, const QString& b1, const QString& b2)
{
    return (sameName(a1, b1) && sameName(a2, b2)) || (sameName(a1, b2) && sameName(a2, b1));
}

void checkLoops(const TTridocanhB1& b, const List<TLoop>& loops, std::vector<Canhdanhgia>& out)
{
    if (!hasItems(loops))
        return;
    for (const TLoop& loop : *loops) {
        const int sides = loop.sideCount();
        for (int n = 0; n < sides; ++n) {
            if (!samePair(b.T1, b.T2, loop.T(n), loop.T((n + 1) % sides)))
                continue;
            for (int k = 0; k < loop.variantCount(); ++k) {
                const TLoopVariant& variant = loop.variants[size_t(k)];
                if (variant.Ky[size_t(n)] != b.Kyhieu)
                    continue;
                const double ds = variant.DS, ks = variant.Ks;
                if (!(ds > ks))
                    continue;
                const double excess = (ds - ks) * 100.0 / ks;
                Canhdanhgia* record = nullptr;
                for (auto it = out.rbegin(); it != out.rend(); ++it)
                    if (samePair(it->T1, it->T2, b.T1, b.T2)) {
                        record = &*it;
                        break;
                    }
                if (!record) {
                    out.emplace_back();
                    record = &out.back();
                    record->T1 = b.T1;
                    record->T2 = b.T2;
                    record->Kyhieu = b.Kyhieu;
                }
                record->DsV.push_back(excess);
                record->KyKH.append(loop.variantSymbols(k));
                record->Shvk.append(loop.Shvk);
            }
        }
    }
}
} // namespace

void Danhgiacanh(TGnssResults& r)
{
    if (!hasItems(r.ListB1) || (!hasItems(r.ListTamgiac2) && !hasItems(r.ListTugiac3)))
        return;
    std::vector<Canhdanhgia> out;
    for (const TTridocanhB1& b : *r.ListB1) {
        checkLoops(b, r.ListTamgiac2, out);
        checkLoops(b, r.ListTugiac3, out);
    }
    for (Canhdanhgia& c : out) {
        c.SSMax = c.DsV.front();
        c.KyKHMax = c.KyKH.front();
        c.TKHMax = c.Shvk.front();
        for (size_t j = 1; j < c.DsV.size(); ++j)
            if (c.DsV[j] > c.SSMax) {
                c.SSMax = c.DsV[j];
                c.KyKHMax = c.KyKH[qsizetype(j)];
                c.TKHMax = c.Shvk[qsizetype(j)];
            }
    }
    // Exchange passes until one changes nothing: records of equal excess end
    // in the order this gives (not a stable sort), as the report always had it.
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (size_t i = 0; i < out.size(); ++i)
            for (size_t j = i + 1; j < out.size(); ++j)
                if (out[j].SSMax > out[i].SSMax) {
                    std::swap(out[i], out[j]);
                    exchanged = true;
                }
    }
    r.ListCanhdanhgia = std::move(out);
}

} // namespace gnss_report
