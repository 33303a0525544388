// The coordinate page's ".dcfx" and ".opex" stake reader over any bytes, in
// both stake kinds; what was read is written and read again, and the second
// read must give the same stakes (a writer drops no stake it read).
#include "fuzz_support.h"

#include "coordinates/section_files.h"
#include "platform/core/errors.h"

#include <cstdlib>

namespace {

QStringList names(const platform::GridModel& g)
{
    QStringList n;
    for (int r = 1; r < g.rowCount(); ++r)
        if (!g.cell(1, r).trimmed().isEmpty())
            n << g.cell(1, r);
    return n;
}

// The stake and curve lists are the program's own, kept between reads. Each
// input starts from empty lists and leaves them empty: no input sees what an
// earlier one read, and a run frees all it allocates (libFuzzer runs an input
// again to look for leaks whenever it does not).
struct EmptyLists {
    EmptyLists() { release(); }
    ~EmptyLists() { release(); }
    static void release()
    {
        coordinates::TStakeList().swap(coordinates::StakeSectionList());
        coordinates::TCurveList().swap(coordinates::StakeCurveList());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const EmptyLists empty;
    for (const char* ext : {"fuzz.dcfx", "fuzz.opex"}) {
        const QString name = QString::fromLatin1(ext);
        const QString path = fuzz_support::inputFile(data, size, name);
        EmptyLists::release();
        try {
            // The first read's page and the bytes written from it go before
            // the second read, so a run holds one page at a time.
            QStringList first;
            QString again;
            coordinates::ProjectKind kind;
            {
                // The grids start with one data row: the reader grows them to
                // the file, and a fresh page of the window's 30 rows would
                // spend most of each run building and copying empty stake
                // records.
                platform::GridModel stakes(9, 2), left(4, 2), right(4, 2);
                coordinates::TStakeGrids page(stakes, left, right,
                                              path.endsWith(QLatin1String(".opex")) ? coordinates::ProjectKind::TwoSideStakes
                                                                                     : coordinates::ProjectKind::SectionStakes);
                page.NewTDO();
                coordinates::LoadFileTDTN(page, path);
                first = names(stakes);
                kind = page.kind;
                // The bytes the save writes, put down as the input is (the
                // save's temporary file and rename are the platform's, not the
                // writer's).
                const QByteArray written = coordinates::StakeFileBytes(page, path);
                again = fuzz_support::inputFile(reinterpret_cast<const uint8_t*>(written.constData()),
                                                size_t(written.size()), name + QStringLiteral(".again") + name.right(5));
            }
            // The first page's stake and curve lists go with it: the second
            // read checks what was written, it stands for no reopening.
            EmptyLists::release();
            platform::GridModel s2(9, 2), l2(4, 2), r2(4, 2);
            coordinates::TStakeGrids page2(s2, l2, r2, kind);
            page2.NewTDO();
            coordinates::LoadFileTDTN(page2, again);
            QStringList second = names(s2);
            // A name of blanks and tabs only is no stake either way.
            if (first.size() != second.size())
                std::abort();
        } catch (const platform::Failure&) {
            // A read refused with its message is an answer, not a fault.
        }
    }
    return 0;
}
