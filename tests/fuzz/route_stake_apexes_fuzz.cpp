// Fuzz target of the apex file a stake-list route takes its apexes from
// (<base>.tdd, and the control points of <base>.xyh drawn beside it): any
// bytes set out the stakes or end with a message, never crash or hang.

#include "route/alignment/stake_run.h"

#include "fuzz_support.h"
#include "platform/cad/document.h"
#include "platform/core/errors.h"

#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace route_alignment;
    fuzz_support::ensureApplication();
    const QString tdd = fuzz_support::inputFile(data, size, QStringLiteral("road.tdd"));
    const QString xyh = fuzz_support::inputFile(data, size, QStringLiteral("road.xyh"));
    platform::cad::CadDocument doc;
    doc.FileNew();
    StakeRun run;
    run.doc = &doc;
    run.options.createDrawing = run.options.drawStakeNames = run.options.drawStakePoints = run.options.plotAllPoints = false;
    run.start1 = {2100000, 500000};
    run.start2 = {2100100, 500000};
    run.st.TakeApexesFromFile = true;
    RouteApexEntry a;
    a.ApexName = QStringLiteral("D1"), a.MidChainage = 400, a.Radius = 300, a.TransitionLength = 40, a.VertexAngle = 2.5,
    a.TurnSide = QStringLiteral("P");
    run.st.table.apexes = {a};
    StakeList stakes(4);
    for (int i = 1; i <= 3; ++i) {
        stakes[size_t(i)].Ten = QStringLiteral("C%1").arg(i);
        stakes[size_t(i)].LT = 350.0 * (i - 1);
    }
    try {
        ComputeCenterlineStakes(run, QFileInfo(tdd).absolutePath() + QStringLiteral("/road.dcfx"), stakes);
        DrawControlPointTable(run, xyh);
    } catch (const platform::Failure&) {
    } catch (const platform::Abort&) {
    }
    return 0;
}
