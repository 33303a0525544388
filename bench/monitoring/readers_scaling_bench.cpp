// The monitoring readers on generated files of n, 2n, 4n and 8n items: a
// settlement file of many cycles, one benchmark of many dates, a ".cdn" of
// many cycles and a settlement file of many axes. Time and peak memory per
// item stay flat down each table.
#include "monitoring/displacement.h"
#include "monitoring/settlement_files.h"

#include "bench/support/scaling_table.h"

#include <QCoreApplication>

using namespace monitoring;

namespace {

QString date(long long k) { return QStringLiteral("%1/%2/%3").arg(1 + k % 28).arg(1 + k / 28 % 12).arg(2000 + k / 336 % 90); }

// `cycles` dates and `benchmarks` rows of heights.
QString settlementText(long long cycles, int benchmarks)
{
    QString t = QStringLiteral("Công trình\r\n");
    for (long long k = 0; k < cycles; ++k)
        t += u'\t' + date(k);
    t += QStringLiteral("\r\n");
    for (int b = 0; b < benchmarks; ++b) {
        t += QStringLiteral("M%1").arg(b);
        for (long long k = 0; k < cycles; ++k)
            t += QStringLiteral("\t%1").arg(10 + 0.001 * double(k % 1000), 0, 'f', 4);
        t += QStringLiteral("\r\n");
    }
    return t;
}

QString axesText(long long axes)
{
    QString t;
    for (long long a = 0; a < axes; ++a) {
        t += QStringLiteral("Trục %1\r\n").arg(a + 1);
        for (int p = 0; p < 3; ++p)
            t += QStringLiteral("A%1_%2\t%3\t%4\r\n").arg(a).arg(p).arg(-1.5 * p).arg(10 * p);
    }
    return t;
}

QString cdnText(long long cycles, int points)
{
    QString t = QStringLiteral("Tên");
    for (long long k = 0; k < cycles; ++k)
        t += QStringLiteral(" CK %1").arg(k + 1);
    t += QStringLiteral("\r\n");
    for (int p = 0; p < points; ++p) {
        t += QStringLiteral("P%1").arg(p);
        for (long long k = 0; k < cycles; ++k)
            t += QStringLiteral(" %1 %2").arg(2000 + p).arg(500 + 0.001 * double(k % 100), 0, 'f', 3);
        t += QStringLiteral("\r\n");
    }
    return t;
}

struct Text {
    QString text;
    size_t size() const { return size_t(text.toUtf8().size()); }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench_scaling::table("Settlement file, 20 benchmarks", "cycles", 2500, [](long long n) { return Text{settlementText(n, 20)}; },
                         [](const Text& t) { SettlementDocument d; ReadSettlementText(d, t.text); });
    bench_scaling::table("Settlement file, one benchmark", "dates", 25000, [](long long n) { return Text{settlementText(n, 1)}; },
                         [](const Text& t) { SettlementDocument d; ReadSettlementText(d, t.text); });
    bench_scaling::table("Settlement file of axes", "axes", 500, [](long long n) { return Text{axesText(n)}; },
                         [](const Text& t) { SettlementDocument d; ReadSettlementText(d, t.text); });
    bench_scaling::table("Displacement .cdn, 3 points", "cycles", 5000, [](long long n) { return Text{cdnText(n, 3)}; },
                         [](const Text& t) { DisplacementDocument d; LoadCdnText(d, t.text); });
    return 0;
}
