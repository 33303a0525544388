// The coordinate page's workbook reader over any bytes: the kind from the
// sheet names, the stake kinds through the older table converters.
#include "fuzz_support.h"

#include "coordinates/workbooks.h"
#include "platform/core/errors.h"

// Each run writes the input to one file, wires a page to fresh local grids, file name strings and
// callbacks, and loads that file through it. A platform::Failure counts as a normal refusal, so
// the run still returns 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.xls"));
    try {
        platform::GridModel known(6, 20), obs(11, 20), apexes(6, 20), special(4, 20), other(6, 28);
        platform::GridModel stakes(9, 30), left(4, 20), right(4, 20);
        coordinates::TStakeGrids grids(stakes, left, right);
        grids.NewTDO();
        QString a, b, c, d;
        coordinates::ProjectKind kind = coordinates::ProjectKind::StaffPoints;
        coordinates::WorkbookPage page;
        // The page takes plain addresses of these locals, so they must stay alive until
        // LoadFileXLS returns.
        page.Gridtoadogoc2 = &known;
        page.Gridtridotd = &obs;
        page.Gridtoadod = &apexes;
        page.GridLTDB = &special;
        page.GridKhac = &other;
        page.stakes = &grids;
        page.FileName = &a;
        page.FileNameTDD = &b;
        page.FileNameK = &c;
        page.FileNameTDTN = &d;
        page.kind = [&] { return kind; };
        page.startNew = [&](coordinates::ProjectKind k) {
            kind = k;
            // The kind is stored before NewTDO, so that call already runs with the new kind in
            // place.
            grids.kind = k;
            grids.NewTDO();
        };
        coordinates::LoadFileXLS(page, path);
    } catch (const platform::Failure&) {
    }
    return 0;
}
