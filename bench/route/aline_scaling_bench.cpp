// Staking an alignment file whose transition winds many turns (a radius of
// 1 m) over n, 2n, 4n and 8n stakes of 20 m: the time per stake stays flat
// however far along the spiral the stakes lie. And a file of nothing but
// "ARC" lines and two of whole arc blocks (all alike, and each of its own
// vertex), each read from its file: time and peak memory per line stay flat
// and small beside the file.
#include "route/setup/aline_file.h"
#include "route/setup/route_stakes.h"

#include "bench/support/generated_file.h"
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

using AlineFile = bench_scaling::GeneratedFile;

// An alignment file on disk: `block` repeated `blocks` times.
AlineFile written(const QString& name, const QByteArray& block, long long blocks)
{
    return bench_scaling::writeGeneratedFile(name, blocks, QByteArray(), [&](long long) { return block; });
}

AlineFile arcLines(long long n) { return written(QStringLiteral("arcs.Aline"), "ARC\n", n); }

AlineFile arcBlocks(long long n)
{
    return written(QStringLiteral("blocks.Aline"),
                   "ARC\r\n2000\t1000\r\n250\r\n0\r\n2.5\r\n3.7\r\nD12\r\n120.5\r\n1500.25\r\n"
                   "1010.5\t990.25\r\n1020\t1000\r\n1010.5\t1010.75\r\n1250\t1000\r\n",
                   n);
}

// Whole arc blocks each of its own vertex, as a real route's are.
AlineFile distinctBlocks(long long n)
{
    return bench_scaling::writeGeneratedFile(QStringLiteral("distinct.Aline"), n, QByteArray(), [](long long i) {
        const QByteArray x = QByteArray::number(2000 + 0.5 * double(i), 'f', 1);
        return "ARC\r\n" + x + "\t1000\r\n250\r\n0\r\n2.5\r\n3.7\r\nD12\r\n120.5\r\n1500.25\r\n"
               "1010.5\t990.25\r\n1020\t1000\r\n1010.5\t1010.75\r\n1250\t1000\r\n";
    });
}

void load(const AlineFile& a)
{
    route_setup::AlineList r;
    route_setup::LoadAline(a.path, &r);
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
    bench_scaling::table("Alignment file of bare \"ARC\" lines, read", "lines", 125000, arcLines, load);
    bench_scaling::table("Alignment file of whole arc blocks, read", "elements", 125000, arcBlocks, load);
    bench_scaling::table("Alignment file of whole arc blocks of their own vertices, read", "elements", 125000,
                         distinctBlocks, load);
    return 0;
}
