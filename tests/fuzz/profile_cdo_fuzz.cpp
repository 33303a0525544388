// A detail levelling result (".cdo") over any bytes, carried into a profile
// of a few stakes; then the same bytes as a levelling table, one row a line
// and the cells tab-separated, through both computations.
#include "fuzz_support.h"

#include "profile/editor/levelling.h"
#include "profile/editor/profile_document.h"

#include "platform/core/errors.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.cdo"));
    try {
        profile::ProfileDocument d;
        d.GridTracdoc.setRowCount(4);
        for (int k = 1; k <= 3; ++k) {
            while (d.stakeCount() <= k)
                profile::AddNew(d);
            d.GridTracdoc.setCell(profile::kColTen, k, QStringLiteral("K%1").arg(k));
            profile::GetRowValues(d, k);
        }
        profile::OpenFiledocaoCTtoTD(d, path);
    } catch (const platform::Failure&) {
    }
    const QStringList lines = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(std::min<size_t>(size, 4096)))
                                  .split(QLatin1Char('\n'));
    for (bool detail : {true, false}) {
        platform::GridModel g(detail ? 7 : 8, 2);
        detail ? profile::ShowDCCT(g) : profile::ShowDCTQ(g);
        g.setRowCount(int(std::min<qsizetype>(lines.size(), 200)) + 1);
        for (int r = 0; r + 1 < g.rowCount(); ++r) {
            const QStringList cells = lines[r].split(QLatin1Char('\t'));
            for (int c = 0; c < cells.size() && c + 1 < g.columnCount(); ++c)
                g.setCell(c + 1, r + 1, cells[c]);
        }
        try {
            const QString table = path + QStringLiteral(".prn");
            detail ? profile::TinhDCCT(g, table, {}) : profile::TinhDCTQ(g, table, {});
        } catch (const platform::Failure&) {
            // A bad cell stops the run with its message.
        }
    }
    return 0;
}
