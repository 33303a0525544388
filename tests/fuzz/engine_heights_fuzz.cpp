// The plane adjustment's heights file (base.h) and approximate coordinates
// (base.xy) over any bytes, for a run of three new points: heights taken, the
// "Dừng để xem và sửa không" question answered No, missing points refused by
// the run's stop; never a crash or a hang.
#include "fuzz_support.h"

#include "network/plane_engine/result_files.h"
#include "tests/network/plane_engine/scripted_plane_host.h"

#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString base = fuzz_support::inputFile(data, size, QStringLiteral("run.h"));
    fuzz_support::inputFile(data, size, QStringLiteral("run.xy"));
    plane_engine::SharedAdjustmentData d;
    plane_engine::PlaneAdjustmentState s;
    plane_engine::testing::ScriptedPlaneHost host;
    host.config.fileName = base.left(base.size() - 2) + QStringLiteral(".mb");
    for (int i = 0; i < 64; ++i)
        host.answers.push_back(platform::DialogAnswer::No);
    // A file of a million bad heights asks a million times; the host keeps
    // the first questions only.
    host.keepAsked = 64;
    plane_engine::PlaneRun run{d, s, host};
    d.PointCount = 4;
    d.NewCount = 3;
    d.PointName = {QString(), QStringLiteral("A1"), QStringLiteral("a2"), QStringLiteral(" B 3"), QStringLiteral("GPS1")};
    try {
        plane_engine::ReadHeightsFile(run);
        plane_engine::AssignHeightsFromFile(run);
    } catch (const platform::Abort&) {
    } catch (const platform::Failure&) {
    }
    try {
        plane_engine::ReadApproxCoordinatesXy(run);
    } catch (const platform::Abort&) {
    } catch (const platform::Failure&) {
    }
    return 0;
}
