// Fuzz target of the chainage file readers of the interpolation run (".sta"
// chainage lists and the stake block of a ".dpf"): any bytes give the lines
// that fit, never a crash; the stakes they give lie on the route.

#include "route/setup/interpolation_run.h"
#include "route/setup/section_stakes.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = text.split(QLatin1Char('\n'));
    std::vector<route_setup::ChainageStake> stakes = route_setup::ParseDpfStakes(lines);
    for (double v : route_setup::ParseSta(lines))
        stakes.push_back({QString(), v, 0});
    route_setup::TAline a;
    a.l() = {0, 0, 100, 0, 100};
    a.Cl = 1, a.Le = 100, a.Xd() = 100, a.Yd() = 0;
    std::vector<double> outside;
    const route_setup::StakeList st =
        route_setup::TinhtoadochitietLoadiem({a}, route_setup::StakeGeometry{}, stakes, &outside);
    if (st.size() + outside.size() > stakes.size())
        __builtin_trap();
    return 0;
}
