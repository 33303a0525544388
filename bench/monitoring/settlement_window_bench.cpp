// The settlement window opening a file of one benchmark of n, 2n, 4n and 8n
// dates as a user opens it (the grids shown, then the chart run), each size
// in a process of its own so its peak memory is its own. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/default/bench/bench_monitoring_settlement_window [n [once]]   (n: 25000)
// "once" measures n alone in this process. SETTLEMENT_CHART=cycle (or cycle1,
// on one chart) draws by cycle instead of by benchmark; SETTLEMENT_OPEN_ONLY
// leaves the charts out.
#include "monitoring/ui/form_ve_bd_lun.h"

#include "ui_form_ve_bd_lun.h"

#include "drawing/ui/frame_drawing.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"

#include "bench/support/child_process.h"
#include "bench/support/scaling_table.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>


#include <cstdio>

namespace {

QByteArray settlementFile(long long dates)
{
    QByteArray t = "Cong trinh\r\n";
    t.reserve(qsizetype(dates) * 20 + 100);
    for (long long k = 0; k < dates; ++k)
        t += '\t' + QByteArray::number(1 + k % 28) + '/' + QByteArray::number(1 + k / 28 % 12) + '/'
             + QByteArray::number(2000 + k / 336 % 90);
    t += "\r\n\tM1";
    for (long long k = 0; k < dates; ++k)
        t += '\t' + QByteArray::number(10 + 0.001 * double(k % 1000), 'f', 3);
    return t + "\r\n";
}

struct Figures {
    double openSeconds = 0, runSeconds = 0;
    long openPeakKb = 0, runPeakKb = 0, startKb = 0;
    bool refused = false;  // the run said the charts are too many to draw
};

int chartKind = 0;  // the window's "Vẽ theo" choice
bool oneChart = false;

Figures measureOnce(const QString& path)
{
    Figures f;
    platform::ScriptedDialogs dialogs;
    TFormVeBDLun form;
    TFrameDrawing drawing;
    drawing.show();
    TFormVeBDLun::drawingTarget() = [&] { return &drawing; };
    form.show();
    QApplication::processEvents();
    f.startKb = bench_scaling::statusKb("VmRSS:");
    bench_scaling::resetPeak();
    QElapsedTimer clock;
    clock.start();
    form.OpenFileName(path);
    QApplication::processEvents();
    form.form().sComboBox1->setCurrentIndex(chartKind);
    Q_EMIT form.form().sComboBox1->activated(chartKind);
    form.form().CBoxVetren1dothi->setChecked(oneChart);
    form.repaint();
    f.openSeconds = clock.nsecsElapsed() / 1e9;
    f.openPeakKb = bench_scaling::statusKb("VmHWM:");
    clock.restart();
    if (!std::getenv("SETTLEMENT_OPEN_ONLY")) {
        try {
            form.ButtonRunClick();
        } catch (const platform::Failure&) {
            f.refused = true;
        }
    }
    QApplication::processEvents();
    f.runSeconds = clock.nsecsElapsed() / 1e9;
    f.runPeakKb = bench_scaling::statusKb("VmHWM:");
    TFormVeBDLun::drawingTarget() = nullptr;
    return f;
}

Figures measured(const QString& path)
{
    Figures failed;
    failed.openSeconds = -1;
    return bench_child::inChildProcess([&] { return measureOnce(path); }, failed);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    long long n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 25000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lun.dca"));
    if (const char* kind = std::getenv("SETTLEMENT_CHART")) {
        chartKind = QByteArray(kind).startsWith("cycle") ? 1 : 0;
        oneChart = QByteArray(kind) == "cycle1";
    }
    if (argc > 2 && QByteArray(argv[2]) == "once") {
        // One size in this process (for a heap profiler).
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write(settlementFile(n));
        out.close();
        const Figures f = measureOnce(path);
        std::printf("%lld dates: open %.3f s, run %.3f s, peak %.1f MB%s\n", n, f.openSeconds, f.runSeconds,
                    (std::max(f.openPeakKb, f.runPeakKb) - f.startKb) / 1024.0, f.refused ? " (run refused)" : "");
        return 0;
    }
    const char* kinds[] = {"by benchmark", "by cycle", "by cycle, on one chart"};
    std::printf("Settlement window, one benchmark: the file opened, then the charts drawn %s\n",
                kinds[chartKind + (oneChart ? 1 : 0)]);
    std::printf("%10s %9s %9s %12s %9s %12s %13s\n", "dates", "file MB", "open s", "open peak MB", "run s", "run peak MB",
                "peak B/date");
    for (int k = 0; k < 4; ++k, n *= 2) {
        {
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly))
                return 1;
            out.write(settlementFile(n));
        }
        const double mb = QFile(path).size() / 1e6;
        const Figures f = measured(path);
        const long peak = std::max(f.openPeakKb, f.runPeakKb) - f.startKb;
        std::printf("%10lld %9.2f %9.3f %12.1f %9.3f %12.1f %13.1f%s\n", n, mb, f.openSeconds,
                    (f.openPeakKb - f.startKb) / 1024.0, f.runSeconds, (f.runPeakKb - f.startKb) / 1024.0,
                    peak * 1024.0 / double(n), f.refused ? "  (run refused: too many objects)" : "");
        std::fflush(stdout);
    }
    return 0;
}
