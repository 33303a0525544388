// The workbook reader of the profile page on a 50 km road: 2,500 stakes 20 m
// apart, a curve every 25 stakes, 40 measured points a side in layout 3 (a
// workbook of about 200,000 cells), written once by our own writer and read
// into a fresh document per iteration.
#include "profile/editor/profile_workbooks.h"

#include "platform/xls/xls_workbook.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace profile;

namespace {

constexpr int kStakes = 2500;
constexpr int kPoints = 40;

QString road(const QTemporaryDir& dir)
{
    platform::xls::Sheet profile{QStringLiteral("Trắc dọc"), {{"TT", "Tên cọc", "Lý trình", "Độ cao", "Dịch tim", "Mô tả"}}};
    platform::xls::Sheet curves{QStringLiteral("Đường cong"), {{"TT"}}};
    platform::xls::Sheet sections{QStringLiteral("Trắc ngang (DC3)"), {{}}};
    for (int k = 1; k <= kStakes; ++k) {
        const QString lt = QString::number(20.0 * (k - 1)), name = QStringLiteral("K%1").arg(k);
        profile.rows.push_back({QString::number(k), name, lt, QString::number(10 + 0.01 * k), "0", k % 7 ? "" : "ruộng *"});
        if (k % 25 == 0)
            curves.rows.push_back({QString::number(k / 25), k % 50 ? "T" : "P", lt, "170", "15", "20", "300", "50", ""});
        sections.rows.push_back({"", name});
        sections.rows.push_back({"", "1.45"});
        for (int side = 0; side < 2; ++side) {
            for (int p = 1; p <= kPoints; ++p)
                sections.rows.push_back({"", QString::number(1.5 * p), QString::number(1.4 + 0.007 * p), "89.5", "", ""});
            if (side == 0)
                sections.rows.push_back({});
        }
    }
    platform::xls::Writer w;
    w.addSheet(profile);
    w.addSheet(curves);
    w.addSheet(sections);
    const QString path = dir.filePath(QStringLiteral("road.xls"));
    w.save(path);
    return path;
}

void BM_MeasuredWorkbook(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = road(dir);
    const ProfileDocument start;
    for (auto _ : state) {
        auto d = NewDocumentLike(start);
        ReadFaults faults;
        benchmark::DoNotOptimize(LoadFileXLS(*d, path, 2, &faults));
    }
}
BENCHMARK(BM_MeasuredWorkbook)->Unit(benchmark::kMillisecond);

// A height workbook of three stakes whose profile sheet runs to row 16,388
// (one name in the last row): every row is a stake with blank sections.
void BM_SparseLongHeightWorkbook(benchmark::State& state)
{
    QTemporaryDir dir;
    platform::xls::Sheet profile{QStringLiteral("Trắc dọc"), {{"TT", "Tên cọc", "Lý trình", "Độ cao", "Dịch tim", "Mô tả"}}};
    profile.rows.push_back({"1", "K0", "0", "10.5", "0", "đầu"});
    profile.rows.push_back({"2", "K1", "100", "11.2", "0.5", "Cống tròn D100"});
    profile.rows.resize(16387);
    profile.rows.push_back({"", "TD1"});
    platform::xls::Writer w;
    w.addSheet(profile);
    w.addSheet(platform::xls::Sheet{QStringLiteral("Đường cong"), {{"TT"}}});
    const QString path = dir.filePath(QStringLiteral("sparse.xls"));
    w.save(path);
    const ProfileDocument start;
    for (auto _ : state) {
        auto d = NewDocumentLike(start);
        ReadFaults faults;
        benchmark::DoNotOptimize(LoadFileXLS(*d, path, 1, &faults));
    }
}
BENCHMARK(BM_SparseLongHeightWorkbook)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
