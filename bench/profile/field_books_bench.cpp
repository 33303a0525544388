// Cross-section field books of a 50 km road: 2,500 stakes 20 m apart, 40
// points a side, read from a ".dcfx"; each run books every section and writes
// the kind's files.
#include "profile/editor/field_books.h"
#include "profile/editor/profile_documents.h"
#include "profile/editor/profile_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace profile;

namespace {

constexpr int kStakes = 2500;
constexpr int kPoints = 40;

struct Road {
    QTemporaryDir dir;
    std::unique_ptr<ProfileDocument> d;
    Road()
    {
        QString text;
        for (int k = 1; k <= kStakes; ++k) {
            text += QStringLiteral("POLE\tK%1\t%2\t%3\t1800000\t0\t0\tNO\t0\r\n").arg(k).arg(20.0 * (k - 1), 0, 'f', 2).arg(10 + 0.01 * k, 0, 'f', 3);
            for (const char* side : {"L", "R"})
                for (int p = 1; p <= kPoints; ++p)
                    text += QStringLiteral("%1\t%2\t%3\r\n").arg(side).arg(p * 1.5, 0, 'f', 2).arg(10 + 0.013 * p, 0, 'f', 3);
        }
        QFile f(dir.filePath("road.dcfx"));
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
        f.close();
        static const ProfileDocument start;
        d = NewDocumentLike(start);
        LoadFileTDTN(*d, dir.filePath("road.dcfx"), nullptr);
        d->FileNameDCF = dir.filePath("road.dcfx");
    }
};

Road& road()
{
    static Road r;
    return r;
}

void BM_FieldBook(benchmark::State& state)
{
    const int Id = int(state.range(0));
    ProfileDocument& d = *road().d;
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveDCFtoDCx(d, d.FileNameDCF, Id));
}

} // namespace

BENCHMARK(BM_FieldBook)->Arg(1)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    road(); // the road is read before any timing
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
