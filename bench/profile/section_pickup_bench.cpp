// Sections picked up from a drawing: 2,500 drawn sections of 40 ground
// pieces each (10^5 pieces, shuffled, every other one reversed), with their
// centre lines, names, chainages, a text per point and the sheet's other
// lines (about 10^6 entities), read, assembled and written as the four
// section files; and the pieces alone joined beside shapely's linemerge
// (min and median of 3, with the ratio).
#include "profile/drawing/section_pickup.h"

#include "platform/cad/document.h"
#include "platform/core/shell_ops.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

using namespace profile_drawing;
using platform::cad::CadDocument;

namespace {

// The layout below hangs on these two: sections stand 50 to a row, so 2,500 fill 50 rows, and 40
// pieces of 5 units carry each ground line from 100 left of its centre to 100 right.
constexpr int kSections = 2500, kPieces = 40;

// Returns the ground pieces in the very order and direction in which they were drawn, so that the
// join timed alone in main works on the same input as the pick-up.
std::vector<TLines1> drawSheet(CadDocument& doc)
{
    std::vector<TLines1> pieces;
    std::vector<std::pair<int, std::vector<TLines1>>> perSection;
    for (const char* l : {"TN_Th_Nhien", "TN_2", "TN_Name", "TN_Station", "TN_Elev", "TN_Luoi"})
        doc.AddLayer(QString::fromLatin1(l));
    for (int k = 0; k < kSections; ++k) {
        // Column and row of the sheet: k = 120 gives cx = 8000 and cy = 300.
        const double cx = 400.0 * (k % 50), cy = 150.0 * (k / 50);
        for (int j = 0; j < kPieces; ++j) {
            const double x0 = cx - 100 + 5 * j, x1 = x0 + 5;
            // The end of piece j and the start of piece j + 1 come from the same x and the same
            // formula, so they are equal to the bit and can be joined without a tolerance. The k
            // in the sine shifts the wave from section to section.
            pieces.push_back({x0, cy + 10 * std::sin(x0 / 7.0 + k), x1, cy + 10 * std::sin(x1 / 7.0 + k)});
        }
    }
    // The fixed seed repeats the same shuffle from run to run, which keeps timings comparable.
    std::mt19937 rng(11);
    std::shuffle(pieces.begin(), pieces.end(), rng);
    for (size_t i = 0; i < pieces.size(); i += 2)
        pieces[i] = {pieces[i].x1, pieces[i].y1, pieces[i].X, pieces[i].Y};
    doc.beginBulkLoad();
    doc.SetCurLayerByName(QStringLiteral("TN_Th_Nhien"));
    for (const TLines1& p : pieces)
        doc.AddLine(p.X, p.Y, 0, p.x1, p.y1, 0);
    for (int k = 0; k < kSections; ++k) {
        const double cx = 400.0 * (k % 50), cy = 150.0 * (k / 50);
        doc.SetCurLayerByName(QStringLiteral("TN_2"));
        doc.AddLine(cx, cy + 20, 0, cx, cy - 30, 0);
        doc.SetCurLayerByName(QStringLiteral("TN_Name"));
        doc.AddText2(QStringLiteral("Cọc:C%1").arg(k + 1), cx, cy + 35, 0, 1, 3, 1, 0, 0);
        doc.SetCurLayerByName(QStringLiteral("TN_Station"));
        // Chainage is split into kilometres and unpadded metres: k = 73 is 1460 m and gives
        // "Km:1+460", k = 50 gives "Km:1+0".
        doc.AddText2(QStringLiteral("Km:%1+%2").arg(k * 20 / 1000).arg(k * 20 % 1000), cx, cy + 28, 0, 1, 2, 1, 0, 0);
        doc.SetCurLayerByName(QStringLiteral("TN_Elev"));
        // One text more than there are pieces, since 40 pieces have 41 end points. The values run
        // from 100.00 to 100.40 and do not follow the drawn ground.
        for (int j = 0; j <= kPieces; ++j)
            doc.AddText2(QStringLiteral("%1").arg(100 + j * 0.01, 0, 'f', 2), cx - 100 + 5 * j, cy - 32, 0, 0, 2, 1, 90, 0);
        // the grid and band lines of the sheet
        doc.SetCurLayerByName(QStringLiteral("TN_Luoi"));
        // 310 lines a section. With 40 pieces, a centre line, a name, a chainage and 41 heights
        // that makes 394 entities, or 985,000 for the sheet.
        for (int j = 0; j < 3 * kPieces + 190; ++j)
            doc.AddLine(cx - 100 + j, cy - 40, 0, cx - 100 + j, cy - 35, 0);
    }
    doc.endBulkLoad();
    return pieces;
}

// Runs f three times and gives the least and the middle time in seconds. f has to start from the
// same state each time, or the runs cannot be compared.
template <class F>
std::pair<double, double> minMedian3(F f)
{
    std::vector<double> t;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer e;
        e.start();
        f();
        t.push_back(e.nsecsElapsed() / 1e9);
    }
    std::sort(t.begin(), t.end());
    return {t[0], t[1]};
}

} // namespace

int main()
{
    CadDocument doc;
    const std::vector<TLines1> pieces = drawSheet(doc);
    std::printf("drawing: %d entities, %zu ground pieces\n", doc.CountEntities(), pieces.size());
    QTemporaryDir dir;
    size_t found = 0;
    const auto [pickMin, pickMed] = minMedian3([&] {
        // A new pick-up for each run, so nothing gathered by the run before is counted again. The
        // file writing is inside the time too.
        SectionPickup p;
        p.ReadSectionStakeNames(doc, QStringLiteral("TN_Name"));
        p.ReadSectionStations(doc, QStringLiteral("TN_Station"));
        p.ReadSectionCentreLines(doc, QStringLiteral("TN_2"));
        p.ReadSectionElevationTexts(doc, QStringLiteral("TN_Elev"));
        p.AssembleSections(doc, QStringLiteral("TN_Th_Nhien"));
        WriteSectionFiles(p.SectionFileLines(), dir.filePath(QStringLiteral("sheet")), nullptr);
        found = p.sections.size();
    });
    std::printf("pick-up and files: %zu sections, min %.3f s, median %.3f s (limit 3 s)\n", found, pickMin, pickMed);
    size_t lines = 0;
    const auto [joinMin, joinMed] = minMedian3([&] { lines = JoinGroundPieces(pieces).size(); });
    std::printf("pieces joined: %zu lines, min %.3f s, median %.3f s (limit 0.3 s)\n", lines, joinMin, joinMed);
    // shapely over the same pieces
    const QString wkt = dir.filePath(QStringLiteral("pieces.wkt"));
    {
        QFile f(wkt);
        f.open(QIODevice::WriteOnly);
        // Declared after f, so it is destroyed first and flushes its text before f closes; the
        // block ends before python opens the file.
        QTextStream o(&f);
        // 17 significant digits bring a double back unchanged, so shapely joins the same
        // coordinates as JoinGroundPieces.
        o.setRealNumberPrecision(17);
        o << "MULTILINESTRING(";
        for (size_t i = 0; i < pieces.size(); ++i)
            o << (i ? "," : "") << '(' << pieces[i].X << ' ' << pieces[i].Y << ',' << pieces[i].x1 << ' ' << pieces[i].y1 << ')';
        o << ")";
    }
    using namespace std::chrono_literals;
    // The script gets the path as sys.argv[1] and parses it before its clock starts, so only
    // linemerge is timed. It prints line count, minimum and median on one line.
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                        {QStringLiteral("-c"), QStringLiteral(R"(
import sys, time
from shapely import wkt, ops
g = wkt.loads(open(sys.argv[1]).read())
t = []
for i in range(3):
    s = time.perf_counter(); m = ops.linemerge(g); t.append(time.perf_counter() - s)
t.sort()
print(len(getattr(m, 'geoms', [m])), t[0], t[1])
)"),
                                         wkt},
                                        {}, 300s);
    const QStringList p = QString::fromUtf8(r.standardOutput).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Three fields mean that the script reached its print. Without python or shapely the count
    // differs and the error text is shown instead. A ratio below 1 means that our join was the
    // faster.
    if (p.size() == 3) {
        const double sMin = p[1].toDouble(), sMed = p[2].toDouble();
        std::printf("shapely linemerge: %s lines, min %.3f s, median %.3f s; ours / shapely: %.2f (min), %.2f (median)\n",
                    qPrintable(p[0].trimmed()), sMin, sMed, joinMin / sMin, joinMed / sMed);
    } else {
        std::printf("shapely not run: %s\n", r.standardError.constData());
    }
    return 0;
}
