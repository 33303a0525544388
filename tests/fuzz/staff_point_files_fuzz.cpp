// The coordinate page's project files read into their grids: staff points in
// the fixed and self-describing layouts, apexes, traverses and polar points.
// Whatever the input, the grids keep a header row and their reads end.

#include "coordinates/coordinate_kinds.h"
#include "coordinates/file_table.h"
#include "coordinates/project_files.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace coordinates;
    platform::ScriptedDialogs dialogs;
    const auto guarded = [](const auto& read) {
        try {
            read();
        } catch (const platform::Failure&) {
        } catch (const platform::Abort&) {
        }
    };
    for (const char* name : {"input.sla", "input.slb", "input.sle", "input.slk"}) {
        resetCoordinatePage();
        GridModel known(6, 20), obs(11, 20);
        const QString path = fuzz_support::inputFile(data, size, QString::fromLatin1(name));
        if (QString::fromLatin1(name).endsWith(QLatin1String(".slk")))
            guarded([&] { LoadFiletoadodiemmiaK(known, obs, path); });
        else {
            const QString n = QString::fromLatin1(name);
            coordinatePage().setCaption(layoutCaption(n.endsWith(QLatin1String(".sla"))   ? ObservationLayout::DH1
                                                      : n.endsWith(QLatin1String(".slb")) ? ObservationLayout::DH2
                                                                                          : ObservationLayout::DH5));
            guarded([&] { LoadFiletoadodiemmia(known, obs, path); });
        }
        if (known.rowCount() < 1 || obs.rowCount() < 1)
            __builtin_trap();
    }
    // Each read has grids of its own, gone before the next one reads: the
    // program reads one file into a page, not one set of bytes in every form
    // beside what the other forms made of it.
    {
        GridModel apexes(6, 20), special(4, 20);
        guarded([&] { LoadFiletoadodinh(apexes, special, fuzz_support::inputFile(data, size, QStringLiteral("input.tdd"))); });
        if (apexes.rowCount() < 20)
            __builtin_trap();
    }
    {
        GridModel traverse(6, 28);
        guarded([&] { LoadFilechuyentoado(traverse, fuzz_support::inputFile(data, size, QStringLiteral("input.slg"))); });
        if (traverse.columnCount() < 6)
            __builtin_trap();
    }
    {
        GridModel polar(6, 28);
        guarded([&] { LoadFiletoadocuc(polar, fuzz_support::inputFile(data, size, QStringLiteral("input.xyh"))); });
        if (polar.columnCount() < 6)
            __builtin_trap();
    }
    return 0;
}
