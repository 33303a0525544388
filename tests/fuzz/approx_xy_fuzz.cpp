// The ".xy" file of approximate coordinates beside a plane data file, read
// for a network whose new points are named as the file's first lines name
// theirs (so the reader finds them) and as common names; the questions about
// unreadable numbers answered No (read on) and Yes (stop and show the file).

#include "network/plane_engine/approx/approx_solver.h"
#include "platform/core/dialogs.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace plane_engine::approx;
    const QString xy = fuzz_support::inputFile(data, size, QStringLiteral("net.xy"));
    const QString dataFile = xy.chopped(3) + QStringLiteral(".mb");

    QStringList names{QStringLiteral("P1"), QStringLiteral("M1"), QStringLiteral("Đ2")};
    // The first words of the first three lines (the rest of the text is not
    // cut up: a big input costs the reader, not the target).
    {
    const QString text = platform::decodeText(fuzz_support::bytes(data, size)).text;
    qsizetype start = 0;
    for (int l = 0; l < 3 && start <= text.size(); ++l) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QString line = QStringView(text).sliced(start, end - start).toString().simplified();
        const QString first = line.left(line.indexOf(u' '));
        start = end + 1;
        if (!first.isEmpty())
            names << first;
    }
    }
    for (const platform::DialogAnswer answer : {platform::DialogAnswer::No, platform::DialogAnswer::Yes}) {
        platform::ScriptedDialogs dialogs;
        for (int i = 0; i < 4; ++i)
            dialogs.queue(answer);
        ApproxData d;
        d.resizePoints(int(names.size()), 1);
        for (int p = 1; p <= int(names.size()); ++p)
            d.PointName[size_t(p)] = names[p - 1];
        d.setFixed(d.pointCount(), 2300000.0, 500000.0);
        d.grid.off = true;

        ApproxState state;
        TestApproxHost host;
        ApproxSolver solver(d, state, host);
        ApproxOptions options;
        options.useFile = true;
        options.dataFileName = dataFile;
        try {
            solver.run(options);
        } catch (const ApproxRunStopped&) {
        } catch (const platform::Failure&) {
        }
    }
    return 0;
}
