// The levelling workbook reader over any bytes, as a detail and as a general
// table; what was read is computed and written again as a fixed-width table.
#include "fuzz_support.h"

#include "profile/editor/levelling.h"
#include "profile/editor/levelling_workbook.h"

#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.xls"));
    for (int kind : {3, 4}) {
        platform::GridModel g(8, 2);
        try {
            if (!profile::LoadFileXLS(g, path, kind))
                continue;
            profile::LevellingTableLines(g, kind == 3);
            profile::LevellingHooks none;
            kind == 3 ? profile::TinhDCCT(g, path + QStringLiteral(".prn"), none)
                      : profile::TinhDCTQ(g, path + QStringLiteral(".prn"), none);
        } catch (const platform::Failure&) {
            // A workbook or a table refused with its message is an answer, not a fault.
        }
    }
    return 0;
}
