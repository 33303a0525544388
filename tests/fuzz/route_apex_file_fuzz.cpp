// Fuzz target of the apex-file reader of the drawn centreline (.tdd): any
// bytes give an apex table with its curves, or the reader's message; the
// apexes read are then walked as a centreline and drawn, which must end
// with stakes and lines or a message, never hang.

#include "route/alignment/apex_file.h"
#include "route/alignment/centerline.h"
#include "route/alignment/centerline_run.h"
#include "route/alignment/route_drawing.h"

#include "fuzz_support.h"
#include "platform/cad/document.h"
#include "platform/core/errors.h"

#include <algorithm>
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace route_alignment;
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("input.tdd"));
    RouteApexTable table;
    try {
        ReadApexFile(path, table);
    } catch (const platform::Failure&) {
        return 0;
    } catch (const platform::Abort&) {
        return 0;
    }
    {
        // The table is drawn and its drawing let go, then its rows are taken
        // for the walk and the table let go, as the program draws an apex
        // file and walks an apex grid apart.
        platform::cad::CadDocument doc;
        doc.FileNew();
        try {
            // As with the stakes: a transition drawn in some twenty vertices.
            StakeSettings s;
            for (const RouteApexEntry& e : table.apexes)
                if (std::isfinite(e.TransitionLength))
                    s.transitionStep = std::max(s.transitionStep, double(std::fabs(e.TransitionLength) / 20));
            DrawApexFileCenterline(&doc, table, s);
        } catch (const platform::Failure&) {
        }
    }
    std::vector<ApexRow> rows;
    rows.reserve(table.apexes.size() + 2);
    rows.push_back({table.StartName, table.StartPoint.X, table.StartPoint.Y});
    for (const RouteApexEntry& e : table.apexes)
        rows.push_back({e.ApexName, e.Apex.X, e.Apex.Y, e.Radius, e.TransitionLength});
    rows.push_back({table.EndName, table.EndPoint.X, table.EndPoint.Y});
    RouteApexTable().apexes.swap(table.apexes);
    // The stake interval grows with the route so that a walk writes some
    // 25 stakes at most: the fuzzer is after the geometry, and every stake
    // costs a line in five of the route files, so a walk of hundreds spent
    // the run on writing the same kind of line again. A route whose length is
    // no number keeps 20 m and must be refused by the walk.
    real length = 0;
    for (size_t i = 1; i < rows.size(); ++i)
        length += PlaneDistance({rows[i - 1].X, rows[i - 1].Y}, {rows[i].X, rows[i].Y}) + std::fabs(rows[i].R) * kPi
                + 2 * std::fabs(rows[i].L);
    CenterlineOptions o;
    o.interval = std::isfinite(length) ? std::max<real>(20, length / 25) : 20;
    // The estimate above misses what the walk adds (a tangent longer than
    // its leg, a curve past its apex): a walk of many more stakes than it
    // aims at goes through the same refusal as a road's million, sooner.
    o.maxStakes = 10000;
    try {
        const CenterlineResult r = ComputeCenterline(rows, {}, o);
        // the route files, written as a run writes them, one file at a time
        SaveRouteLists(r, SetRouteFileNames(path));
    } catch (const platform::Failure&) {
    }
    return 0;
}
