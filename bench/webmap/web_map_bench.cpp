// The map page on the web engine beside the same page alone in headless
// chromium: 10,000 markers and 1,000 lines of 100 vertices made by one batch
// until the page is idle, a pan frame over them, and a click that makes a
// 1,000-vertex line again, each click once the page has caught up with what
// came before. Runs on an Xvfb display of its own.
//
//     build/default/bench/bench_web_map
#include "support/loopback_only.h"
#include "support/test_folders.h"
#include "webmap/ui/web_engine.h"
#include "webmap/ui/web_map_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>

using namespace webmap;

namespace {

// Polls on the calling thread and runs the event loop between checks, so callbacks from the page
// arrive inside this wait. The condition is tested before the clock, so one that already holds
// returns true at once; false means more than `ms` milliseconds passed.
bool waitFor(const std::function<bool()>& done, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A file that cannot be opened gives the same empty result as an empty one.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Scripts run asynchronously, so this waits for the callback and hands the answer back as if the
// call were synchronous. The result stays -1 when no answer comes in time, and is 0 when the
// answer does not convert to a number.
double jsNumber(QWebEngineView* v, const QString& script)
{
    double out = -1;
    bool done = false;
    v->page()->runJavaScript(script, [&](const QVariant& r) { out = r.toDouble(), done = true; });
    waitFor([&] { return done; });
    return out;
}

} // namespace

// Returns 1 when the display, the engine or the map page does not come up. Otherwise it returns 0,
// whatever the timings are: the limits are printed, not checked.
int main(int argc, char** argv)
{
    QProcess display;
    // With -displayfd 1 the server picks a free display number itself and writes it to its
    // standard output.
    display.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                                           QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // The number may arrive in pieces, so reading goes on until the newline that ends it, for at
    // most 100 waits of 100 ms.
    QByteArray number;
    if (display.waitForStarted(5000))
        for (int i = 0; i < 100 && !number.contains('\n'); ++i)
            if (display.waitForReadyRead(100))
                number += display.readAllStandardOutput();
    if (number.trimmed().isEmpty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    // Both variables must be set before QApplication is built, which is when Qt picks its platform
    // and connects to the display. An answer of "5\n" becomes ":5".
    qputenv("DISPLAY", ":" + number.trimmed());
    qputenv("QT_QPA_PLATFORM", "xcb");
    webmap_ui::prepareWebEngine();
    QApplication app(argc, argv);
    test_support::loopbackOnly();
    if (const QString why = webmap_ui::webEngineUnavailableReason(); !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    const QString pageDir = QString::fromLocal8Bit(brelko_folders::build()) + QStringLiteral("/webmap/ui/page");
    const QString benchDir = QString::fromLocal8Bit(BRELKO_SOURCE_DIR) + QStringLiteral("/bench/webmap");

    webmap_ui::TileSource tiles;  // no addresses: objects only, as in chromium
    webmap_ui::TWebMapView view(nullptr, &tiles);
    view.resize(1600, 1000);
    view.show();
    if (!waitFor([&] { return view.pageReady(); })) {
        std::fprintf(stderr, "the map page did not load\n");
        return 1;
    }
    // The trailing ";1" makes the script end in a plain number. The wait for it means the script
    // has run before any bkBench function is called.
    jsNumber(view.engine(), QString::fromUtf8(readFile(benchDir + QStringLiteral("/web_page_bench.js"))) + QStringLiteral(";1"));
    view.MapPanTo(21.03, 105.81);
    view.setZoom(15);
    // The view settles before the clock starts, so drawing the empty map is not counted in the
    // batch.
    waitFor([&] { return view.idle(); });

    // A grid of 100 by 100, the remainder giving the latitude and the quotient the longitude:
    // marker 9,999 stands at 21.0594, 105.8394.
    std::vector<TMarker> markers(10000);
    for (int i = 0; i < 10000; ++i) {
        markers[size_t(i)].Latitude = 21.0 + (i % 100) * 0.0006;
        markers[size_t(i)].Longitude = 105.78 + (i / 100) * 0.0006;
        markers[size_t(i)].Icon = QStringLiteral("PGpsRed.png");
        markers[size_t(i)].IconWidth = 20;
    }
    // Each line keeps one latitude and runs over the same longitudes as the markers, so both cover
    // the same area.
    std::vector<TPolylineItem> lines(1000);
    for (int l = 0; l < 1000; ++l) {
        lines[size_t(l)].Color = 0xFF;
        lines[size_t(l)].Width = 2;
        for (int k = 0; k < 100; ++k)
            lines[size_t(l)].Path.push_back({21.0 + l * 0.00006, 105.78 + k * 0.0006});
    }
    // Started once the data is built, so only the call and the page's work are timed.
    QElapsedTimer t;
    t.start();
    view.CreateBatch(std::move(markers), std::move(lines), {});
    waitFor([&] { return view.idle(); });
    const double batch = double(t.nsecsElapsed()) / 1e6;
    const double pan = jsNumber(view.engine(), QStringLiteral("bkBenchPan(20)"));
    jsNumber(view.engine(), QStringLiteral("bkBenchPanEnd(1)"));
    // a click on the line being drawn: the line is made again with its new vertex
    double rebuild = 0;
    // Each run adds a fifth of its time, so the sum is the mean. The runs use 1,000 to 1,004
    // vertices.
    for (int run = 0; run < 5; ++run) {
        TPolylineItem next;
        next.Color = 0xFF;
        for (int k = 0; k < 1000 + run; ++k)
            next.Path.push_back({21.02 + k * 0.00001, 105.80 + k * 0.00001});
        // the click comes as a user's would, to a page that has drawn what came before it
        QTest::qWait(100);
        // The answer to this trivial script comes only after the page has worked through the
        // scripts sent before it.
        jsNumber(view.engine(), QStringLiteral("1"));
        t.restart();
        view.DeleteMapPolyline(view.Polylines.Count() - 1);
        TPolylineItem* p = view.Polylines.Add();
        *p = std::move(next);
        view.CreateMapPolyline(p);
        waitFor([&] { return view.idle(); });
        rebuild += double(t.nsecsElapsed()) / 1e6 / 5;
    }

    // the page's own timings, in the program's engine and alone in headless chromium
    view.DeleteAllMapPolyline();
    view.DeleteAllMapMarker();
    waitFor([&] { return view.idle(); });
    QString inProgram;
    bool got = false;
    // The answer is text holding several timings, which jsNumber could not carry.
    view.engine()->page()->runJavaScript(QStringLiteral("bkBenchAll()"), [&](const QVariant& r) { inProgram = r.toString(), got = true; });
    waitFor([&] { return got; });

    QTemporaryDir dir;
    for (const QString& f : {QStringLiteral("leaflet.js"), QStringLiteral("leaflet.css"), QStringLiteral("map.js")})
        QFile::copy(pageDir + QLatin1Char('/') + f, dir.filePath(f));
    for (const QString& f : {QStringLiteral("web_page_bench.html"), QStringLiteral("web_page_bench.js")})
        QFile::copy(benchDir + QLatin1Char('/') + f, dir.filePath(f));
    QProcess chromium;
    // --dump-dom prints the page's final document to standard output, where the result line is
    // looked for.
    chromium.start(QStringLiteral("chromium"), {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                                                QStringLiteral("--window-size=1600,1000"), QStringLiteral("--dump-dom"),
                                                QUrl::fromLocalFile(dir.filePath(QStringLiteral("web_page_bench.html"))).toString()});
    chromium.waitForFinished(120000);
    const QString dom = QString::fromUtf8(chromium.readAllStandardOutput());
    // One pattern reads both texts; captures 1 to 4 are batch, pan, pan end and line.
    const QRegularExpression result(QStringLiteral("RESULT batch=([0-9.]+) pan=([0-9.]+) panend=([0-9.]+) line=([0-9.]+)"));
    const auto m = result.match(dom), p = result.match(inProgram);
    // No match gives -1.
    auto value = [](const QRegularExpressionMatch& r, int k) { return r.hasMatch() ? r.captured(k).toDouble() : -1.0; };
    const double cBatch = value(m, 1), cPan = value(m, 2), cPanEnd = value(m, 3), cLine = value(m, 4);

    // The ratio is program over chromium, so 30 against 20 prints 1.50; it prints 0.00 when
    // chromium gave no positive time.
    auto row = [](const char* what, double program, double alone, const char* limit) {
        std::printf("%-58s %12.2f %12.2f %8.2f %8s\n", what, program, alone, alone > 0 ? program / alone : 0.0, limit);
    };
    std::printf("%-58s %12s %12s %8s %8s\n", "what (ms)", "program", "chromium", "ratio", "limit");
    // This time includes the trip from the program to the page, while chromium's is taken inside
    // the page. The indented row below compares like with like.
    row("batch 10,000 markers + 1,000 lines x 100, call to idle", batch, cBatch, "3000");
    row("  the same, inside the page", value(p, 1), cBatch, "");
    row("pan frame (drag) over 10,000 markers, inside the page", pan, cPan, "50");
    row("map drawn again when a pan ends, inside the page", value(p, 3), cPanEnd, "");
    row("click making a 1,000-vertex line again, call to idle", rebuild, cLine, "20");
    row("  the same, inside the page", value(p, 4), cLine, "");
    if (!m.hasMatch())
        std::printf("chromium gave no result: %s\n", qPrintable(QString::fromUtf8(chromium.readAllStandardError()).left(400)));
    display.terminate();
    display.waitForFinished(5000);
    return 0;
}
