// Fuzz target of the chainage file readers of the interpolation run (".sta"
// chainage lists and the stake block of a ".dpf"): any bytes give the lines
// that fit, never a crash; the stakes they give lie on the route. The bytes
// are also read a block at a time as rows of stakes and staked in place,
// giving the rows and the stakes the whole text gives.

#include "route/setup/interpolation_run.h"
#include "route/setup/section_stakes.h"

#include <QBuffer>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

route_setup::TAline straight()
{
    route_setup::TAline a;
    a.l() = {0, 0, 100, 0, 100};
    a.Cl = 1, a.Le = 100, a.Xd() = 100, a.Yd() = 0;
    return a;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each step holds what the program holds for it and lets it go before
    // the next: the lines are views of the text, the stakes are made in the
    // place of their rows.
    {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
        std::vector<route_setup::ChainageStake> stakes = route_setup::ParseDpfStakes(text);
        for (double v : route_setup::ParseSta(text))
            stakes.push_back({QString(), v, 0});
        const size_t n = stakes.size();
        std::vector<double> outside;
        const route_setup::StakeList st =
            route_setup::TinhtoadochitietLoadiem({straight()}, route_setup::StakeGeometry{}, std::move(stakes), &outside);
        if (st.size() + outside.size() > n)
            __builtin_trap();
    }

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (bool heights : {false, true}) {
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        std::vector<route_setup::ChainageStake> rows;
        route_setup::ReadChainageLines(in, heights, &rows, 7);
        in.seek(0);
        route_setup::StakeList asStakes;
        route_setup::ReadChainageStakes(in, heights, &asStakes, 7);
        if (asStakes.size() != rows.size())
            __builtin_trap();
        for (size_t i = 0; i < rows.size(); ++i)
            if (asStakes[i].Ten() != rows[i].Ten || asStakes[i].Ten().isNull() != rows[i].Ten.isNull()
                || !sameBits(asStakes[i].Lt, rows[i].Lt) || !sameBits(asStakes[i].h, rows[i].h))
                __builtin_trap();
        std::vector<double> outA, outB;
        const route_setup::StakeList want =
            route_setup::TinhtoadochitietLoadiem({straight()}, route_setup::StakeGeometry{}, std::move(rows), &outA);
        const route_setup::StakeList got = route_setup::TinhtoadochitietLoadiem(
            {straight()}, route_setup::StakeGeometry{}, std::move(asStakes), &outB);
        if (got.size() != want.size() || outA != outB)
            __builtin_trap();
        for (size_t i = 0; i < got.size(); ++i)
            if (!sameBits(got[i].Lt, want[i].Lt) || !sameBits(got[i].x, want[i].x) || !sameBits(got[i].h, want[i].h)
                || got[i].Ten() != want[i].Ten() || !sameBits(got[i].Xct(), want[i].Xct()))
                __builtin_trap();
    }
    return 0;
}
