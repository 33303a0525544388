// The levelling drawing's coordinate file over any bytes, into a figure of a
// few points: the points placed or named as missing, never a crash.
#include "fuzz_support.h"

#include "network/levelling/levelling_drawing.h"

#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("levelling.xy"));
    levelling::LevellingFigure figure;
    figure.names = {QStringLiteral("M1"), QStringLiteral("M2"), QStringLiteral("I-3"), QStringLiteral("GPS 4")};
    figure.newCount = 2;
    figure.x.assign(4, 0);
    figure.y.assign(4, 0);
    figure.placed.assign(4, false);
    figure.observations = {{0, 1, 1.5, 0.4}, {1, 2, -0.3, 0.7}, {2, 3, 0.1, 1.1}};
    try {
        levelling::ReadLevellingCoordinates(figure, path);
    } catch (const platform::Failure&) {
    }
    return 0;
}
