// Staking an alignment file whose transition winds many turns (a radius of
// 1 m) over n, 2n, 4n and 8n stakes of 20 m: the time per stake stays flat
// however far along the spiral the stakes lie. And a file of nothing but
// "ARC" lines read: each starts an element of its own.
#include "route/setup/aline_file.h"
#include "route/setup/route_stakes.h"

#include "bench/support/scaling_table.h"

#include <QCoreApplication>

namespace {

struct Aline {
    QString text;
    size_t size() const { return size_t(text.size()); }
};

Aline transition(long long stakes)
{
    const QString L = QString::number(20 * stakes);
    return {QStringLiteral("PLINE\n0 0\n1\n%1\n0\n4\nD1\n0\n-%1 0\n0 0\n0\n"
                           "ARC\n0 0\n1\n0\n0\n4\nD1\n0\n%1\n0 0\n0 1\n1 1\n0 1\n"
                           "PLINE\n0 0\n1\n%1\n0\n4\nD1\n%1\n1 1\n5 5\n0\n")
                .arg(L)};
}

Aline arcLines(long long n)
{
    Aline a;
    a.text.reserve(qsizetype(4 * n));
    for (long long i = 0; i < n; ++i)
        a.text += QStringLiteral("ARC\n");
    return a;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench_scaling::table("Alignment file, stakes of a transition on a radius of 1 m", "stakes", 1000, transition,
                         [](const Aline& a) {
                             const route_setup::AlineList r = route_setup::ParseAline(a.text.split(QLatin1Char('\n')));
                             route_setup::TinhtoadochitietDTM(r, {50, 50, 70, 20, true});
                         });
    bench_scaling::table("Alignment file of bare \"ARC\" lines, read", "lines", 125000, arcLines, [](const Aline& a) {
        route_setup::ParseAline(a.text.split(QLatin1Char('\n')));
    });
    return 0;
}
