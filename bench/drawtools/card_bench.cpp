// Speed of a card run: 200 GPS cards with their sketches cut from a plan of
// 10^5 entities, min and median of 3 runs.

#include "drawtools/card_drawing.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace drawtools;
namespace cad = platform::cad;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<double> times;
    // The cards are drawn into the document, so each run builds the whole plan again and does not
    // meet the cards of the run before.
    for (int run = 0; run < 3; ++run) {
        cad::CadDocument doc;
        cad::Block b;
        b.name = "GPS";
        cad::AttribDef d;
        d.tag = "GPS";
        b.attribs.push_back(d);
        b.flags = 2;
        const int gps = doc.addBlock(b);
        for (int i = 0; i < 100000; ++i) {
            // The remainders scatter the short lines over a square of 20000 by 20000. For i = 1000
            // the offsets are 17170 and 13710.
            const double x = 600000 + std::fmod(i * 37.17, 20000), y = 2300000 + std::fmod(i * 53.71, 20000);
            doc.AddLine(x, y, 0, x + 30, y + 12, 0);
        }
        for (int i = 0; i < 200; ++i) {
            // Ten rows of 20 points, 950 apart in x and 900 in y. The last one is at 618550,
            // 2308600, so all lie within the square of lines.
            const cad::EntityId id = doc.AddInsBlock(gps, 600500 + 95 * (i % 20) * 10, 2300500 + 900 * (i / 20), 0, 1, 0);
            doc.setInsertAttribValue(id, "GPS", QString::number(i + 1));
        }
        // Scanning the blocks, collecting the entities and finding the points are preparation,
        // finished before the clock starts.
        TBlockGrid grid;
        ScanBlockKinds(doc, grid);
        const auto entities = CollectEntities(doc);
        TPointCollection c;
        const auto points = GetDiemKC(doc, grid, entities, c);
        TCardRun r;
        r.supportFolder = QDir(QString(BRELKO_SOURCE_DIR)).filePath("resources/Support");
        r.kind = 1;
        QElapsedTimer t;
        t.start();
        const int n = VeGhichudiem(doc, points, entities, 2280000, 600000, r);
        times.push_back(t.nsecsElapsed() / 1e9);
        // A run with another count did different work, so its time would not be comparable; the
        // message makes that visible.
        if (n != 200)
            std::printf("only %d cards\n", n);
    }
    std::sort(times.begin(), times.end());
    // With exactly three sorted times, index 0 is the minimum and index 1 the median. Changing the
    // number of runs means changing the index.
    std::printf("200 cards with sketches from a plan of 1e5 entities: min %.3f s, median %.3f s\n", times[0], times[1]);
    return 0;
}
