// The route's text readers on files flooded with empty and one-word lines,
// a line in a hundred holding a row, at n, 2n, 4n and 8n lines: time and
// peak memory per line stay flat and small beside the file (each read holds
// the file's text and its rows, no string for each line).
#include "route/alignment/apex_file.h"
#include "route/alignment/centerline_run.h"
#include "route/alignment/stake_settings.h"
#include "route/alignment/table_form_data.h"
#include "route/setup/aline_file.h"
#include "route/setup/interpolation_run.h"
#include "route/setup/point_on_route.h"
#include "route/setup/section_stakes.h"

#include "bench/support/generated_file.h"
#include "bench/support/scaling_table.h"
#include "platform/core/errors.h"
#include "platform/grid/grid_model.h"

#include <QCoreApplication>

namespace {

using bench_scaling::GeneratedFile;

// `row(i)` on every hundredth line, the others empty or one word.
template <typename Row>
GeneratedFile flood(const QString& name, long long n, const QByteArray& head, Row row, const QByteArray& tail = {})
{
    return bench_scaling::writeGeneratedFile(
        name, n, head, [&](long long i) { return i % 100 == 0 ? row(i) : i % 2 ? QByteArray("K\r\n") : QByteArray("\r\n"); }, tail);
}

QByteArray number(long long i) { return QByteArray::number(i); }

// Decodes one character for each byte, which is exact for the ASCII the rows are made of. It is
// called while the input is made, so the measured step is left with the parse alone.
QString textOf(const GeneratedFile& g)
{
    QFile f(g.path);
    f.open(QIODevice::ReadOnly);
    return QString::fromLatin1(f.readAll());
}

// A text read whole from its file beforehand: the table's peak is the read's.
struct Text {
    QString text;
    // Counts characters, equal to the file's bytes since all is ASCII; the QString itself holds
    // UTF-16 and takes twice that.
    size_t size() const { return size_t(text.size()); }
};

} // namespace

// Each table gets one function that makes the input of m lines and one that reads it. The first
// four readers open the file themselves; the last three take a Text. Grids and the apex table are
// made anew inside the reading step, so no rows carry over from a smaller size.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const long long n = 250000;
    bench_scaling::table("Stake table into the result grid", "lines", n,
                         [](long long m) {
                             return flood(QStringLiteral("flood.tdt"), m, {}, [](long long i) {
                                 return "  " + number(i) + "  " + number(20 * i) + ".000 2100000.000 500000.000   A\r\n";
                             });
                         },
                         [](const GeneratedFile& g) {
                             platform::GridModel grid(9, 2);
                             route_alignment::LoadStakeTableIntoGrid(grid, g.path);
                         });
    bench_scaling::table("Start points of a flooded file", "lines", n,
                         [](long long m) {
                             // The row function gives an empty line too, so the two rows of the
                             // head are the only data, however long the flood behind them.
                             return flood(QStringLiteral("flood.dau"), m, "2100000\t500000\r\n2100000\t500200\r\n",
                                          [](long long) { return QByteArray("\r\n"); });
                         },
                         [](const GeneratedFile& g) {
                             platform::GridModel grid(4, 3);
                             route_alignment::LoadStartPoints(grid, g.path);
                         });
    bench_scaling::table("Apex file read", "lines", n,
                         [](long long m) {
                             // i moves by 100 between rows, so D0 stands at 2000 and D100 at 2100,
                             // with the same second coordinate. The DC line comes in the tail, so
                             // it is reached only by reading through the whole flood.
                             return flood(QStringLiteral("flood.tdd"), m, "TOA DO DINH\r\n0\t20\r\nDD\t1000\t1000\r\n",
                                          [](long long i) { return "D" + number(i) + "\t" + number(2000 + i) + "\t1000\t300\t40\r\n"; },
                                          "DC\t900000\t2500\r\n");
                         },
                         [](const GeneratedFile& g) {
                             route_alignment::RouteApexTable t;
                             route_alignment::ReadApexFile(g.path, t);
                         });
    bench_scaling::table("Apex file into the table form", "lines", n,
                         [](long long m) {
                             // The same apex rows, but with no DD line in the head and no DC line
                             // at the end.
                             return flood(QStringLiteral("form.tdd"), m, "TOA DO DINH\r\n0\t20\r\n",
                                          [](long long i) { return "D" + number(i) + "\t" + number(2000 + i) + "\t1000\t300\t40\r\n"; });
                         },
                         [](const GeneratedFile& g) {
                             platform::GridModel grid(12, 25);
                             route_alignment::LoadTableFile(grid, 2, g.path);
                         });
    bench_scaling::table("Centreline stake text", "lines", n,
                         [](long long m) {
                             return Text{textOf(flood(QStringLiteral("flood.tdtim"), m, {}, [](long long i) {
                                 return number(i) + "\t" + number(20 * i) + ".000\t2100000.500\t500000.250\tKM1\r\n";
                             }))};
                         },
                         [](const Text& t) { route_setup::ParseTdtim(t.text); });
    bench_scaling::table("Alignment text", "lines", n,
                         [](long long m) {
                             // Each row is a bare LINE followed by K or empty lines, so the parser
                             // meets the keyword again and again without numbers behind it.
                             return Text{textOf(flood(QStringLiteral("flood.Aline"), m, {}, [](long long) { return QByteArray("LINE\r\n"); }))};
                         },
                         [](const Text& t) { route_setup::ParseAline(t.text); });
    bench_scaling::table("Chainage list text", "lines", n,
                         [](long long m) {
                             // One number to a row, 0, 2000, 4000 and on, so the list is already
                             // in order.
                             return Text{textOf(flood(QStringLiteral("flood.sta"), m, {}, [](long long i) { return number(20 * i) + "\r\n"; }))};
                         },
                         [](const Text& t) { route_setup::ParseSta(t.text); });
    return 0;
}
