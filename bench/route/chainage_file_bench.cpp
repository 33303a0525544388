// A chainage list ".sta" (in order and last row first) and the stake block
// of a ".dpf" of n, 2n, 4n and 8n rows read from their files and staked on a
// straight, and chainages staked
// on a long route of straights and arcs: time and peak memory per row stay
// flat.
#include "route/setup/section_stakes.h"

#include "bench/support/generated_file.h"
#include "bench/support/scaling_table.h"

#include <QCoreApplication>

namespace {

using ChainageFile = bench_scaling::GeneratedFile;

ChainageFile sta(long long n)
{
    return bench_scaling::writeGeneratedFile(QStringLiteral("list.sta"), n, QByteArray(), [](long long i) { return QByteArray::number(2.5 * double(i), 'f', 1) + "\r\n"; });
}

// the same rows last first: sorted before they are staked
ChainageFile staLastFirst(long long n)
{
    return bench_scaling::writeGeneratedFile(QStringLiteral("list.sta"), n, QByteArray(), [n](long long i) {
        return QByteArray::number(2.5 * double(n - 1 - i), 'f', 1) + "\r\n";
    });
}

ChainageFile dpf(long long n)
{
    return bench_scaling::writeGeneratedFile(QStringLiteral("stakes.dpf"), n, QByteArray(), [](long long i) {
        return "K" + QByteArray::number(i) + '\t' + QByteArray::number(2.5 * double(i), 'f', 1) + "\t12.50\r\n";
    });
}

void stake(const ChainageFile& c)
{
    route_setup::StakeList read;
    bool heights = false;
    route_setup::LoadChainageStakes(c.path, &read, &heights);
    route_setup::TAline a;
    const double L = 2.5 * double(c.items) + 10;
    a.l() = {0, 0, L, 0, L};
    a.Cl = 1, a.Le = L, a.Xd() = L, a.Yd() = 0;
    std::vector<double> outside;
    const route_setup::StakeList st =
        route_setup::TinhtoadochitietLoadiem({a}, route_setup::StakeGeometry{}, std::move(read), &outside);
    if (st.size() != size_t(c.items))
        std::printf("!! %zu stakes of %lld rows\n", st.size(), c.items);
}

// A winding route of 10^4 elements, straights and half turns in turn.
const route_setup::AlineList& longRoute()
{
    static const route_setup::AlineList r = [] {
        route_setup::AlineList r;
        double x = 0, y = 0, L = 0;
        for (int k = 0; k < 10000; ++k) {
            route_setup::TAline a;
            if (k % 2 == 0) {
                a.Cl = 1;
                a.l() = {x, y, x + 30, y + 40, 50};
                a.Le = 50;
                x += 30, y += 40;
            } else {
                a.CAc = 1;
                a.AC() = {x, y, x + 10, y + 10, x, y + 20, 10, route_setup::kPi * 10, x, y + 10};
                a.Le = route_setup::kPi * 10;
                y += 20;
            }
            a.Xd() = x, a.Yd() = y, a.Lt = L;
            L += a.Le;
            r.push_back(a);
        }
        return r;
    }();
    return r;
}

struct Chainages {
    std::vector<route_setup::ChainageStake> c;
    size_t size() const { return c.size() * sizeof(route_setup::ChainageStake); }
};

// n chainages spread over the whole route.
Chainages spread(long long n)
{
    const route_setup::AlineList& r = longRoute();
    const double L = r.back().Lt + r.back().Le;
    Chainages c;
    c.c.reserve(size_t(n));
    for (long long i = 0; i < n; ++i)
        c.c.push_back({QString(), L * double(i) / double(n), 0});
    return c;
}

void stakeOnLongRoute(const Chainages& c)
{
    std::vector<double> outside;
    const route_setup::StakeList st =
        route_setup::TinhtoadochitietLoadiem(longRoute(), route_setup::StakeGeometry{}, c.c, &outside);
    if (st.size() != c.c.size())
        std::printf("!! %zu stakes of %zu chainages\n", st.size(), c.c.size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench_scaling::table("Chainage list \".sta\", read and staked", "rows", 125000, sta, stake);
    bench_scaling::table("Chainage list \".sta\" last row first, read, sorted and staked", "rows", 125000, staLastFirst, stake);
    bench_scaling::table("Stake block of a \".dpf\", read and staked", "rows", 125000, dpf, stake);
    bench_scaling::table("Chainages staked on a route of 10^4 elements", "chainages", 125000, spread, stakeOnLongRoute);
    return 0;
}
