// The coordinate page's point lists, known points and side settings: the
// input read as a result list (".xyz" and ".xy"), as known points and as a
// side settings file. The grids keep their shape whatever the input.

#include "coordinates/point_lists.h"
#include "coordinates/side_settings.h"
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
    platform::ScriptedDialogs dialogs;
    for (const char* name : {"input.xyz", "input.xy"}) {
        platform::GridModel grid(9, 2);
        coordinates::SetResultGridLayout(grid);
        try {
            coordinates::LoadFiletoado(grid, fuzz_support::inputFile(data, size, QString::fromLatin1(name)));
        } catch (const platform::Failure&) {
        }
        if (grid.columnCount() != 9 || grid.rowCount() < 2)
            __builtin_trap();
    }
    {
        // Each read's grid goes before the next read: a run holds one at a time.
        platform::GridModel known(6, 2);
        try {
            coordinates::LoadXYHgoc(known, fuzz_support::inputFile(data, size, QStringLiteral("input.csv")));
        } catch (const platform::Failure&) {
        }
        if (known.columnCount() != 6 || known.rowCount() < 2)
            __builtin_trap();
    }
    coordinates::SideSettings settings;
    coordinates::ColumnRoles roles;
    coordinates::LoadIniF(fuzz_support::inputFile(data, size, QStringLiteral("input.ini")), settings, roles);
    if (settings.kind < 0 || settings.kind > 5 || settings.correction < -1 || settings.correction > 3)
        __builtin_trap();
    return 0;
}
